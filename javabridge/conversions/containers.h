// The containers an index path reaches into: Arrays, through the static
// methods of java.lang.reflect.Array, and the lists, through their own class.
// Their count, their elements, and the walk down a path of one kind.
#ifndef KOV_JAVABRIDGE_CONVERSIONS_CONTAINERS_H
#define KOV_JAVABRIDGE_CONVERSIONS_CONTAINERS_H

#include <jni.h>

#include "javabridge/conversions/java_session.h"
#include "javabridge/kovjavnat.h"

namespace kovjavnat::conversions {

// A container as one step of a conversion uses it: the object, known to be
// of its kind, and the class its methods are looked up in
// (java.lang.reflect.Array for an Array, the list's own class), found once
// for the step. `klass` is null when the object was refused.
struct Container {
    EnuKovJavObjetJava kind = EnuKovJavObjetJavaInconnu;
    jobject object = nullptr;
    jclass klass = nullptr;
};

// `object` as a container of `kind`; the session is refused, with no Java
// call, when it is null or, for a list, not of the list's class. An Array is
// any object: java.lang.reflect.Array raises its own exception for one that
// is not an array.
Container open_container(JavaSession& java, EnuKovJavObjetJava kind, jobject object);

// The element count.
jint container_count(JavaSession& java, const Container& container);

// The element at `index`, which the caller has checked.
jobject container_element(JavaSession& java, const Container& container, jint index);

// Stores `element` at `index`, which the caller has checked; a list's
// element is replaced, its size unchanged.
void store_container_element(JavaSession& java, const Container& container, jint index, jobject element);

// Whether `index` selects an element of the container: the count is read
// first, and a negative index or one at or past the count (full 32-bit) is
// refused with no further Java call.
bool holds_index(JavaSession& java, const Container& container, long index);

// The element at `index` once `holds_index` accepts it; null when refused or
// when the element is null.
jobject element_at(JavaSession& java, const Container& container, long index);

// Whether any of the first `depth` indexes of the path is negative.
bool has_negative_index(const long* path, short depth);

// Walks `depth` - 1 levels down the path from `container`, every element met
// being a container of the same kind, and gives the container the last index
// of the path selects from; `container` itself when `depth` is 1. Each level
// runs in a frame of its own that keeps only the element it descends into, so
// the depth costs no local references. Null when a level refuses (an index
// out of range, a null element, an element of another kind) or Java fails.
jobject container_at_last_level(JavaSession& java, EnuKovJavObjetJava kind, jobject container, const long* path,
                                short depth);

}  // namespace kovjavnat::conversions

#endif
