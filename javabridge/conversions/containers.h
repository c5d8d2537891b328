// The containers an index path reaches into: Arrays, through the static
// methods of java.lang.reflect.Array, and the lists, through their own class.
// Their count, their elements, and the walk down a path of one kind.
#ifndef KOV_JAVABRIDGE_CONVERSIONS_CONTAINERS_H
#define KOV_JAVABRIDGE_CONVERSIONS_CONTAINERS_H

#include <jni.h>

#include "javabridge/conversions/java_session.h"
#include "javabridge/kovjavnat.h"

namespace kovjavnat::conversions {

// The element count of an Array or a list of the given kind; the session is
// refused when the container is not one.
jint container_count(JavaSession& java, EnuKovJavObjetJava kind, jobject container);

// The element at `index`, which the caller has checked.
jobject container_element(JavaSession& java, EnuKovJavObjetJava kind, jobject container, jint index);

// Stores `element` at `index`, which the caller has checked; a list's
// element is replaced, its size unchanged.
void store_container_element(JavaSession& java, EnuKovJavObjetJava kind, jobject container, jint index,
                             jobject element);

// Whether `index` selects an element of the container: the count is read
// first, and a negative index or one at or past the count (full 32-bit) is
// refused with no further Java call.
bool holds_index(JavaSession& java, EnuKovJavObjetJava kind, jobject container, long index);

// The element at `index` once `holds_index` accepts it; null when refused or
// when the element is null.
jobject element_at(JavaSession& java, EnuKovJavObjetJava kind, jobject container, long index);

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
