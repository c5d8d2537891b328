#include "javabridge/conversions/containers.h"

#include "javabridge/conversions/kinds.h"

namespace kovjavnat::conversions {
namespace {

constexpr const char* kReflectArray = "java/lang/reflect/Array";

}  // namespace

jint container_count(JavaSession& java, EnuKovJavObjetJava kind, jobject container) {
    if (kind != EnuKovJavObjetJavaArray) return java.call_method<jint>(container, list_class(kind), "size", "()I");
    if (!is_java_array(java, container)) {
        java.refuse();
        return 0;
    }
    return java.call_static_method<jint>(kReflectArray, "getLength", "(Ljava/lang/Object;)I", {java_object(container)});
}

jobject container_element(JavaSession& java, EnuKovJavObjetJava kind, jobject container, jint index) {
    if (kind != EnuKovJavObjetJavaArray) {
        return java.call_method<jobject>(container, list_class(kind), "get", "(I)Ljava/lang/Object;",
                                         {java_int(index)});
    }
    return java.call_static_method<jobject>(kReflectArray, "get", "(Ljava/lang/Object;I)Ljava/lang/Object;",
                                            {java_object(container), java_int(index)});
}

void store_container_element(JavaSession& java, EnuKovJavObjetJava kind, jobject container, jint index,
                             jobject element) {
    if (kind != EnuKovJavObjetJavaArray) {
        // The element replaced comes back; it is not needed.
        java.drop(java.call_method<jobject>(container, list_class(kind), "set",
                                            "(ILjava/lang/Object;)Ljava/lang/Object;",
                                            {java_int(index), java_object(element)}));
        return;
    }
    java.call_static_method<void>(kReflectArray, "set", "(Ljava/lang/Object;ILjava/lang/Object;)V",
                                  {java_object(container), java_int(index), java_object(element)});
}

bool holds_index(JavaSession& java, EnuKovJavObjetJava kind, jobject container, long index) {
    const jint count = container_count(java, kind, container);
    return java.ok() && index >= 0 && index < count;
}

jobject element_at(JavaSession& java, EnuKovJavObjetJava kind, jobject container, long index) {
    if (!holds_index(java, kind, container, index)) return nullptr;
    return container_element(java, kind, container, static_cast<jint>(index));
}

bool has_negative_index(const long* path, short depth) {
    for (short level = 0; level < depth; ++level) {
        if (path[level] < 0) return true;
    }
    return false;
}

jobject container_at_last_level(JavaSession& java, EnuKovJavObjetJava kind, jobject container, const long* path,
                                short depth) {
    jobject current = container;
    for (short level = 0; level + 1 < depth; ++level) {
        const jobject element = java.in_own_frame([&] { return element_at(java, kind, current, path[level]); });
        if (current != container) java.drop(current);
        if (!java.ok() || element == nullptr) return nullptr;
        current = element;
    }
    return current;
}

}  // namespace kovjavnat::conversions
