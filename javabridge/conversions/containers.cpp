/*
 * Reads and writes the elements of Arrays and lists through a JavaSession. Each call picks, by the
 * container's kind, between the static methods of java.lang.reflect.Array and the list's own size,
 * get and set. open_container comes first: it fixes the class that later calls look their methods
 * up in, and it refuses the session when it finds none, after which every call answers zero.
 * holds_index and element_at add the range check, and container_at_last_level chains them down an
 * index path, one frame per level.
 */
#include "javabridge/conversions/containers.h"

#include "javabridge/conversions/kinds.h"

namespace kovjavnat::conversions {
namespace {

constexpr const char* kReflectArray = "java/lang/reflect/Array";

}  // namespace

Container open_container(JavaSession& java, EnuKovJavObjetJava kind, jobject object) {
    Container container{kind, object, nullptr};
    if (object != nullptr) {
        // For a list, instance_class both finds the class and checks that the object belongs to
        // it; an Array gets no such check here.
        container.klass = kind == EnuKovJavObjetJavaArray ? java.find_class(kReflectArray)
                                                          : java.instance_class(object, list_class(kind));
    }
    if (container.klass == nullptr) java.refuse();  // what follows is skipped and answers zero
    return container;
}

jint container_count(JavaSession& java, const Container& container) {
    if (container.kind != EnuKovJavObjetJavaArray)
        return java.call<jint>(container.object, java.method(container.klass, "size", "()I"));
    return java.call_static<jint>(container.klass,
                                  java.static_method(container.klass, "getLength", "(Ljava/lang/Object;)I"),
                                  {java_object(container.object)});
}

jobject container_element(JavaSession& java, const Container& container, jint index) {
    if (container.kind != EnuKovJavObjetJavaArray) {
        return java.call<jobject>(container.object,
                                  java.method(container.klass, "get", "(I)Ljava/lang/Object;"), {java_int(index)});
    }
    return java.call_static<jobject>(
        container.klass, java.static_method(container.klass, "get", "(Ljava/lang/Object;I)Ljava/lang/Object;"),
        {java_object(container.object), java_int(index)});
}

void store_container_element(JavaSession& java, const Container& container, jint index, jobject element) {
    if (container.kind != EnuKovJavObjetJavaArray) {
        // The element replaced comes back; it is not needed.
        java.drop(java.call<jobject>(container.object,
                                     java.method(container.klass, "set", "(ILjava/lang/Object;)Ljava/lang/Object;"),
                                     {java_int(index), java_object(element)}));
        return;
    }
    java.call_static<void>(container.klass,
                           java.static_method(container.klass, "set", "(Ljava/lang/Object;ILjava/lang/Object;)V"),
                           {java_object(container.object), java_int(index), java_object(element)});
}

bool holds_index(JavaSession& java, const Container& container, long index) {
    const jint count = container_count(java, container);
    // Testing ok() matters because a failed session answers a count of 0. With a count of 3,
    // indexes 0 to 2 pass, while -1 and 3 are refused.
    return java.ok() && index >= 0 && index < count;
}

jobject element_at(JavaSession& java, const Container& container, long index) {
    if (!holds_index(java, container, index)) return nullptr;
    // holds_index bounded the index below a jint count, so the cast keeps its value.
    return container_element(java, container, static_cast<jint>(index));
}

bool has_negative_index(const long* path, short depth) {
    for (short level = 0; level < depth; ++level) {
        if (load_element(path, level) < 0) return true;
    }
    return false;
}

jobject container_at_last_level(JavaSession& java, EnuKovJavObjetJava kind, jobject container, const long* path,
                                short depth) {
    jobject current = container;
    // Runs depth - 1 times. With depth 3 it descends at the indexes of levels 0 and 1 and returns
    // the container that the level-2 index selects from; with depth 1 or less it returns
    // `container` unchanged.
    for (short level = 0; level + 1 < depth; ++level) {
        const jobject element = java.in_own_frame(
            [&] { return element_at(java, open_container(java, kind, current), load_element(path, level)); });
        // On a refusal the session's frame releases what is left.
        if (!java.ok() || element == nullptr) return nullptr;
        // The previous level's element is released, but never the caller's own container.
        if (current != container) java.drop(current);
        current = element;
    }
    return current;
}

}  // namespace kovjavnat::conversions
