// A JNI environment to hand the bridge in place of the thread's own: it passes
// every call on to the thread's real environment and keeps a log of the calls,
// so that a test sees whether and how the bridge reached Java, and it can make
// Java fail on cue, the way JNI fails: the n-th call of a JNI function is
// logged but not passed on; the spy raises a Java exception and answers that
// call with the zero of its result. So a lookup made to fail (`FindClass`,
// `GetMethodID`, `GetStaticMethodID`) answers null with the exception raised,
// as JNI does when a class or method is missing; any other call made to fail
// raises, as if the Java code it called had thrown, and returns its default
// value (null, 0, nothing), which the caller can tell only by asking for the
// exception. A JNI function the spy does not pass on is a trap that names its
// slot and aborts.
//
// It also keeps the account of local references that JNI's rules give: each
// call that answers a new local reference adds it to the innermost local
// frame, DeleteLocalRef takes it away from the frame it was made in (an outer
// one too), PushLocalFrame opens a frame of the given capacity and
// PopLocalFrame closes it, its result counting in the frame below. So a test
// sees how many references the bridge left in its caller's frame, the most it
// held there at once, the most it held at once in all frames together, and
// whether any frame ever held more than its capacity. The bridge deletes only
// references it made, through the spy, and never its caller's: a
// DeleteLocalRef of a reference the spy did not see made, or of one already
// deleted, is recorded as a fault.
//
// One spy at a time, on the thread that made it.
#ifndef KOV_TESTS_JAVABRIDGE_JNI_SPY_H
#define KOV_TESTS_JAVABRIDGE_JNI_SPY_H

#include <jni.h>

#include <climits>
#include <cstddef>
#include <string>
#include <vector>

namespace kov::testing {

class JniSpy {
public:
    explicit JniSpy(void* real_env);
    ~JniSpy();
    JniSpy(const JniSpy&) = delete;
    JniSpy& operator=(const JniSpy&) = delete;

    // The environment to hand the bridge.
    void* env();

    // The calls passed on so far, in order: the JNI function's name followed by
    // its text arguments ("FindClass java/util/Vector", "GetMethodID size ()I").
    const std::vector<std::string>& calls() const { return calls_; }
    size_t count(const std::string& function) const;
    void forget_calls() { calls_.clear(); }

    // Whether calls() keeps the calls (on by default; long loops turn it off).
    void keep_calls(bool keep) { keep_calls_ = keep; }

    // Makes the n-th call (from 1) of `function` from now on fail: instead of
    // passing it on, raise a java.lang.IllegalStateException with the message
    // "raised by the spy" and answer the zero of the call's result.
    void raise_after(const std::string& function, size_t nth);

    // Local references made through the spy and still live in the frame that
    // was current when the spy was made.
    long references_left() const { return frames_.front().live(); }
    // The most references that frame held at once since `reset_peak`.
    long peak_references() const { return peak_; }
    // The most references held at once in all frames together since
    // `reset_peak`, counted from the number held then: what one conversion
    // held at its fullest, wherever it kept them.
    long most_held() const { return most_held_ - held_at_reset_; }
    // Called before each conversion a test measures.
    void reset_peak() {
        peak_ = references_left();
        held_at_reset_ = most_held_ = held();
    }
    // Local frames opened through the spy and not closed yet.
    size_t frames_open() const { return frames_.size() - 1; }
    // Array elements, string characters and critical regions taken through
    // the spy and not released yet.
    long elements_held() const { return elements_held_; }
    // Each time a frame held more references than its capacity, what was made.
    const std::vector<std::string>& capacity_exceeded() const { return capacity_exceeded_; }
    // Each DeleteLocalRef of a reference not made through the spy, or already
    // deleted.
    const std::vector<std::string>& wrong_deletes() const { return wrong_deletes_; }

    // Called by the forwarding functions.
    void before(const char* function, std::string arguments);
    // Whether this call of `function` is the one made to fail; if so, the
    // exception is raised and the call is not to be passed on.
    bool fails(const char* function);
    void reference_made(const char* function, jobject reference);
    void reference_deleted(jobject reference);
    void frame_pushed(jint capacity);
    void frame_popped(jobject result);
    void capacity_ensured(jint capacity);
    void elements_taken() { ++elements_held_; }
    void elements_released() { --elements_held_; }
    JNIEnv* real() const { return real_; }

private:
    // Local references live now, in all frames together.
    long held() const;

    struct Frame {
        long capacity;
        std::vector<jobject> references;  // made in this frame and not deleted
        long live() const { return static_cast<long>(references.size()); }
    };

    JNIEnv* real_;
    JNIEnv spy_env_;
    bool keep_calls_ = true;
    std::vector<std::string> calls_;
    std::string raise_function_;
    size_t raise_countdown_ = 0;
    std::vector<Frame> frames_;  // the caller's frame first, its capacity unknown
    std::vector<std::string> capacity_exceeded_;
    std::vector<std::string> wrong_deletes_;
    long elements_held_ = 0;
    long peak_ = 0;
    long most_held_ = 0;
    long held_at_reset_ = 0;
};

}  // namespace kov::testing

#endif
