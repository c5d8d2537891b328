// Writing a runtime value into a Java value: a primitive at the caller's
// address, a new object of a known kind at the caller's reference, or one
// element of the container the caller holds, reached along an index path.
// Each writer takes exactly the types it names and refuses any other; the
// undetermined type 8 is refused everywhere.
#include <jni.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "javabridge/conversions/containers.h"
#include "javabridge/conversions/java_session.h"
#include "javabridge/conversions/kinds.h"
#include "javabridge/conversions/runtime_services.h"
#include "javabridge/kovjavnat.h"

using namespace kovjavnat::conversions;

namespace {

// --- The runtime value -----------------------------------------------------

// A runtime value as the writer receives it: the address of the value for
// types 1 to 4 and 7, the block or string itself (null allowed) for 5 and 6.
class RuntimeValue {
public:
    RuntimeValue(EnuKovVmTypeDeDonnee type, const void* value) : type_(type), value_(value) {}

    EnuKovVmTypeDeDonnee type() const { return type_; }

    // Whether the value must be an address the writer reads.
    static bool is_read_at_address(EnuKovVmTypeDeDonnee type) {
        return (type >= EnuKovVmTypeDeDonneeBooleen && type <= EnuKovVmTypeDeDonneeReel) ||
               type == EnuKovVmTypeDeDonneeDate;
    }

    // Whether the writer can take the value: a null address is refused where
    // the value is read at its address.
    bool readable() const { return value_ != nullptr || !is_read_at_address(type_); }

    uint8_t truth() const { return load<uint8_t>(value_); }
    int16_t entier() const { return load<int16_t>(value_); }
    int32_t entier_long() const { return load<int32_t>(value_); }
    double reel() const { return load<double>(value_); }
    typkovvmdate date() const { return load<typkovvmdate>(value_); }
    const void* block() const { return value_; }
    const jchar* chaine() const { return static_cast<const jchar*>(value_); }

private:
    EnuKovVmTypeDeDonnee type_;
    const void* value_;
};

// The value as the argument of a Java call. A truth byte goes to Java as
// true or false, never as another byte value.
jvalue as_java_boolean(const RuntimeValue& value) {
    jvalue argument{};
    argument.z = value.truth() != 0 ? JNI_TRUE : JNI_FALSE;
    return argument;
}

jvalue as_java_double(const RuntimeValue& value) { return java_double(value.reel()); }

jvalue as_java_float(const RuntimeValue& value) {
    jvalue argument{};
    argument.f = static_cast<jfloat>(value.reel());
    return argument;
}

jvalue as_java_int(const RuntimeValue& value) { return java_int(value.entier_long()); }

// The low 16 bits of the 32-bit integer, widened again with their sign.
jvalue as_java_int_from_low_16_bits(const RuntimeValue& value) {
    return java_int(static_cast<int16_t>(value.entier_long()));
}

jvalue as_java_long(const RuntimeValue& value) {
    jvalue argument{};
    argument.j = value.entier_long();
    return argument;
}

jvalue as_java_short(const RuntimeValue& value) {
    jvalue argument{};
    argument.s = value.entier();
    return argument;
}

jvalue as_java_short_from_low_16_bits(const RuntimeValue& value) {
    jvalue argument{};
    argument.s = static_cast<jshort>(value.entier_long());
    return argument;
}

// --- Primitive kinds, depth 0 ----------------------------------------------

struct PrimitiveWriter {
    EnuKovJavObjetJava kind;
    EnuKovVmTypeDeDonnee takes;
    void (*write)(const RuntimeValue& value, void* target);
};

constexpr PrimitiveWriter kPrimitiveWriters[] = {
    {EnuKovJavObjetJavaBoolean, EnuKovVmTypeDeDonneeBooleen,
     [](const RuntimeValue& v, void* target) { store<jboolean>(target, v.truth()); }},
    {EnuKovJavObjetJavaByte, EnuKovVmTypeDeDonneeEntierLong,
     [](const RuntimeValue& v, void* target) { store(target, static_cast<jbyte>(v.entier_long())); }},
    {EnuKovJavObjetJavaChar, EnuKovVmTypeDeDonneeEntierLong,
     [](const RuntimeValue& v, void* target) { store(target, static_cast<jchar>(v.entier_long())); }},
    {EnuKovJavObjetJavaDouble, EnuKovVmTypeDeDonneeReel,
     [](const RuntimeValue& v, void* target) { store<jdouble>(target, v.reel()); }},
    {EnuKovJavObjetJavaFloat, EnuKovVmTypeDeDonneeReel,
     [](const RuntimeValue& v, void* target) { store(target, static_cast<jfloat>(v.reel())); }},
    {EnuKovJavObjetJavaInt, EnuKovVmTypeDeDonneeEntierLong,
     [](const RuntimeValue& v, void* target) { store<jint>(target, v.entier_long()); }},
    {EnuKovJavObjetJavaLong, EnuKovVmTypeDeDonneeEntierLong,
     [](const RuntimeValue& v, void* target) { store<jlong>(target, v.entier_long()); }},
    {EnuKovJavObjetJavaShort, EnuKovVmTypeDeDonneeEntierLong,
     [](const RuntimeValue& v, void* target) { store(target, static_cast<jshort>(v.entier_long())); }},
    {EnuKovJavObjetJavaUShort, EnuKovVmTypeDeDonneeEntierLong,
     [](const RuntimeValue& v, void* target) { store(target, static_cast<jshort>(v.entier_long())); }},
};

// --- Whole objects, depth 0 ------------------------------------------------

// The bytes of a runtime block in a new Java byte array; its length comes
// from the runtime's block-size service.
jbyteArray byte_array_of_block(JavaSession& java, const void* block, jsize& byte_count) {
    uint32_t size = 0;
    if (!runtime_block_size(block, size) || size > INT32_MAX) {
        java.refuse();
        return nullptr;
    }
    byte_count = static_cast<jsize>(size);
    return java.new_byte_array(byte_count, block);
}

// The number of UTF-16 units before a runtime string's NUL unit.
jsize units_before_nul(const jchar* units) {
    jsize count = 0;
    while (load_element(units, static_cast<size_t>(count)) != 0) ++count;
    return count;
}

// A ByteBuffer over a copy of a runtime block; null for a null block.
jobject KovJavNatEcrireByteBuffer(JavaSession& java, const RuntimeValue& value) {
    if (value.block() == nullptr) return nullptr;
    jsize byte_count = 0;
    const jbyteArray bytes = byte_array_of_block(java, value.block(), byte_count);
    return java.call_static_method<jobject>("java/nio/ByteBuffer", "wrap", "([B)Ljava/nio/ByteBuffer;",
                                            {java_object(bytes)});
}

// A CharBuffer over a copy of a runtime string; null for a null string.
jobject KovJavNatEcrireCharBuffer(JavaSession& java, const RuntimeValue& value) {
    if (value.chaine() == nullptr) return nullptr;
    const jcharArray units = java.new_char_array(units_before_nul(value.chaine()), value.chaine());
    return java.call_static_method<jobject>("java/nio/CharBuffer", "wrap", "([C)Ljava/nio/CharBuffer;",
                                            {java_object(units)});
}

// A java.util.Date of the record's fields, unchanged; `Reserve` is not read.
jobject KovJavNatEcrireDate(JavaSession& java, const RuntimeValue& value) {
    const typkovvmdate date = value.date();
    return java.construct("java/util/Date", "(IIIIII)V",
                          {java_int(date.Annee), java_int(date.Mois), java_int(date.Jour), java_int(date.Heures),
                           java_int(date.Minutes), java_int(date.Secondes)});
}

// A java.lang.String of a runtime string; null for a null string.
jstring string_of(JavaSession& java, const RuntimeValue& value) {
    if (value.chaine() == nullptr) return nullptr;
    return java.new_string(value.chaine(), units_before_nul(value.chaine()));
}

jobject write_big_decimal(JavaSession& java, const RuntimeValue& value) {
    return java.construct("java/math/BigDecimal", "(D)V", {as_java_double(value)});
}

// From the decimal text of the integer, as the runtime formats it.
jobject write_big_integer(JavaSession& java, const RuntimeValue& value) {
    char text[kDecimalTextSize];
    if (!format_decimal(value.entier_long(), text)) {
        java.refuse();
        return nullptr;
    }
    const jstring decimal = java.new_string_utf(text);
    return java.construct("java/math/BigInteger", "(Ljava/lang/String;)V", {java_object(decimal)});
}

jobject write_data_buffer_byte(JavaSession& java, const RuntimeValue& value) {
    if (value.block() == nullptr) return nullptr;
    jsize byte_count = 0;
    const jbyteArray bytes = byte_array_of_block(java, value.block(), byte_count);
    return java.construct("java/awt/image/DataBufferByte", "([BI)V", {java_object(bytes), java_int(byte_count)});
}

jobject write_string_buffer(JavaSession& java, const RuntimeValue& value) {
    if (value.chaine() == nullptr) return nullptr;
    const jstring string = string_of(java, value);
    return java.construct("java/lang/StringBuffer", "(Ljava/lang/String;)V", {java_object(string)});
}

struct WholeObjectWriter {
    EnuKovJavObjetJava kind;
    EnuKovVmTypeDeDonnee takes;
    // The new object; null with the session still ok for a null block or
    // string, which gives a null reference.
    jobject (*make)(JavaSession& java, const RuntimeValue& value);
};

constexpr WholeObjectWriter kWholeObjectWriters[] = {
    {EnuKovJavObjetJavaBigDecimal, EnuKovVmTypeDeDonneeReel, &write_big_decimal},
    {EnuKovJavObjetJavaBigInteger, EnuKovVmTypeDeDonneeEntierLong, &write_big_integer},
    {EnuKovJavObjetJavaByteBuffer, EnuKovVmTypeDeDonneeBinaire, &KovJavNatEcrireByteBuffer},
    {EnuKovJavObjetJavaCharBuffer, EnuKovVmTypeDeDonneeChaine, &KovJavNatEcrireCharBuffer},
    {EnuKovJavObjetJavaDataBufferByte, EnuKovVmTypeDeDonneeBinaire, &write_data_buffer_byte},
    {EnuKovJavObjetJavaDate, EnuKovVmTypeDeDonneeDate, &KovJavNatEcrireDate},
    {EnuKovJavObjetJavaStringBuffer, EnuKovVmTypeDeDonneeChaine, &write_string_buffer},
};

// --- Elements of one-level containers, depth 1 -----------------------------

struct OneLevelElementWriter {
    EnuKovJavObjetJava kind;
    EnuKovVmTypeDeDonnee takes;
    const char* method;
    const char* descriptor;
    jvalue (*argument)(const RuntimeValue& value);
    bool returns_buffer;  // the buffers' put returns the buffer itself
};

// Their classes are the kinds' own (kinds.h).
constexpr OneLevelElementWriter kOneLevelElementWriters[] = {
    {EnuKovJavObjetJavaBitSet, EnuKovVmTypeDeDonneeBooleen, "set", "(IZ)V", &as_java_boolean, false},
    {EnuKovJavObjetJavaDataBufferDouble, EnuKovVmTypeDeDonneeReel, "setElemDouble", "(ID)V", &as_java_double, false},
    {EnuKovJavObjetJavaDataBufferFloat, EnuKovVmTypeDeDonneeReel, "setElemFloat", "(IF)V", &as_java_float, false},
    {EnuKovJavObjetJavaDataBufferInt, EnuKovVmTypeDeDonneeEntierLong, "setElem", "(II)V", &as_java_int, false},
    {EnuKovJavObjetJavaDataBufferShort, EnuKovVmTypeDeDonneeEntierLong, "setElem", "(II)V",
     &as_java_int_from_low_16_bits, false},
    {EnuKovJavObjetJavaDataBufferUShort, EnuKovVmTypeDeDonneeEntierLong, "setElem", "(II)V",
     &as_java_int_from_low_16_bits, false},
    {EnuKovJavObjetJavaDoubleBuffer, EnuKovVmTypeDeDonneeReel, "put", "(ID)Ljava/nio/DoubleBuffer;", &as_java_double,
     true},
    {EnuKovJavObjetJavaFloatBuffer, EnuKovVmTypeDeDonneeReel, "put", "(IF)Ljava/nio/FloatBuffer;", &as_java_float,
     true},
    {EnuKovJavObjetJavaIntBuffer, EnuKovVmTypeDeDonneeEntierLong, "put", "(II)Ljava/nio/IntBuffer;", &as_java_int,
     true},
    {EnuKovJavObjetJavaLongBuffer, EnuKovVmTypeDeDonneeEntierLong, "put", "(IJ)Ljava/nio/LongBuffer;", &as_java_long,
     true},
    {EnuKovJavObjetJavaShortBuffer, EnuKovVmTypeDeDonneeEntierLong, "put", "(IS)Ljava/nio/ShortBuffer;",
     &as_java_short_from_low_16_bits, true},
};

// The index goes to Java unchecked but for its sign: a buffer or a
// DataBuffer raises its own exception past its end, a BitSet grows.
bool write_one_level(JavaSession& java, const OneLevelElementWriter& writer, jobject container, jint index,
                     const RuntimeValue& value) {
    const char* class_name = class_of_kind(writer.kind);
    const Arguments arguments = {java_int(index), writer.argument(value)};
    if (writer.returns_buffer) {
        java.drop(java.call_method<jobject>(container, class_name, writer.method, writer.descriptor, arguments));
    } else {
        java.call_method<void>(container, class_name, writer.method, writer.descriptor, arguments);
    }
    return java.ok();
}

// --- Elements of Arrays and lists ------------------------------------------

// The object an element of type 5, 6 or 7 becomes: a ByteBuffer, a
// CharBuffer (a String in an array of Strings) or a Date; null for a null
// block or string.
jobject element_object(JavaSession& java, const RuntimeValue& value, bool into_string_array) {
    switch (value.type()) {
        case EnuKovVmTypeDeDonneeBinaire:
            return KovJavNatEcrireByteBuffer(java, value);
        case EnuKovVmTypeDeDonneeChaine:
            return into_string_array ? string_of(java, value) : KovJavNatEcrireCharBuffer(java, value);
        case EnuKovVmTypeDeDonneeDate:
            return KovJavNatEcrireDate(java, value);
        default:
            java.refuse();
            return nullptr;
    }
}

bool is_object_type(EnuKovVmTypeDeDonnee type) {
    return type >= EnuKovVmTypeDeDonneeBinaire && type <= EnuKovVmTypeDeDonneeDate;
}

// Types 1 to 4 into an Array: the primitive accessors of
// java.lang.reflect.Array, by type.
struct ArrayScalarWriter {
    const char* accessor;
    const char* descriptor;
    jvalue (*argument)(const RuntimeValue& value);
};

constexpr ArrayScalarWriter kArrayScalarWriters[] = {
    {"setBoolean", "(Ljava/lang/Object;IZ)V", &as_java_boolean},
    {"setShort", "(Ljava/lang/Object;IS)V", &as_java_short},
    {"setInt", "(Ljava/lang/Object;II)V", &as_java_int},
    {"setDouble", "(Ljava/lang/Object;ID)V", &as_java_double},
};

// Types 1 to 4 into a list: a new wrapper object, by type.
struct ListScalarElement {
    const char* class_name;
    const char* constructor;
    jvalue (*argument)(const RuntimeValue& value);
};

constexpr ListScalarElement kListScalarElements[] = {
    {"java/lang/Boolean", "(Z)V", &as_java_boolean},
    {"java/lang/Short", "(S)V", &as_java_short},
    {"java/lang/Integer", "(I)V", &as_java_int},
    {"java/lang/Double", "(D)V", &as_java_double},
};

bool write_array_element(JavaSession& java, const Container& array, jint index, const RuntimeValue& value) {
    if (is_object_type(value.type())) {
        const bool into_string_array = java.is_instance(array.object, "[Ljava/lang/String;");
        const jobject element = element_object(java, value, into_string_array);
        if (!java.ok()) return false;
        store_container_element(java, array, index, element);
        return java.ok();
    }
    const ArrayScalarWriter& writer = kArrayScalarWriters[value.type() - 1];
    java.call_static<void>(array.klass, java.static_method(array.klass, writer.accessor, writer.descriptor),
                           {java_object(array.object), java_int(index), writer.argument(value)});
    return java.ok();
}

bool write_list_element(JavaSession& java, const Container& list, jint index, const RuntimeValue& value) {
    jobject element = nullptr;
    if (is_object_type(value.type())) {
        element = element_object(java, value, false);
    } else {
        const ListScalarElement& made = kListScalarElements[value.type() - 1];
        element = java.construct(made.class_name, made.constructor, {made.argument(value)});
    }
    if (!java.ok()) return false;
    store_container_element(java, list, index, element);
    return java.ok();
}

// The element at the path's index of the container at depth 1, once the
// count accepts the index. The count and the store go through the
// container's class, looked up once.
bool write_last_level(JavaSession& java, EnuKovJavObjetJava kind, jobject object, long index,
                      const RuntimeValue& value) {
    const Container container = open_container(java, kind, object);
    if (!holds_index(java, container, index)) {
        java.refuse();
        return false;
    }
    const jint i = static_cast<jint>(index);
    if (kind == EnuKovJavObjetJavaArray) return write_array_element(java, container, i, value);
    return write_list_element(java, container, i, value);
}

// Element i of an Array or a list d levels down, every element met on the
// way being a container of the same kind. Each container on the way is
// stored back where it was taken from, from the innermost out, once the
// element is written. The chain of containers stays in one frame sized for
// it; each level's lookups run in frames of their own. At depth 1 the
// element is written in the conversion's own frame.
bool write_along_path(JavaSession& java, EnuKovJavObjetJava kind, jobject outer, const long* path, short depth,
                      const RuntimeValue& value) {
    if (depth == 1) return write_last_level(java, kind, outer, load_element(path, 0), value);
    const std::unique_ptr<jobject[]> chain(new (std::nothrow) jobject[static_cast<size_t>(depth)]);
    if (chain == nullptr) {
        java.refuse();
        return false;
    }
    chain[0] = outer;
    java.in_own_frame(depth + JavaSession::kFrameCapacity, [&]() -> jobject {
        for (short level = 1; level < depth; ++level) {
            chain[level] = java.in_own_frame([&] {
                return element_at(java, open_container(java, kind, chain[level - 1]), load_element(path, level - 1));
            });
            if (!java.ok()) return nullptr;
            if (chain[level] == nullptr) {
                java.refuse();
                return nullptr;
            }
        }
        java.in_own_frame([&]() -> jobject {
            write_last_level(java, kind, chain[depth - 1], load_element(path, depth - 1), value);
            return nullptr;
        });
        for (short level = depth - 1; level >= 1 && java.ok(); --level) {
            java.in_own_frame([&]() -> jobject {
                store_container_element(java, open_container(java, kind, chain[level - 1]),
                                        static_cast<jint>(load_element(path, level - 1)), chain[level]);
                return nullptr;
            });
        }
        return nullptr;
    });
    return java.ok();
}

// --- Dispatch --------------------------------------------------------------

// Each writer is chosen by the kind; a whole-object writer nulls its target
// before anything can refuse the call. The value is read at its address only
// where the type says so (a null address is refused there), the path only at
// depth 1 or more, the target only where the writer writes or reads it. The
// primitive kinds make no Java call and need no environment.
unsigned short write(void* env, const RuntimeValue& value, EnuKovJavObjetJava kind, void* target, const long* path,
                     short depth) {
    const bool value_readable = value.readable();
    if (const PrimitiveWriter* writer = row_of_kind(kPrimitiveWriters, kind)) {
        if (depth != 0 || value.type() != writer->takes || !value_readable) return 0;
        writer->write(value, target);
        return 1;
    }
    if (const WholeObjectWriter* writer = row_of_kind(kWholeObjectWriters, kind)) {
        store<jobject>(target, nullptr);  // also when the call is then refused
        if (depth != 0 || value.type() != writer->takes || !value_readable) return 0;
        JavaSession java(env);
        if (!java.ok()) return 0;
        const jobject made = writer->make(java, value);
        const bool made_well = java.ok();
        store<jobject>(target, java.deliver(made));
        return made_well ? 1 : 0;
    }
    if (const OneLevelElementWriter* writer = row_of_kind(kOneLevelElementWriters, kind)) {
        if (depth != 1 || value.type() != writer->takes || !value_readable || path == nullptr) return 0;
        const long index = load_element(path, 0);
        if (index < 0) return 0;
        const jobject container = load<jobject>(target);
        if (container == nullptr) return 0;
        JavaSession java(env);
        if (!java.ok()) return 0;
        return write_one_level(java, *writer, container, static_cast<jint>(index), value) ? 1 : 0;
    }
    if (is_path_container(kind)) {
        if (depth < 1 || !is_element_type(value.type()) || !value_readable || path == nullptr ||
            has_negative_index(path, depth)) {
            return 0;
        }
        const jobject container = load<jobject>(target);
        if (container == nullptr) return 0;
        JavaSession java(env);
        if (!java.ok()) return 0;
        return write_along_path(java, kind, container, path, depth, value) ? 1 : 0;
    }
    return 0;  // 0, 8, and kinds outside the table
}

}  // namespace

unsigned short KovJavNatEcrireObjetJava(void* env, EnuKovVmTypeDeDonnee type, void* value, EnuKovJavObjetJava kind,
                                        void* target, long* path, short depth) {
    if (target == nullptr) return 0;
    return write(env, RuntimeValue(type, value), kind, target, path, depth);
}
