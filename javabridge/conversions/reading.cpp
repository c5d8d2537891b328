// Reading a Java value into a runtime value: a primitive at the caller's
// address, a whole object of a known kind, or one element of a container
// reached along an index path. The caller names the type it wants, or 8 to
// let the bridge choose, and gets back the type delivered.
//
// The type rule of every reader: a reader that delivers type t takes t or 8,
// refuses any other with 0 writing nothing, and when it takes it writes t
// back at once, before any Java call, so that the type holds t even when the
// read then fails.
//
// What a reader delivers lies at the output as the runtime lays it out: a
// truth byte, a 16-bit or 32-bit integer, a double, a date record, or the
// address of a new block or string taken from the runtime's allocator, of
// exactly the bytes read (a string: n UTF-16 units and a NUL unit).
#include <jni.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "javabridge/conversions/containers.h"
#include "javabridge/conversions/java_session.h"
#include "javabridge/conversions/kinds.h"
#include "javabridge/conversions/runtime_services.h"
#include "javabridge/kovjavnat.h"

using namespace kovjavnat::conversions;

namespace {

// --- The caller's type -----------------------------------------------------

class AskedType {
public:
    explicit AskedType(EnuKovVmTypeDeDonnee* type) : type_(type) {}

    EnuKovVmTypeDeDonnee asked() const { return load<EnuKovVmTypeDeDonnee>(type_); }

    // The type rule for a reader that delivers `delivered`.
    bool accept(EnuKovVmTypeDeDonnee delivered) {
        const EnuKovVmTypeDeDonnee asked_type = asked();
        if (asked_type != delivered && asked_type != EnuKovVmTypeDeDonneeIndetermine) return false;
        decide(delivered);
        return true;
    }

    // The guess decided: the type delivered.
    void decide(EnuKovVmTypeDeDonnee delivered) { store(type_, delivered); }

private:
    EnuKovVmTypeDeDonnee* type_;
};

// A Java value at the runtime's width: widened with its sign or with zeros as
// its Java type is signed or not, a float widened to a double, a long cut to
// its low 32 bits.
template <typename Runtime, typename Java>
Runtime to_runtime(Java value) {
    return static_cast<Runtime>(value);
}

// --- Primitive kinds, depth 0 ----------------------------------------------

template <typename Java, typename Runtime>
void read_primitive(const void* primitive, void* out) {
    store(out, to_runtime<Runtime>(load<Java>(primitive)));
}

struct PrimitiveReader {
    EnuKovJavObjetJava kind;
    EnuKovVmTypeDeDonnee delivers;
    void (*read)(const void* primitive, void* out);
};

constexpr PrimitiveReader kPrimitiveReaders[] = {
    {EnuKovJavObjetJavaBoolean, EnuKovVmTypeDeDonneeBooleen, &read_primitive<jboolean, uint8_t>},
    {EnuKovJavObjetJavaByte, EnuKovVmTypeDeDonneeEntierLong, &read_primitive<jbyte, int32_t>},
    {EnuKovJavObjetJavaChar, EnuKovVmTypeDeDonneeEntierLong, &read_primitive<jchar, int32_t>},
    {EnuKovJavObjetJavaDouble, EnuKovVmTypeDeDonneeReel, &read_primitive<jdouble, double>},
    {EnuKovJavObjetJavaFloat, EnuKovVmTypeDeDonneeReel, &read_primitive<jfloat, double>},
    {EnuKovJavObjetJavaInt, EnuKovVmTypeDeDonneeEntierLong, &read_primitive<jint, int32_t>},
    {EnuKovJavObjetJavaLong, EnuKovVmTypeDeDonneeEntierLong, &read_primitive<jlong, int32_t>},
    {EnuKovJavObjetJavaShort, EnuKovVmTypeDeDonneeEntierLong, &read_primitive<jshort, int32_t>},
    // 16 bits handled like a short.
    {EnuKovJavObjetJavaUShort, EnuKovVmTypeDeDonneeEntierLong, &read_primitive<jshort, int32_t>},
};

// --- Whole objects, depth 0 ------------------------------------------------

// A new runtime block of `byte_count` bytes, stored at the output; a null
// block (no allocator, or a refusal) is stored too and fails the read.
void* deliver_block(JavaSession& java, uint64_t byte_count, void* out) {
    void* const block = allocate_runtime_block(byte_count);
    store(out, block);
    if (block == nullptr) java.refuse();
    return block;
}

// A byte block of `count` bytes: the block is taken and stored at the output
// first, then filled from a Java byte array that `bytes` asks for, from the
// offset that `offset` asks for. A count beyond the array gives 0 with
// nothing read past it; the block stays allocated and stored.
template <typename Bytes, typename Offset>
bool read_byte_block(JavaSession& java, jint count, Bytes bytes, Offset offset, void* out) {
    if (!java.ok()) return false;
    if (count < 0) {
        java.refuse();
        return false;
    }
    void* const block = deliver_block(java, static_cast<uint64_t>(count), out);
    if (block == nullptr) return false;
    const auto array = static_cast<jbyteArray>(bytes());
    const jint start = offset();
    if (!java.ok()) return false;
    if (array == nullptr) {
        java.refuse();
        return false;
    }
    const jsize length = java.array_length(array);
    if (!java.ok()) return false;
    if (start < 0 || static_cast<int64_t>(start) + count > length) {
        java.refuse();
        return false;
    }
    java.byte_region(array, start, count, block);
    return java.ok();
}

bool read_big_decimal(JavaSession& java, jobject object, void* out) {
    const jdouble value = java.call_method<jdouble>(object, "java/math/BigDecimal", "doubleValue", "()D");
    if (java.ok()) store(out, value);
    return java.ok();
}

bool read_big_integer(JavaSession& java, jobject object, void* out) {
    const jlong value = java.call_method<jlong>(object, "java/math/BigInteger", "longValue", "()J");
    if (java.ok()) store(out, to_runtime<int32_t>(value));
    return java.ok();
}

// A ByteBuffer's bytes from 0 to its limit, taken from its backing array
// where the buffer starts in it.
bool read_byte_buffer(JavaSession& java, jobject object, void* out) {
    constexpr const char* kByteBuffer = "java/nio/ByteBuffer";
    const jint limit = java.call_method<jint>(object, kByteBuffer, "limit", "()I");
    return read_byte_block(
        java, limit, [&] { return java.call_method<jobject>(object, kByteBuffer, "array", "()[B"); },
        [&] { return java.call_method<jint>(object, kByteBuffer, "arrayOffset", "()I"); }, out);
}

// A DataBufferByte's elements: its size from its offset in its (first) bank.
bool read_data_buffer_byte(JavaSession& java, jobject object, void* out) {
    constexpr const char* kDataBufferByte = "java/awt/image/DataBufferByte";
    const jint size = java.call_method<jint>(object, kDataBufferByte, "getSize", "()I");
    return read_byte_block(
        java, size, [&] { return java.call_method<jobject>(object, kDataBufferByte, "getData", "()[B"); },
        [&] { return java.call_method<jint>(object, kDataBufferByte, "getOffset", "()I"); }, out);
}

// A new runtime string of `count` units from `units` and a NUL unit.
bool deliver_string(JavaSession& java, const jchar* units, jint count, void* out) {
    void* const block = deliver_block(java, (static_cast<uint64_t>(count) + 1) * sizeof(jchar), out);
    if (block == nullptr) return false;
    std::memcpy(block, units, static_cast<size_t>(count) * sizeof(jchar));
    store(block, jchar{0}, static_cast<size_t>(count) * sizeof(jchar));
    return true;
}

// A CharBuffer's units from 0 to its limit, up to the first NUL unit, taken
// from its backing array where the buffer starts in it.
bool read_char_buffer(JavaSession& java, jobject object, void* out) {
    constexpr const char* kCharBuffer = "java/nio/CharBuffer";
    const jint limit = java.call_method<jint>(object, kCharBuffer, "limit", "()I");
    const auto units = static_cast<jcharArray>(java.call_method<jobject>(object, kCharBuffer, "array", "()[C"));
    const jint offset = java.call_method<jint>(object, kCharBuffer, "arrayOffset", "()I");
    if (!java.ok()) return false;
    const jsize length = units != nullptr ? java.array_length(units) : 0;
    if (!java.ok()) return false;
    if (units == nullptr || offset < 0 || limit < 0 || static_cast<int64_t>(offset) + limit > length) {
        java.refuse();
        return false;
    }
    bool delivered = false;
    java.with_char_elements(units, [&](const jchar* all) {
        const jchar* const first = all + offset;
        jint count = 0;
        while (count < limit && first[count] != 0) ++count;
        delivered = deliver_string(java, first, count, out);
    });
    return delivered && java.ok();
}

// A java.lang.String into a runtime string.
bool KovJavNatLireString(JavaSession& java, jstring string, void* out) {
    if (!java.ok()) return false;
    if (string == nullptr) {
        java.refuse();
        return false;
    }
    const jsize count = java.string_length(string);
    if (!java.ok()) return false;
    void* const block = deliver_block(java, (static_cast<uint64_t>(count) + 1) * sizeof(jchar), out);
    if (block == nullptr) return false;
    java.string_region(string, 0, count, static_cast<jchar*>(block));
    store(block, jchar{0}, static_cast<size_t>(count) * sizeof(jchar));
    return java.ok();
}

bool KovJavNatLireStringBuffer(JavaSession& java, jobject object, void* out) {
    const auto string = static_cast<jstring>(
        java.call_method<jobject>(object, "java/lang/StringBuffer", "toString", "()Ljava/lang/String;"));
    return KovJavNatLireString(java, string, out);
}

bool read_string(JavaSession& java, jobject object, void* out) {
    if (!java.is_instance(object, "java/lang/String")) {
        java.refuse();
        return false;
    }
    return KovJavNatLireString(java, static_cast<jstring>(object), out);
}

// A date's fields, each written as Java gives it; `Jour` is the day of the
// month, so that a date written and read back is the same date.
bool read_date(JavaSession& java, jobject object, void* out) {
    struct Field {
        const char* accessor;
        size_t offset;
    };
    static constexpr Field kFields[] = {
        {"getDate", offsetof(typkovvmdate, Jour)},       {"getMonth", offsetof(typkovvmdate, Mois)},
        {"getYear", offsetof(typkovvmdate, Annee)},      {"getHours", offsetof(typkovvmdate, Heures)},
        {"getMinutes", offsetof(typkovvmdate, Minutes)}, {"getSeconds", offsetof(typkovvmdate, Secondes)},
    };
    const jclass date = java.instance_class(object, "java/util/Date");
    if (date == nullptr) {
        java.refuse();
        return false;
    }
    for (const Field& field : kFields) {
        const jint value = java.call<jint>(object, java.method(date, field.accessor, "()I"));
        if (!java.ok()) return false;
        store(out, static_cast<int32_t>(value), field.offset);
    }
    store(out, int32_t{0}, offsetof(typkovvmdate, Reserve));
    return true;
}

struct WholeObjectReader {
    EnuKovJavObjetJava kind;
    EnuKovVmTypeDeDonnee delivers;
    bool (*read)(JavaSession& java, jobject object, void* out);
};

constexpr WholeObjectReader kWholeObjectReaders[] = {
    {EnuKovJavObjetJavaBigDecimal, EnuKovVmTypeDeDonneeReel, &read_big_decimal},
    {EnuKovJavObjetJavaBigInteger, EnuKovVmTypeDeDonneeEntierLong, &read_big_integer},
    {EnuKovJavObjetJavaByteBuffer, EnuKovVmTypeDeDonneeBinaire, &read_byte_buffer},
    {EnuKovJavObjetJavaCharBuffer, EnuKovVmTypeDeDonneeChaine, &read_char_buffer},
    {EnuKovJavObjetJavaDataBufferByte, EnuKovVmTypeDeDonneeBinaire, &read_data_buffer_byte},
    {EnuKovJavObjetJavaDate, EnuKovVmTypeDeDonneeDate, &read_date},
    {EnuKovJavObjetJavaStringBuffer, EnuKovVmTypeDeDonneeChaine, &KovJavNatLireStringBuffer},
};

// The reader of a kind of the table.
const WholeObjectReader& whole_object_reader(EnuKovJavObjetJava kind) {
    return *row_of_kind(kWholeObjectReaders, kind);
}

// A whole-object reader under the type rule.
bool read_whole_object(JavaSession& java, const WholeObjectReader& reader, jobject object, AskedType& type,
                       void* out) {
    if (!type.accept(reader.delivers)) return false;
    return reader.read(java, object, out);
}

// --- Elements of containers ------------------------------------------------

// What an element reader made of an element: not of its classes (nothing
// done), read, or failed (Java failed, or the read was refused).
enum class Outcome { other_class, read, failed };

Outcome outcome_of(JavaSession& java) { return java.ok() ? Outcome::read : Outcome::failed; }

// Calls `method` on an element of `class_name` and hands its value to
// `deliver`; other_class when the element is not of that class (or null).
template <typename Java, typename Deliver>
Outcome element_value(JavaSession& java, jobject element, const char* class_name, const char* method,
                      const char* descriptor, Deliver deliver) {
    const jclass klass = java.instance_class(element, class_name);
    if (!java.ok()) return Outcome::failed;
    if (klass == nullptr) return Outcome::other_class;
    const Java value = java.call<Java>(element, java.method(klass, method, descriptor));
    if (java.ok()) deliver(value);
    return outcome_of(java);
}

// Tries `first`, and `rest` while the element is of none of their classes.
template <typename Reader, typename... Readers>
Outcome first_of(Reader first, Readers... rest) {
    const Outcome outcome = first();
    if constexpr (sizeof...(rest) > 0) {
        if (outcome == Outcome::other_class) return first_of(rest...);
    }
    return outcome;
}

// The element readers: each takes an element of its classes, in order. The
// first four write no type (their caller does); the last three go through the
// whole-object readers and their type rule.
Outcome KovJavNatLireElementBooleen(JavaSession& java, jobject element, AskedType&, void* out) {
    return element_value<jboolean>(java, element, "java/lang/Boolean", "booleanValue", "()Z",
                                   [&](jboolean value) { store(out, to_runtime<uint8_t>(value)); });
}

Outcome KovJavNatLireElementEntier(JavaSession& java, jobject element, AskedType&, void* out) {
    return first_of(
        [&] {
            return element_value<jboolean>(java, element, "java/lang/Boolean", "booleanValue", "()Z",
                                           [&](jboolean value) { store(out, to_runtime<int16_t>(value)); });
        },
        [&] {
            return element_value<jshort>(java, element, "java/lang/Short", "shortValue", "()S",
                                         [&](jshort value) { store(out, to_runtime<int16_t>(value)); });
        });
}

Outcome KovJavNatLireElementEntierLong(JavaSession& java, jobject element, AskedType&, void* out) {
    const auto deliver = [&](auto value) { store(out, to_runtime<int32_t>(value)); };
    return first_of(
        [&] { return element_value<jshort>(java, element, "java/lang/Short", "shortValue", "()S", deliver); },
        [&] { return element_value<jint>(java, element, "java/lang/Integer", "intValue", "()I", deliver); },
        [&] { return element_value<jlong>(java, element, "java/lang/Long", "longValue", "()J", deliver); });
}

Outcome KovJavNatLireElementReel(JavaSession& java, jobject element, AskedType&, void* out) {
    const auto deliver = [&](auto value) { store(out, to_runtime<double>(value)); };
    return first_of(
        [&] { return element_value<jfloat>(java, element, "java/lang/Float", "floatValue", "()F", deliver); },
        [&] { return element_value<jdouble>(java, element, "java/lang/Double", "doubleValue", "()D", deliver); });
}

// An element read whole by the reader of `kind` when it is of `class_name`.
Outcome whole_element(JavaSession& java, jobject element, const char* class_name, EnuKovJavObjetJava kind,
                      AskedType& type, void* out) {
    const bool of_class = java.is_instance(element, class_name);
    if (!java.ok()) return Outcome::failed;
    if (!of_class) return Outcome::other_class;
    return read_whole_object(java, whole_object_reader(kind), element, type, out) ? Outcome::read : Outcome::failed;
}

Outcome KovJavNatLireElementBinaire(JavaSession& java, jobject element, AskedType& type, void* out) {
    return first_of(
        [&] { return whole_element(java, element, "java/nio/ByteBuffer", EnuKovJavObjetJavaByteBuffer, type, out); },
        [&] {
            return whole_element(java, element, "java/awt/image/DataBufferByte", EnuKovJavObjetJavaDataBufferByte,
                                 type, out);
        });
}

Outcome KovJavNatLireElementChaine(JavaSession& java, jobject element, AskedType& type, void* out) {
    return first_of(
        [&] { return whole_element(java, element, "java/nio/CharBuffer", EnuKovJavObjetJavaCharBuffer, type, out); },
        [&] {
            const bool of_class = java.is_instance(element, "java/lang/String");
            if (!java.ok()) return Outcome::failed;
            if (!of_class) return Outcome::other_class;
            if (!type.accept(EnuKovVmTypeDeDonneeChaine)) return Outcome::failed;
            return read_string(java, element, out) ? Outcome::read : Outcome::failed;
        },
        [&] {
            return whole_element(java, element, "java/lang/StringBuffer", EnuKovJavObjetJavaStringBuffer, type,
                                 out);
        });
}

Outcome KovJavNatLireElementDate(JavaSession& java, jobject element, AskedType& type, void* out) {
    return whole_element(java, element, "java/util/Date", EnuKovJavObjetJavaDate, type, out);
}

using ElementReader = Outcome (*)(JavaSession& java, jobject element, AskedType& type, void* out);

// The element reader of each type 1 to 7, in the order of the guess.
constexpr ElementReader kElementReaders[] = {
    &KovJavNatLireElementBooleen, &KovJavNatLireElementEntier, &KovJavNatLireElementEntierLong,
    &KovJavNatLireElementReel,    &KovJavNatLireElementBinaire, &KovJavNatLireElementChaine,
    &KovJavNatLireElementDate,
};

ElementReader element_reader(EnuKovVmTypeDeDonnee type) { return kElementReaders[type - 1]; }

// The element read as the type asked: 1 to 7 by its reader, 8 by the guess,
// which tries the readers in order and takes the first that knows the
// element's class; it stops at the first that fails.
bool read_element(JavaSession& java, jobject element, AskedType& type, void* out) {
    const EnuKovVmTypeDeDonnee asked = type.asked();
    if (is_element_type(asked)) return element_reader(asked)(java, element, type, out) == Outcome::read;
    if (asked != EnuKovVmTypeDeDonneeIndetermine) return false;
    for (size_t k = 0; k < sizeof kElementReaders / sizeof kElementReaders[0]; ++k) {
        const Outcome outcome = kElementReaders[k](java, element, type, out);
        if (outcome == Outcome::read) type.decide(static_cast<EnuKovVmTypeDeDonnee>(k + 1));
        if (outcome != Outcome::other_class) return outcome == Outcome::read;
    }
    return false;  // the type stays 8
}

// Element `index` of an Array: types 1 to 4 through the primitive accessors
// of java.lang.reflect.Array, the others through the element itself.
template <typename Java, typename Runtime>
void read_array_scalar(JavaSession& java, const Container& array, const char* accessor, const char* descriptor,
                       jint index, void* out) {
    const Java value = java.call_static<Java>(array.klass, java.static_method(array.klass, accessor, descriptor),
                                              {java_object(array.object), java_int(index)});
    if (java.ok()) store(out, to_runtime<Runtime>(value));
}

struct ArrayScalarReader {
    const char* accessor;
    const char* descriptor;
    void (*read)(JavaSession& java, const Container& array, const char* accessor, const char* descriptor,
                 jint index, void* out);
};

// By type 1 to 4.
constexpr ArrayScalarReader kArrayScalarReaders[] = {
    {"getBoolean", "(Ljava/lang/Object;I)Z", &read_array_scalar<jboolean, uint8_t>},
    {"getShort", "(Ljava/lang/Object;I)S", &read_array_scalar<jshort, int16_t>},
    {"getInt", "(Ljava/lang/Object;I)I", &read_array_scalar<jint, int32_t>},
    {"getDouble", "(Ljava/lang/Object;I)D", &read_array_scalar<jdouble, double>},
};

bool read_array_element(JavaSession& java, jobject object, jint index, AskedType& type, void* out) {
    const EnuKovVmTypeDeDonnee asked = type.asked();
    if (asked < EnuKovVmTypeDeDonneeBooleen || asked > EnuKovVmTypeDeDonneeIndetermine) return false;
    if (asked != EnuKovVmTypeDeDonneeIndetermine) type.accept(asked);
    const Container array = open_container(java, EnuKovJavObjetJavaArray, object);
    if (!java.ok()) return false;
    if (asked <= EnuKovVmTypeDeDonneeReel) {
        const ArrayScalarReader& reader = kArrayScalarReaders[asked - 1];
        reader.read(java, array, reader.accessor, reader.descriptor, index, out);
        return java.ok();
    }
    const jobject element = container_element(java, array, index);
    return java.ok() && read_element(java, element, type, out);
}

bool read_list_element(JavaSession& java, EnuKovJavObjetJava kind, jobject list, jint index, AskedType& type,
                       void* out) {
    const EnuKovVmTypeDeDonnee asked = type.asked();
    if (asked < EnuKovVmTypeDeDonneeBooleen || asked > EnuKovVmTypeDeDonneeIndetermine) return false;
    if (asked != EnuKovVmTypeDeDonneeIndetermine) type.accept(asked);
    const jobject element = container_element(java, open_container(java, kind, list), index);
    return java.ok() && read_element(java, element, type, out);
}

// Element i of an Array or a list d levels down; below depth 1 every element
// met is a container of the same kind. At depth 1 the index goes to Java
// unchecked, which raises its own exception for one past the end.
bool read_along_path(JavaSession& java, EnuKovJavObjetJava kind, jobject object, const long* path, short depth,
                     AskedType& type, void* out) {
    const jobject container = container_at_last_level(java, kind, object, path, depth);
    if (!java.ok() || container == nullptr) return false;
    const jint index = static_cast<jint>(load_element(path, depth - 1));
    if (kind == EnuKovJavObjetJavaArray) return read_array_element(java, container, index, type, out);
    return read_list_element(java, kind, container, index, type, out);
}

// --- Elements of one-level containers, depth 1 -----------------------------

template <typename Java, typename Runtime>
void read_one_level_element(JavaSession& java, jobject container, jclass klass, const char* method,
                            const char* descriptor, jint index, void* out) {
    const Java value = java.call<Java>(container, java.method(klass, method, descriptor), {java_int(index)});
    if (java.ok()) store(out, to_runtime<Runtime>(value));
}

struct OneLevelElementReader {
    EnuKovJavObjetJava kind;
    const char* method;
    const char* descriptor;
    void (*read)(JavaSession& java, jobject container, jclass klass, const char* method, const char* descriptor,
                 jint index, void* out);
};

// Their class, count and type delivered are the kind's (kinds.h).
constexpr OneLevelElementReader kOneLevelElementReaders[] = {
    {EnuKovJavObjetJavaBitSet, "get", "(I)Z", &read_one_level_element<jboolean, uint8_t>},
    {EnuKovJavObjetJavaDataBufferDouble, "getElemDouble", "(I)D", &read_one_level_element<jdouble, double>},
    {EnuKovJavObjetJavaDataBufferFloat, "getElemFloat", "(I)F", &read_one_level_element<jfloat, double>},
    {EnuKovJavObjetJavaDataBufferInt, "getElem", "(I)I", &read_one_level_element<jint, int32_t>},
    {EnuKovJavObjetJavaDataBufferShort, "getElem", "(I)I", &read_one_level_element<jint, int32_t>},
    {EnuKovJavObjetJavaDataBufferUShort, "getElem", "(I)I", &read_one_level_element<jint, int32_t>},
    {EnuKovJavObjetJavaDoubleBuffer, "get", "(I)D", &read_one_level_element<jdouble, double>},
    {EnuKovJavObjetJavaFloatBuffer, "get", "(I)F", &read_one_level_element<jfloat, double>},
    {EnuKovJavObjetJavaIntBuffer, "get", "(I)I", &read_one_level_element<jint, int32_t>},
    {EnuKovJavObjetJavaLongBuffer, "get", "(I)J", &read_one_level_element<jlong, int32_t>},
    {EnuKovJavObjetJavaShortBuffer, "get", "(I)S", &read_one_level_element<jshort, int32_t>},
};

// The element at the path's index, below the container's count (a buffer's
// limit) or refused with no exception. The count and the element come from
// the container's class, looked up once.
bool read_one_level(JavaSession& java, const OneLevelElementReader& reader, jobject container, long index,
                    void* out) {
    const OneLevelKind& kind = *one_level_kind(reader.kind);
    const jclass klass = java.instance_class(container, class_of_kind(reader.kind));
    if (klass == nullptr) {
        java.refuse();
        return false;
    }
    const jint count = java.call<jint>(container, java.method(klass, kind.count_method, "()I"));
    if (!java.ok()) return false;
    if (index >= count) {
        java.refuse();
        return false;
    }
    reader.read(java, container, klass, reader.method, reader.descriptor, static_cast<jint>(index), out);
    return java.ok();
}

// --- Dispatch --------------------------------------------------------------

// Each reader is chosen by the kind and the depth; it then writes its type
// under the type rule before it refuses anything else (a null object, a null
// path, a negative index, no environment or an exception already pending).
// The primitive kinds make no Java call at all and need no environment.
unsigned short read(void* env, EnuKovJavObjetJava kind, void* object, const long* path, short depth,
                    EnuKovVmTypeDeDonnee* type_address, void* out) {
    AskedType type(type_address);
    if (const PrimitiveReader* reader = row_of_kind(kPrimitiveReaders, kind)) {
        if (depth != 0 || !type.accept(reader->delivers) || object == nullptr) return 0;
        reader->read(object, out);
        return 1;
    }
    const jobject java_object = static_cast<jobject>(object);
    if (const WholeObjectReader* reader = row_of_kind(kWholeObjectReaders, kind)) {
        if (depth != 0 || !type.accept(reader->delivers) || java_object == nullptr) return 0;
        JavaSession java(env);
        if (!java.ok()) return 0;
        return reader->read(java, java_object, out) && java.ok() ? 1 : 0;
    }
    if (const OneLevelElementReader* reader = row_of_kind(kOneLevelElementReaders, kind)) {
        if (depth != 1 || !type.accept(one_level_kind(kind)->element_type)) return 0;
        if (path == nullptr) return 0;
        const long index = load_element(path, 0);
        if (index < 0 || java_object == nullptr) return 0;
        JavaSession java(env);
        if (!java.ok()) return 0;
        return read_one_level(java, *reader, java_object, index, out) ? 1 : 0;
    }
    if (is_path_container(kind)) {
        if (depth < 1 || path == nullptr || java_object == nullptr || has_negative_index(path, depth)) return 0;
        JavaSession java(env);
        if (!java.ok()) return 0;
        return read_along_path(java, kind, java_object, path, depth, type, out) && java.ok() ? 1 : 0;
    }
    return 0;  // 0, 8, and kinds outside the table
}

}  // namespace

unsigned short KovJavNatLireObjetJava(void* env, EnuKovJavObjetJava kind, void* object, long* path, short depth,
                                      EnuKovVmTypeDeDonnee* type, void* out) {
    if (type == nullptr || out == nullptr) return 0;
    return read(env, kind, object, path, depth, type, out);
}
