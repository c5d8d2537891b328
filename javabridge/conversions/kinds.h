// The vocabulary the conversions share: which kinds and types exist, how wide
// a primitive kind is, the Java class of each object kind, the one-level
// containers with what they hold, the containers reached along an index path,
// and the classifier that finds an object's kind from its class.
#ifndef KOV_JAVABRIDGE_CONVERSIONS_KINDS_H
#define KOV_JAVABRIDGE_CONVERSIONS_KINDS_H

#include <jni.h>

#include <cstddef>
#include <cstdint>

#include "javabridge/caller_memory.h"
#include "javabridge/conversions/java_session.h"
#include "javabridge/kovjavnat.h"

namespace kovjavnat::conversions {

// Caller memory, read and written byte-wise.
using kovjavnat::load;
using kovjavnat::load_element;
using kovjavnat::store;

inline bool is_known_kind(EnuKovJavObjetJava kind) {
    return kind >= EnuKovJavObjetJavaInconnu && kind <= EnuKovJavObjetJavaStack;
}

inline bool is_known_type(EnuKovVmTypeDeDonnee type) {
    return type >= EnuKovVmTypeDeDonneeInconnu && type <= EnuKovVmTypeDeDonneeIndetermine;
}

// The types of a runtime value an element can hold: 1 to 7 (8 asks the
// bridge to choose).
inline bool is_element_type(EnuKovVmTypeDeDonnee type) {
    return type >= EnuKovVmTypeDeDonneeBooleen && type <= EnuKovVmTypeDeDonneeDate;
}

// The row of `kind` in a table of rows that each name their `kind`, or null.
template <typename Row, size_t N>
const Row* row_of_kind(const Row (&table)[N], EnuKovJavObjetJava kind) {
    for (const Row& row : table) {
        if (row.kind == kind) return &row;
    }
    return nullptr;
}

// Bytes of the Java primitive of kinds 1 to 7, 9 and 10; 0 for any other kind.
uint32_t primitive_width(EnuKovJavObjetJava kind);

// How a Java object is made: the constructor of the given descriptor, or,
// when `factory` is set, that static method of the class.
struct Recipe {
    const char* class_name;
    const char* factory;
    const char* descriptor;
};

// Makes an object by its recipe with the given arguments.
jobject make(JavaSession& java, const Recipe& recipe, Arguments arguments);

// The containers of one level: made with their element count, counted by an
// instance method "()I", holding elements of one kind and runtime type.
struct OneLevelKind {
    EnuKovJavObjetJava kind;
    Recipe sized;  // made with n elements ("(I)...")
    uint32_t bytes_per_element;
    const char* count_method;
    EnuKovJavObjetJava element_kind;
    EnuKovVmTypeDeDonnee element_type;
};

// The row of a one-level kind, or null.
const OneLevelKind* one_level_kind(EnuKovJavObjetJava kind);

// The containers an index path reaches into: Array, reached through
// java.lang.reflect.Array, and the lists, through their own class.
bool is_path_container(EnuKovJavObjetJava kind);
const char* list_class(EnuKovJavObjetJava kind);  // null for Array

// The JNI name of the class of an object kind (11 to 28, 30 to 33), or null.
const char* class_of_kind(EnuKovJavObjetJava kind);

// A Java reference in an array or in a list's backing array: 32 bits on i386.
constexpr uint32_t kReferenceBytes = 4;

// Whether `count` elements of `bytes_per_element` bytes can be asked of Java:
// the count fits a jint (not negative) and the byte count fits 32 bits.
bool fits_in_memory(int64_t count, uint32_t bytes_per_element);

// The kind of an object, from its class; 0 for null, an unknown class or a
// failure (which fails the session).
EnuKovJavObjetJava classify(JavaSession& java, jobject object);

}  // namespace kovjavnat::conversions

#endif
