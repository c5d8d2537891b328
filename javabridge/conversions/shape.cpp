// The shape query: whether a Java object, or the element an index path leads
// to, can be indexed like one of the runtime's arrays, and with which bounds,
// element kind and element type. Counts and bounds are full 32-bit values:
// an empty container's upper bound is -1.
#include <jni.h>

#include "javabridge/conversions/containers.h"
#include "javabridge/conversions/java_session.h"
#include "javabridge/conversions/kinds.h"
#include "javabridge/kovjavnat.h"

using namespace kovjavnat::conversions;

namespace {

struct Shape {
    long upper_bound = 0;
    EnuKovJavObjetJava element_kind = EnuKovJavObjetJavaInconnu;
    EnuKovVmTypeDeDonnee element_type = EnuKovVmTypeDeDonneeInconnu;
};

// What one level of the walk down the path found.
struct Level {
    enum Outcome { refused, answered, descend } outcome = refused;
    Shape shape;                                             // when answered
    jobject element = nullptr;                               // when descending
    EnuKovJavObjetJava element_kind = EnuKovJavObjetJavaInconnu;  // when descending
};

// One level: a one-level container answers at depth 0 only; an Array or a
// list answers at depth 0, and otherwise gives the element at the path's
// first index with its kind.
Level answer_level(JavaSession& java, EnuKovJavObjetJava kind, jobject object, const long* path, short depth) {
    Level level;
    if (const OneLevelKind* one_level = one_level_kind(kind)) {
        if (depth != 0) return level;
        const jint count =
            java.call_method<jint>(object, class_of_kind(kind), one_level->count_method, "()I");
        if (!java.ok()) return level;
        level.outcome = Level::answered;
        level.shape = Shape{static_cast<long>(count) - 1, one_level->element_kind, one_level->element_type};
        return level;
    }
    if (!is_path_container(kind) || depth < 0) return level;
    const Container container = open_container(java, kind, object);
    const jint count = container_count(java, container);
    if (!java.ok()) return level;
    if (depth == 0) {
        level.outcome = Level::answered;
        level.shape = Shape{static_cast<long>(count) - 1, EnuKovJavObjetJavaObject, EnuKovVmTypeDeDonneeIndetermine};
        return level;
    }
    const long index = load_element(path, 0);
    if (index < 0 || index >= count) return level;  // no Java call, no exception
    const jobject element = container_element(java, container, static_cast<jint>(index));
    if (!java.ok() || element == nullptr) return level;
    const EnuKovJavObjetJava element_kind = classify(java, element);
    if (element_kind == EnuKovJavObjetJavaInconnu) return level;
    level.outcome = Level::descend;
    level.element = element;
    level.element_kind = element_kind;
    return level;
}

// Walks down the path level by level, each level in a frame of its own that
// keeps only the element it descends into, so that the depth costs no local
// references.
bool find_shape(JavaSession& java, EnuKovJavObjetJava kind, jobject object, const long* path, short depth,
                Shape& shape) {
    jobject current = object;
    for (;;) {
        Level level;
        const jobject element = java.in_own_frame([&] {
            level = answer_level(java, kind, current, path, depth);
            return level.element;
        });
        if (!java.ok() || level.outcome == Level::refused) return false;
        if (level.outcome == Level::answered) {
            shape = level.shape;
            return true;
        }
        if (current != object) java.drop(current);
        current = element;
        kind = level.element_kind;
        ++path;
        --depth;
    }
}

}  // namespace

unsigned short KovJavNatEstUnTableau(void* env, EnuKovJavObjetJava kind, void* object, long* path, short depth,
                                     short* out16, long* lower_bound, long* upper_bound,
                                     EnuKovJavObjetJava* element_kind, EnuKovVmTypeDeDonnee* element_type) {
    if (out16 == nullptr || lower_bound == nullptr || upper_bound == nullptr || element_kind == nullptr ||
        element_type == nullptr) {
        return 0;
    }
    store(lower_bound, 0L);
    store(out16, short{0});
    store(upper_bound, 0L);
    store(element_kind, EnuKovJavObjetJavaInconnu);
    store(element_type, EnuKovVmTypeDeDonneeInconnu);
    if (object == nullptr || (depth >= 1 && path == nullptr)) return 0;  // the path is read from depth 1 on
    if (one_level_kind(kind) == nullptr && !is_path_container(kind)) return 0;

    JavaSession java(env);
    if (!java.ok()) return 0;
    Shape shape;
    if (!find_shape(java, kind, static_cast<jobject>(object), path, depth, shape)) return 0;
    store(upper_bound, shape.upper_bound);
    store(element_kind, shape.element_kind);
    store(element_type, shape.element_type);
    return 1;
}
