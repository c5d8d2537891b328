// The kinds' tables and the classifier.
#include "javabridge/conversions/kinds.h"

#include <cstdint>

namespace kovjavnat::conversions {
namespace {

// Pairs a kind with the JNI class name that classify tests objects against and that class_of_kind
// answers.
struct KindClass {
    EnuKovJavObjetJava kind;
    const char* class_name;
};

// The object kinds with a class of their own, in the order the classifier
// tries them. The classes are unrelated but for Stack, a Vector: it stands
// before Vector so that a Stack is taken as a Stack.
constexpr KindClass kKindClasses[] = {
    {EnuKovJavObjetJavaBigDecimal, "java/math/BigDecimal"},
    {EnuKovJavObjetJavaBigInteger, "java/math/BigInteger"},
    {EnuKovJavObjetJavaBitSet, "java/util/BitSet"},
    {EnuKovJavObjetJavaByteBuffer, "java/nio/ByteBuffer"},
    {EnuKovJavObjetJavaCharBuffer, "java/nio/CharBuffer"},
    {EnuKovJavObjetJavaDataBufferByte, "java/awt/image/DataBufferByte"},
    {EnuKovJavObjetJavaDataBufferDouble, "java/awt/image/DataBufferDouble"},
    {EnuKovJavObjetJavaDataBufferFloat, "java/awt/image/DataBufferFloat"},
    {EnuKovJavObjetJavaDataBufferInt, "java/awt/image/DataBufferInt"},
    {EnuKovJavObjetJavaDataBufferShort, "java/awt/image/DataBufferShort"},
    {EnuKovJavObjetJavaDataBufferUShort, "java/awt/image/DataBufferUShort"},
    {EnuKovJavObjetJavaDate, "java/util/Date"},
    {EnuKovJavObjetJavaDoubleBuffer, "java/nio/DoubleBuffer"},
    {EnuKovJavObjetJavaFloatBuffer, "java/nio/FloatBuffer"},
    {EnuKovJavObjetJavaIntBuffer, "java/nio/IntBuffer"},
    {EnuKovJavObjetJavaLongBuffer, "java/nio/LongBuffer"},
    {EnuKovJavObjetJavaShortBuffer, "java/nio/ShortBuffer"},
    {EnuKovJavObjetJavaStringBuffer, "java/lang/StringBuffer"},
    {EnuKovJavObjetJavaArrayList, "java/util/ArrayList"},
    {EnuKovJavObjetJavaLinkedList, "java/util/LinkedList"},
    {EnuKovJavObjetJavaStack, "java/util/Stack"},
    {EnuKovJavObjetJavaVector, "java/util/Vector"},
};

constexpr const char* kBufferCount = "limit";  // a buffer's elements end at its limit
constexpr const char* kDataBufferCount = "getSize";

// Searched by one_level_kind. Each row's braced part is the Recipe that make follows: with a null
// factory the class's (I)V constructor is called, otherwise the named static factory, such as
// CharBuffer.allocate(int).
constexpr OneLevelKind kOneLevelKinds[] = {
    // A BitSet of n bits holds n / 8 bytes: counted as one byte a bit.
    {EnuKovJavObjetJavaBitSet, {"java/util/BitSet", nullptr, "(I)V"}, 1, "size", EnuKovJavObjetJavaBoolean,
     EnuKovVmTypeDeDonneeBooleen},
    {EnuKovJavObjetJavaCharBuffer, {"java/nio/CharBuffer", "allocate", "(I)Ljava/nio/CharBuffer;"}, 2, kBufferCount,
     EnuKovJavObjetJavaChar, EnuKovVmTypeDeDonneeEntierLong},
    {EnuKovJavObjetJavaDataBufferDouble, {"java/awt/image/DataBufferDouble", nullptr, "(I)V"}, 8, kDataBufferCount,
     EnuKovJavObjetJavaDouble, EnuKovVmTypeDeDonneeReel},
    {EnuKovJavObjetJavaDataBufferFloat, {"java/awt/image/DataBufferFloat", nullptr, "(I)V"}, 4, kDataBufferCount,
     EnuKovJavObjetJavaDouble, EnuKovVmTypeDeDonneeReel},
    {EnuKovJavObjetJavaDataBufferInt, {"java/awt/image/DataBufferInt", nullptr, "(I)V"}, 4, kDataBufferCount,
     EnuKovJavObjetJavaInt, EnuKovVmTypeDeDonneeEntierLong},
    {EnuKovJavObjetJavaDataBufferShort, {"java/awt/image/DataBufferShort", nullptr, "(I)V"}, 2, kDataBufferCount,
     EnuKovJavObjetJavaShort, EnuKovVmTypeDeDonneeEntierLong},
    {EnuKovJavObjetJavaDataBufferUShort, {"java/awt/image/DataBufferUShort", nullptr, "(I)V"}, 2, kDataBufferCount,
     EnuKovJavObjetJavaUShort, EnuKovVmTypeDeDonneeEntierLong},
    {EnuKovJavObjetJavaDoubleBuffer, {"java/nio/DoubleBuffer", "allocate", "(I)Ljava/nio/DoubleBuffer;"}, 8,
     kBufferCount, EnuKovJavObjetJavaDouble, EnuKovVmTypeDeDonneeReel},
    {EnuKovJavObjetJavaFloatBuffer, {"java/nio/FloatBuffer", "allocate", "(I)Ljava/nio/FloatBuffer;"}, 4, kBufferCount,
     EnuKovJavObjetJavaFloat, EnuKovVmTypeDeDonneeReel},
    {EnuKovJavObjetJavaIntBuffer, {"java/nio/IntBuffer", "allocate", "(I)Ljava/nio/IntBuffer;"}, 4, kBufferCount,
     EnuKovJavObjetJavaInt, EnuKovVmTypeDeDonneeEntierLong},
    {EnuKovJavObjetJavaLongBuffer, {"java/nio/LongBuffer", "allocate", "(I)Ljava/nio/LongBuffer;"}, 8, kBufferCount,
     EnuKovJavObjetJavaLong, EnuKovVmTypeDeDonneeEntierLong},
    {EnuKovJavObjetJavaShortBuffer, {"java/nio/ShortBuffer", "allocate", "(I)Ljava/nio/ShortBuffer;"}, 2, kBufferCount,
     EnuKovJavObjetJavaShort, EnuKovVmTypeDeDonneeEntierLong},
};

// Whether the object's class name begins with "[", as an array's does. The
// whole UTF-16 unit is compared, so no other character passes for it.
bool has_array_class_name(JavaSession& java, jobject object) {
    // The object's class, whose getName is called below with the class object itself as the
    // receiver; an array class's name begins with [.
    const jclass klass = java.class_of(object);
    const jclass class_class = java.find_class("java/lang/Class");
    const jmethodID get_name = java.method(class_class, "getName", "()Ljava/lang/String;");
    const jstring name = static_cast<jstring>(java.call<jobject>(klass, get_name));
    if (!java.ok()) return false;
    // getName answered null without an exception, so the session is refused rather than the name
    // read.
    if (name == nullptr) {
        java.refuse();
        return false;
    }
    // An empty name is not read, since a one-unit region copy of it would raise.
    if (java.string_length(name) < 1) return false;
    jchar first = 0;
    java.string_region(name, 0, 1, &first);
    // ok() is tested because a failed copy leaves `first` at 0.
    return java.ok() && first == u'[';
}

}  // namespace

// Bytes per element of a primitive kind, e.g. 4 for Int and Float; 0 for any kind not listed.
uint32_t primitive_width(EnuKovJavObjetJava kind) {
    switch (kind) {
        case EnuKovJavObjetJavaBoolean:
        case EnuKovJavObjetJavaByte:
            return 1;
        case EnuKovJavObjetJavaChar:
        case EnuKovJavObjetJavaShort:
        case EnuKovJavObjetJavaUShort:
            return 2;
        case EnuKovJavObjetJavaFloat:
        case EnuKovJavObjetJavaInt:
            return 4;
        case EnuKovJavObjetJavaDouble:
        case EnuKovJavObjetJavaLong:
            return 8;
        default:
            return 0;
    }
}

// With a null factory the object is built through the constructor of `descriptor`; otherwise the
// static factory of `class_name` is called with the same arguments. Any failure leaves the session
// failed and the answer null.
jobject make(JavaSession& java, const Recipe& recipe, Arguments arguments) {
    if (recipe.factory == nullptr) return java.construct(recipe.class_name, recipe.descriptor, arguments);
    return java.call_static_method<jobject>(recipe.class_name, recipe.factory, recipe.descriptor, arguments);
}

// A linear search; null for a kind with no row, such as ByteBuffer or DataBufferByte.
const OneLevelKind* one_level_kind(EnuKovJavObjetJava kind) {
    for (const OneLevelKind& row : kOneLevelKinds) {
        if (row.kind == kind) return &row;
    }
    return nullptr;
}

// A range test on the enum values: every kind declared from Array to Stack inclusive counts, so
// any kind added inside that range counts too.
bool is_path_container(EnuKovJavObjetJava kind) {
    return kind >= EnuKovJavObjetJavaArray && kind <= EnuKovJavObjetJavaStack;
}

// Null for Array, which is reached through java.lang.reflect.Array; for other kinds, the class
// that kKindClasses gives.
const char* list_class(EnuKovJavObjetJava kind) {
    return kind == EnuKovJavObjetJavaArray ? nullptr : class_of_kind(kind);
}

// The first row of the kind wins; null for a kind with no row, e.g. Array or Object.
const char* class_of_kind(EnuKovJavObjetJava kind) {
    for (const KindClass& row : kKindClasses) {
        if (row.kind == kind) return row.class_name;
    }
    return nullptr;
}

// The count is bounded to a jint first, so the 64-bit product cannot overflow. Example: 2^30
// elements of 4 bytes make 2^32, past UINT32_MAX, so false; 2^30 elements of 2 bytes make 2^31, so
// true.
bool fits_in_memory(int64_t count, uint32_t bytes_per_element) {
    if (count < 0 || count > INT32_MAX) return false;
    return static_cast<uint64_t>(count) * bytes_per_element <= UINT32_MAX;
}

// Tests in a fixed order and takes the first match: an array class name, then the exact class
// Object, then kKindClasses in order by IsInstanceOf, so a subclass matches its listed ancestor.
// Answers Inconnu for null, for a failure, or when nothing matches.
EnuKovJavObjetJava classify(JavaSession& java, jobject object) {
    if (object == nullptr) return EnuKovJavObjetJavaInconnu;
    EnuKovJavObjetJava kind = EnuKovJavObjetJavaInconnu;
    // Some twenty class lookups: in a frame of their own.
    java.in_own_frame([&]() -> jobject {
        if (has_array_class_name(java, object)) {
            kind = EnuKovJavObjetJavaArray;
            return nullptr;
        }
        if (!java.ok()) return nullptr;
        // Every object is an Object: kind 8 is an object of exactly that class.
        if (java.is_same(java.class_of(object), java.find_class("java/lang/Object"))) {
            kind = EnuKovJavObjetJavaObject;
            return nullptr;
        }
        for (const KindClass& row : kKindClasses) {
            // is_instance drops each class at once, so this loop holds at most one class in the
            // frame at a time.
            if (java.is_instance(object, row.class_name)) {
                kind = row.kind;
                return nullptr;
            }
            if (!java.ok()) return nullptr;
        }
        return nullptr;
    });
    // A failure anywhere in the frame answers Inconnu and leaves any Java exception pending for
    // the caller.
    return java.ok() ? kind : EnuKovJavObjetJavaInconnu;
}

}  // namespace kovjavnat::conversions

// C entry point on untyped pointers. A null object answers Inconnu with no session opened, and a
// null environment or an exception already pending also answers Inconnu. The session's destructor
// releases its references on return.
EnuKovJavObjetJava KovJavNatDeterminerObjetJava(void* env, void* object) {
    using namespace kovjavnat::conversions;
    if (object == nullptr) return EnuKovJavObjetJavaInconnu;
    JavaSession java(env);
    if (!java.ok()) return EnuKovJavObjetJavaInconnu;
    return classify(java, static_cast<jobject>(object));
}
