// Construction and allocation: the default value of a kind (a zero
// primitive, a null reference, an empty or one-element object) and an
// indexable container of a kind with a given shape, for the runtime to fill.
#include <jni.h>

#include <cstdint>
#include <cstring>

#include "javabridge/conversions/java_session.h"
#include "javabridge/conversions/kinds.h"
#include "javabridge/kovjavnat.h"

using namespace kovjavnat::conversions;

namespace {

// The elements an Array is allocated for, by runtime type: the four scalar
// types get primitive arrays, so that Java's primitive accessors of
// java.lang.reflect.Array work on them; the others arrays of their class.
struct ArrayElement {
    EnuKovVmTypeDeDonnee type;
    const char* element_class;                             // null: a primitive array
    jarray (*new_primitive_array)(JNIEnv* env, jsize length);  // when element_class is null
    uint32_t bytes_per_element;
};

constexpr ArrayElement kArrayElements[] = {
    {EnuKovVmTypeDeDonneeBooleen, nullptr, [](JNIEnv* env, jsize n) -> jarray { return env->NewBooleanArray(n); }, 1},
    {EnuKovVmTypeDeDonneeEntier, nullptr, [](JNIEnv* env, jsize n) -> jarray { return env->NewShortArray(n); }, 2},
    {EnuKovVmTypeDeDonneeEntierLong, nullptr, [](JNIEnv* env, jsize n) -> jarray { return env->NewIntArray(n); }, 4},
    {EnuKovVmTypeDeDonneeReel, nullptr, [](JNIEnv* env, jsize n) -> jarray { return env->NewDoubleArray(n); }, 8},
    {EnuKovVmTypeDeDonneeBinaire, "java/nio/ByteBuffer", nullptr, kReferenceBytes},
    {EnuKovVmTypeDeDonneeChaine, "java/lang/String", nullptr, kReferenceBytes},
    {EnuKovVmTypeDeDonneeDate, "java/util/Date", nullptr, kReferenceBytes},
    {EnuKovVmTypeDeDonneeIndetermine, "java/lang/Object", nullptr, kReferenceBytes},
};

const ArrayElement* array_element(EnuKovVmTypeDeDonnee type) {
    for (const ArrayElement& row : kArrayElements) {
        if (row.type == type) return &row;
    }
    return nullptr;
}

jobject new_array(JavaSession& java, const ArrayElement& element, jsize length) {
    if (element.element_class != nullptr) return java.new_object_array(length, java.find_class(element.element_class));
    return java.run([&](JNIEnv* env) { return element.new_primitive_array(env, length); });
}

// Default objects made by a constructor without argument, or by their recipe
// with the one count 1.
struct DefaultObject {
    EnuKovJavObjetJava kind;
    Recipe recipe;
};

constexpr DefaultObject kMadeEmpty[] = {
    {EnuKovJavObjetJavaBitSet, {"java/util/BitSet", nullptr, "()V"}},
    {EnuKovJavObjetJavaArrayList, {"java/util/ArrayList", nullptr, "()V"}},
    {EnuKovJavObjetJavaLinkedList, {"java/util/LinkedList", nullptr, "()V"}},
    {EnuKovJavObjetJavaVector, {"java/util/Vector", nullptr, "()V"}},
    {EnuKovJavObjetJavaStack, {"java/util/Stack", nullptr, "()V"}},
};

// Besides these, every one-level kind but BitSet is made with one element.
constexpr DefaultObject kMadeWithOneElement[] = {
    {EnuKovJavObjetJavaByteBuffer, {"java/nio/ByteBuffer", "allocate", "(I)Ljava/nio/ByteBuffer;"}},
    {EnuKovJavObjetJavaDataBufferByte, {"java/awt/image/DataBufferByte", nullptr, "(I)V"}},
};

// The default object of an object kind; the session is refused for a kind
// that has none.
jobject default_object(JavaSession& java, EnuKovJavObjetJava kind) {
    switch (kind) {
        case EnuKovJavObjetJavaBigDecimal:
            return java.construct("java/math/BigDecimal", "(D)V", {java_double(0.0)});
        case EnuKovJavObjetJavaBigInteger: {
            const jchar zero = u'0';
            const jstring text = java.new_string(&zero, 1);
            return java.construct("java/math/BigInteger", "(Ljava/lang/String;)V", {java_object(text)});
        }
        case EnuKovJavObjetJavaArray:
            return new_array(java, *array_element(EnuKovVmTypeDeDonneeIndetermine), 1);
        default:
            break;
    }
    for (const DefaultObject& row : kMadeEmpty) {
        if (row.kind == kind) return make(java, row.recipe, {});
    }
    for (const DefaultObject& row : kMadeWithOneElement) {
        if (row.kind == kind) return make(java, row.recipe, {java_int(1)});
    }
    if (const OneLevelKind* one_level = one_level_kind(kind)) return make(java, one_level->sized, {java_int(1)});
    java.refuse();
    return nullptr;
}

bool is_null_by_default(EnuKovJavObjetJava kind) {
    return kind == EnuKovJavObjetJavaObject || kind == EnuKovJavObjetJavaDate || kind == EnuKovJavObjetJavaStringBuffer;
}

// Ends the session handing `made` to the caller's reference; 1 when it was
// made without a pending exception.
unsigned short deliver(JavaSession& java, jobject made, void* reference) {
    const bool made_well = java.ok() && made != nullptr;
    const jobject delivered = java.deliver(made);
    store<jobject>(reference, delivered);
    return made_well && delivered != nullptr ? 1 : 0;
}

// A size that Java is asked for: a negative one goes to Java, which raises its
// own exception; a positive one must fit a jint and its bytes 32 bits.
bool may_ask_java_for(int64_t size, uint32_t bytes_per_element) {
    return size < 0 || fits_in_memory(size, bytes_per_element);
}

unsigned short allocate_array(void* env, const long* sizes, EnuKovVmTypeDeDonnee type, void* reference) {
    const ArrayElement* element = array_element(type);
    if (element == nullptr || sizes == nullptr) return 0;
    const int64_t length = load_element(sizes, 0);  // the first size, not the upper bound
    if (!may_ask_java_for(length, element->bytes_per_element)) return 0;
    JavaSession java(env);
    if (!java.ok()) return 0;
    return deliver(java, new_array(java, *element, static_cast<jsize>(length)), reference);
}

// The element type is not looked at: a list holds objects of any class.
unsigned short allocate_list(void* env, EnuKovJavObjetJava kind, const long* sizes, void* reference) {
    // ArrayList and Vector take the first size as their initial capacity;
    // LinkedList and Stack have none and do not read the sizes.
    const bool takes_capacity = kind == EnuKovJavObjetJavaArrayList || kind == EnuKovJavObjetJavaVector;
    long capacity = 0;
    if (takes_capacity) {
        if (sizes == nullptr) return 0;
        capacity = load_element(sizes, 0);
        if (!may_ask_java_for(capacity, kReferenceBytes)) return 0;
    }
    JavaSession java(env);
    if (!java.ok()) return 0;
    const char* class_name = list_class(kind);
    const jobject made = takes_capacity ? java.construct(class_name, "(I)V", {java_int(static_cast<jint>(capacity))})
                                        : java.construct(class_name, "()V");
    return deliver(java, made, reference);
}

}  // namespace

// The zero primitives and the null references are made without Java, so
// they need no environment; every object kind nulls the output first.
unsigned short KovJavNatConstruireObjetJava(void* env, EnuKovJavObjetJava kind, void* out) {
    if (out == nullptr || !is_known_kind(kind) || kind == EnuKovJavObjetJavaInconnu) return 0;
    if (const uint32_t width = primitive_width(kind)) {
        std::memset(out, 0, width);
        return 1;
    }
    store<jobject>(out, nullptr);
    if (is_null_by_default(kind)) return 1;
    JavaSession java(env);
    if (!java.ok()) return 0;
    return deliver(java, default_object(java, kind), out);
}

unsigned short KovJavNatAllouerUnTableau(void* env, EnuKovJavObjetJava kind, void** out, long* sizes, short levels,
                                         long lower_bound, long upper_bound, EnuKovVmTypeDeDonnee element_type) {
    if (out == nullptr) return 0;

    if (const OneLevelKind* one_level = one_level_kind(kind)) {
        // Refused with the output untouched; the count in 64 bits, so that
        // the largest upper bound cannot wrap.
        const int64_t count = static_cast<int64_t>(upper_bound) + 1;
        if (lower_bound != 0 || upper_bound < 0 || levels != 1 || element_type != one_level->element_type ||
            !fits_in_memory(count, one_level->bytes_per_element)) {
            return 0;
        }
        JavaSession java(env);
        if (!java.ok()) return 0;
        store<jobject>(out, nullptr);
        return deliver(java, make(java, one_level->sized, {java_int(static_cast<jint>(count))}), out);
    }

    if (!is_path_container(kind)) return 0;
    store<jobject>(out, nullptr);
    if (lower_bound != 0 || upper_bound < 0 || levels < 1) return 0;
    // More than one level would fill a container that does not exist yet:
    // not built.
    if (levels > 1) return 0;
    if (kind == EnuKovJavObjetJavaArray) return allocate_array(env, sizes, element_type, out);
    return allocate_list(env, kind, sizes, out);
}
