// The thin layer every conversion talks to Java through. A conversion opens
// one `JavaSession` on the caller's environment; the session refuses a null
// environment or a Java exception already pending. The classes, method
// results and intermediate objects a conversion makes are all released when
// it ends and only the object it delivers survives, as a reference of the
// caller's frame: the session keeps the local references it makes and deletes
// them when it closes, which costs less than a local frame of its own for the
// few references a conversion makes; a conversion that makes more than
// `kTracked` goes on in a local frame opened at that point, and a loop runs
// each step in a frame of its own (`in_own_frame`). So a conversion never
// holds more than `kTracked` references of its caller's frame at once.
//
// Every call that reaches Java goes through here and is checked as JNI's
// contract asks. JNI promises only that a lookup (`FindClass`, `GetMethodID`,
// `GetStaticMethodID`) or a new string or array that answers something has
// raised nothing; a null answer usually comes with an exception, but need not
// (`GetCharArrayElements` answers null without one when the C heap is
// exhausted), so any null answer fails the session and the answer is the
// whole check. A call that can raise while returning normally (a method, a
// constructor, a region copy, a primitive array made through `run`) is
// followed by `ExceptionCheck`; the few that JNI says raise nothing are
// followed by nothing. The first failure (a pending exception, a null answer,
// an object of the wrong class) fails the session, and from then on every
// call is skipped and answers zero, so that a conversion reads as its steps
// and tests `ok()` where it needs a value. An exception raised is left
// pending for the caller.
//
// Classes are looked up by JNI name at each call, nothing is cached; methods
// with the exact descriptors the conversions give; calls go through the
// argument-array functions. An instance method of a given class is called only
// on an object that `IsInstanceOf` says belongs to it (never on null).
#ifndef KOV_JAVABRIDGE_CONVERSIONS_JAVA_SESSION_H
#define KOV_JAVABRIDGE_CONVERSIONS_JAVA_SESSION_H

#include <jni.h>

#include <initializer_list>
#include <type_traits>

namespace kovjavnat::conversions {

// The argument array of one call.
using Arguments = std::initializer_list<jvalue>;

inline jvalue java_int(jint value) {
    jvalue argument{};
    argument.i = value;
    return argument;
}

inline jvalue java_double(jdouble value) {
    jvalue argument{};
    argument.d = value;
    return argument;
}

inline jvalue java_object(jobject value) {
    jvalue argument{};
    argument.l = value;
    return argument;
}

// Whether the environment can take a conversion: not null, and no Java
// exception pending (a JNI call with one pending is not allowed).
inline bool usable(JNIEnv* env) { return env != nullptr && !env->ExceptionCheck(); }

// JNI's argument-array call functions by result type, on an object and on a
// class.
template <typename Result>
struct JniCall;

#define KOV_JNI_CALL(Result, Name)                                       \
    template <>                                                          \
    struct JniCall<Result> {                                             \
        static constexpr auto on_object = &JNIEnv::Call##Name##MethodA;       \
        static constexpr auto on_class = &JNIEnv::CallStatic##Name##MethodA;  \
    };
KOV_JNI_CALL(jobject, Object)
KOV_JNI_CALL(jboolean, Boolean)
KOV_JNI_CALL(jbyte, Byte)
KOV_JNI_CALL(jchar, Char)
KOV_JNI_CALL(jshort, Short)
KOV_JNI_CALL(jint, Int)
KOV_JNI_CALL(jlong, Long)
KOV_JNI_CALL(jfloat, Float)
KOV_JNI_CALL(jdouble, Double)
KOV_JNI_CALL(void, Void)
#undef KOV_JNI_CALL

class JavaSession {
public:
    // Room for the local references of one step; a step that makes more runs
    // in a frame of its own (`in_own_frame`).
    static constexpr jint kFrameCapacity = 64;
    // The local references a session keeps in its caller's frame before it
    // opens a frame of its own.
    static constexpr int kTracked = 8;

    explicit JavaSession(void* env) : env_(static_cast<JNIEnv*>(env)), open_(usable(env_)) {}
    ~JavaSession() { close(nullptr); }
    JavaSession(const JavaSession&) = delete;
    JavaSession& operator=(const JavaSession&) = delete;

    // True while the session is open and nothing has failed.
    bool ok() const { return open_ && !failed_; }

    // Fails the session without a Java exception (an argument or object that
    // the conversion refuses).
    void refuse() { failed_ = true; }

    // Ends the session, keeping `result` as a reference of the caller's frame;
    // null when the session failed.
    jobject deliver(jobject result) { return close(failed_ ? nullptr : result); }

    // Runs `step` (returning a jobject) in a local frame of its own and keeps
    // only the object it returns, so that a loop leaves nothing behind.
    template <typename Step>
    jobject in_own_frame(Step step) {
        return in_own_frame(kFrameCapacity, step);
    }

    // The same with room for `capacity` references, for a step that keeps
    // many (one per level of a path).
    template <typename Step>
    jobject in_own_frame(jint capacity, Step step) {
        if (!ok()) return nullptr;
        if (env_->PushLocalFrame(capacity) != JNI_OK) {
            failed_ = true;  // OutOfMemoryError pending
            return nullptr;
        }
        ++frames_;
        const jobject kept = step();
        --frames_;
        return keep(env_->PopLocalFrame(ok() ? kept : nullptr));
    }

    // Releases a local reference this session made, before it closes.
    void drop(jobject reference) {
        if (!open_ || reference == nullptr) return;
        for (int k = tracked_ - 1; k >= 0; --k) {
            if (made_[k] == reference) {
                made_[k] = made_[--tracked_];
                break;
            }
        }
        env_->DeleteLocalRef(reference);
    }

    // Lookups. A found class or method means nothing was raised, so it needs
    // no exception check; a null answer (the class or method is missing, or
    // memory ran out) fails the session, leaving pending whatever exception
    // JNI raised.
    jclass find_class(const char* name) {
        return found(unchecked([&] { return env_->FindClass(name); }));
    }
    jmethodID method(jclass klass, const char* name, const char* descriptor) {
        return found(unchecked([&] { return env_->GetMethodID(klass, name, descriptor); }));
    }
    jmethodID static_method(jclass klass, const char* name, const char* descriptor) {
        return found(unchecked([&] { return env_->GetStaticMethodID(klass, name, descriptor); }));
    }

    jclass class_of(jobject object) {
        return found(unchecked([&] { return env_->GetObjectClass(object); }));
    }

    // Whether `object` belongs to the class named `class_name`: false for
    // null, with no Java call.
    bool is_instance(jobject object, const char* class_name) {
        const jclass klass = instance_class(object, class_name);
        drop(klass);
        return klass != nullptr;
    }

    bool is_same(jobject a, jobject b) {
        return unchecked([&] { return env_->IsSameObject(a, b); }) == JNI_TRUE;
    }

    // The class named `class_name` when `object` belongs to it; otherwise
    // null, with no Java call for a null object.
    jclass instance_class(jobject object, const char* class_name) {
        if (object == nullptr || !ok()) return nullptr;
        const jclass klass = find_class(class_name);
        if (klass == nullptr) return nullptr;
        if (unchecked([&] { return env_->IsInstanceOf(object, klass); }) == JNI_TRUE) return klass;
        drop(klass);  // released at once, so that a row of tests holds no more than one class
        return nullptr;
    }

    // A new object through the constructor of the given descriptor.
    jobject construct(const char* class_name, const char* descriptor, Arguments arguments = {}) {
        const jclass klass = find_class(class_name);
        const jmethodID constructor = method(klass, "<init>", descriptor);
        return checked([&] { return env_->NewObjectA(klass, constructor, arguments.begin()); });
    }

    // An instance method of the class named `class_name`, called on `object`
    // once it is known to belong to that class; the session is refused when it
    // does not.
    template <typename Result>
    Result call_method(jobject object, const char* class_name, const char* name, const char* descriptor,
                       Arguments arguments = {}) {
        const jclass klass = instance_class(object, class_name);
        if (klass == nullptr) refuse();  // what follows is skipped and answers zero
        return call<Result>(object, method(klass, name, descriptor), arguments);
    }

    // A static method of the class named `class_name`.
    template <typename Result>
    Result call_static_method(const char* class_name, const char* name, const char* descriptor,
                              Arguments arguments = {}) {
        const jclass klass = find_class(class_name);
        return call_static<Result>(klass, static_method(klass, name, descriptor), arguments);
    }

    template <typename Result>
    Result call(jobject object, jmethodID method, Arguments arguments = {}) {
        return checked([&] { return (env_->*JniCall<Result>::on_object)(object, method, arguments.begin()); });
    }

    template <typename Result>
    Result call_static(jclass klass, jmethodID method, Arguments arguments = {}) {
        return checked([&] { return (env_->*JniCall<Result>::on_class)(klass, method, arguments.begin()); });
    }

    // Strings and arrays. JNI's constructors of strings and arrays, like the
    // lookups, raised nothing when they answer something, and a null answer
    // fails the session; the region copies raise while returning normally.
    jstring new_string(const jchar* units, jsize count) {
        return found(unchecked([&] { return env_->NewString(units, count); }));
    }
    jsize string_length(jstring string) {
        return unchecked([&] { return env_->GetStringLength(string); });
    }
    void string_region(jstring string, jsize start, jsize count, jchar* units) {
        checked([&] { env_->GetStringRegion(string, start, count, units); });
    }
    jstring new_string_utf(const char* text) {
        return found(unchecked([&] { return env_->NewStringUTF(text); }));
    }
    jobjectArray new_object_array(jsize length, jclass element_class) {
        return found(unchecked([&] { return env_->NewObjectArray(length, element_class, nullptr); }));
    }
    jsize array_length(jarray array) {
        return unchecked([&] { return env_->GetArrayLength(array); });
    }
    void byte_region(jbyteArray array, jsize start, jsize count, void* into) {
        checked([&] { env_->GetByteArrayRegion(array, start, count, static_cast<jbyte*>(into)); });
    }
    // A new Java byte array holding `count` bytes from `from`.
    jbyteArray new_byte_array(jsize count, const void* from) {
        const jbyteArray array = found(unchecked([&] { return env_->NewByteArray(count); }));
        if (count > 0) checked([&] { env_->SetByteArrayRegion(array, 0, count, static_cast<const jbyte*>(from)); });
        return ok() ? array : nullptr;
    }
    // A new Java char array holding `count` UTF-16 units from `from`.
    jcharArray new_char_array(jsize count, const jchar* from) {
        const jcharArray array = found(unchecked([&] { return env_->NewCharArray(count); }));
        if (count > 0) checked([&] { env_->SetCharArrayRegion(array, 0, count, from); });
        return ok() ? array : nullptr;
    }
    // Runs `use` on the units of a char array, then releases them unchanged,
    // also when Java failed in between (JNI allows the release with an
    // exception pending).
    template <typename Use>
    void with_char_elements(jcharArray array, Use use) {
        if (!ok()) return;
        // Null when there is no memory for a copy: JNI may answer so without
        // raising anything when the C heap is exhausted, so the null itself
        // fails the session.
        jchar* const units = env_->GetCharArrayElements(array, nullptr);
        if (units == nullptr) {
            failed_ = true;
            return;
        }
        use(static_cast<const jchar*>(units));
        env_->ReleaseCharArrayElements(array, units, JNI_ABORT);
    }
    // A Java call of the caller's choosing on the raw environment (for JNI's
    // own array constructors), under the same check.
    template <typename Call>
    auto run(Call call) {
        return checked([&] { return call(env_); });
    }

private:
    // Runs one JNI call unless the session has already failed, then stops the
    // session at a pending exception.
    template <typename Call>
    auto checked(Call call) -> decltype(call()) {
        using Result = decltype(call());
        if (!ok()) {
            if constexpr (std::is_void_v<Result>) {
                return;
            } else {
                return Result{};
            }
        }
        if constexpr (std::is_void_v<Result>) {
            call();
            if (env_->ExceptionCheck()) failed_ = true;
        } else {
            const Result result = call();
            const bool raised = env_->ExceptionCheck();
            keep(result);
            if (raised) {
                failed_ = true;
                return Result{};
            }
            return result;
        }
    }

    // Runs one JNI call that raises no Java exception (a class of an object, an
    // instance test, an identity test, a length), or one whose answer is
    // checked instead (a lookup, a new string or array: `found`), unless the
    // session has already failed; no exception check follows.
    template <typename Call>
    auto unchecked(Call call) -> decltype(call()) {
        if (!ok()) return decltype(call()){};
        return keep(call());
    }

    // Keeps a local reference the session made, to delete it when the
    // session closes; the kTracked-th opens a frame that holds the rest.
    // References made inside a frame are the frame's. Other results pass.
    template <typename Value>
    Value keep(Value value) {
        if constexpr (std::is_convertible_v<Value, jobject>) {
            // Past kTracked with no frame (JNI refused one: the session has
            // failed) the reference stays in the caller's frame, which JNI
            // releases when the native call returns.
            if (value == nullptr || frames_ > 0 || overflow_frame_ || tracked_ == kTracked) return value;
            made_[tracked_++] = value;
            if (tracked_ == kTracked) {
                overflow_frame_ = env_->PushLocalFrame(kFrameCapacity) == JNI_OK;
                if (!overflow_frame_) failed_ = true;  // OutOfMemoryError pending
            }
        }
        return value;
    }

    // Ends the session: the frame opened for the rest is closed keeping
    // `result` (as a new reference of the caller's frame), then every
    // reference kept but `result` is deleted (JNI allows both with an
    // exception pending).
    jobject close(jobject result) {
        if (!open_) return nullptr;
        open_ = false;
        if (overflow_frame_) result = env_->PopLocalFrame(result);
        for (int k = 0; k < tracked_; ++k) {
            if (made_[k] != result) env_->DeleteLocalRef(made_[k]);
        }
        tracked_ = 0;
        return result;
    }

    // The answer of a call that raised nothing when it answers something (a
    // lookup, a new string or array): null fails the session, whether or not
    // JNI raised an exception with it.
    template <typename Handle>
    Handle found(Handle handle) {
        if (handle == nullptr) failed_ = true;
        return handle;
    }

    JNIEnv* env_;
    bool open_ = false;
    bool failed_ = false;
    int frames_ = 0;  // frames of `in_own_frame` open
    bool overflow_frame_ = false;
    int tracked_ = 0;
    jobject made_[kTracked] = {};
};

}  // namespace kovjavnat::conversions

#endif
