// The one thin typed layer between the bridge's untyped words and JNI: every
// handle the runtime passes as `void*` gets its JNI type back here, and every
// environment operation reaches JNI through `forward`, which refuses a null
// environment with the zero of the result and no Java call.
#ifndef KOV_JAVABRIDGE_JNI_LAYER_H
#define KOV_JAVABRIDGE_JNI_LAYER_H

#include <jni.h>

#include <type_traits>

#include "javabridge/kovjavnat.h"

namespace kovjavnat::jni {

static_assert(sizeof(jvalue) == sizeof(typkovjavjvalue) && alignof(jvalue) == alignof(typkovjavjvalue),
              "the runtime's argument array is handed to JNI unchanged");
static_assert(sizeof(jboolean) == 1 && sizeof(jbyte) == 1 && sizeof(jchar) == 2 && sizeof(jshort) == 2 &&
                  sizeof(jint) == 4 && sizeof(jlong) == 8,
              "JNI's primitive widths");

inline JNIEnv* environment(void* env) { return static_cast<JNIEnv*>(env); }
inline JavaVM* machine(void* java_vm) { return static_cast<JavaVM*>(java_vm); }
inline jobject object(void* p) { return static_cast<jobject>(p); }
inline jclass klass(void* p) { return static_cast<jclass>(p); }
inline jthrowable throwable(void* p) { return static_cast<jthrowable>(p); }
inline jstring string(void* p) { return static_cast<jstring>(p); }
inline jarray array(void* p) { return static_cast<jarray>(p); }
inline jbyteArray byte_array(void* p) { return static_cast<jbyteArray>(p); }
inline jcharArray char_array(void* p) { return static_cast<jcharArray>(p); }
inline jobjectArray object_array(void* p) { return static_cast<jobjectArray>(p); }
inline jfieldID field(void* p) { return static_cast<jfieldID>(p); }
inline jmethodID method(void* p) { return static_cast<jmethodID>(p); }
inline const jvalue* arguments(const typkovjavjvalue* a) { return reinterpret_cast<const jvalue*>(a); }

// Runs `call` on the environment, or returns the zero of its result when the
// environment is null.
template <typename Call>
auto forward(void* env, Call call) -> decltype(call(static_cast<JNIEnv*>(nullptr))) {
    using Result = decltype(call(static_cast<JNIEnv*>(nullptr)));
    if (env == nullptr) {
        if constexpr (std::is_void_v<Result>) {
            return;
        } else {
            return Result{};
        }
    }
    return call(environment(env));
}

// The copy-flag rule: the caller's flag is cleared first, JNI writes
// a local of its own, and the local is copied to the caller's flag after the
// call. A null flag is refused (null result, no Java call).
template <typename Get>
auto with_copy_flag(void* env, unsigned char* is_copy, Get get) -> decltype(get(nullptr, nullptr)) {
    if (env == nullptr || is_copy == nullptr) return nullptr;
    *is_copy = 0;
    jboolean local = JNI_FALSE;
    auto result = get(environment(env), &local);
    *is_copy = local;
    return result;
}

}  // namespace kovjavnat::jni

#endif
