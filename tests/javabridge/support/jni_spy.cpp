/*
 * Builds the spy's JNI function table and keeps its account. fill_table first sets every
 * pointer-sized word of the table to a trap that names its word and aborts, then puts
 * Forward<slot>::call into each listed slot. Each forwarding call logs its name and text arguments
 * and asks the active spy whether this is the call made to fail. Otherwise it passes the call on
 * to the real environment and hands the result to account, which updates the spy's frames,
 * reference lists and element count. The file-level pointer active links the table's static
 * functions to the one live spy.
 */
#include "jni_spy.h"

#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <type_traits>
#include <utility>

namespace kov::testing {
namespace {

// Set by the constructor and cleared by the destructor; a spy must exist while anything calls
// through the table.
JniSpy* active = nullptr;
// One table for the process, filled again by each constructor; every spy's environment points at
// it.
JNINativeInterface_ spy_functions;

template <typename Argument>
void append_text(std::string& text, const Argument& argument) {
    // Only const char* arguments reach the log, so GetMethodID logs its name and descriptor
    // ("GetMethodID size ()I"), while references, IDs and numbers add nothing.
    if constexpr (std::is_same_v<Argument, const char*>) {
        text += ' ';
        text += argument != nullptr ? argument : "<null>";
    }
}

// Whether two slots of the function table are the same one.
template <auto A, auto B>
constexpr bool same_slot() {
    // Slots of different function types cannot be compared with ==, so they count as different
    // slots without instantiating the comparison.
    if constexpr (std::is_same_v<decltype(A), decltype(B)>) {
        return A == B;
    } else {
        return false;
    }
}

// The forwarding function of one slot of the JNI function table: logs the
// call, then either passes it on to the real environment or, when it is the
// call made to fail, answers the zero of its result with an exception raised.
template <auto Slot>
struct Forward;

// Takes apart the slot's pointer-to-member type, so that call has exactly the slot's signature and
// can be stored into it.
template <typename Result, typename... Parameters, Result (*JNINativeInterface_::*Slot)(JNIEnv*, Parameters...)>
struct Forward<Slot> {
    // Set by fill_table to the slot's name; the log, count and raise_after all compare against it.
    static inline const char* name = "";

    // The JNIEnv* passed in is the spy's own and is ignored; the forwarded call gets the real one.
    static Result call(JNIEnv*, Parameters... arguments) {
        JniSpy& spy = *active;
        std::string text;
        (append_text(text, arguments), ...);
        spy.before(name, std::move(text));
        JNIEnv* real = spy.real();
        if constexpr (std::is_void_v<Result>) {
            // A failed call has already been logged but is neither passed on nor accounted, so a
            // failed lookup makes no reference.
            if (spy.fails(name)) return;
            (real->functions->*Slot)(real, arguments...);
            account(spy, arguments...);
        } else {
            // Result{} is null for references and IDs, and 0 or JNI_FALSE otherwise.
            if (spy.fails(name)) return Result{};
            const Result result = (real->functions->*Slot)(real, arguments...);
            account(spy, result, arguments...);
            return result;
        }
    }

    // The calls that hand out elements of an array or characters of a string
    // until their release.
    static constexpr bool takes_elements() {
        return same_slot<Slot, &JNINativeInterface_::GetByteArrayElements>() ||
               same_slot<Slot, &JNINativeInterface_::GetCharArrayElements>() ||
               same_slot<Slot, &JNINativeInterface_::GetStringChars>() ||
               same_slot<Slot, &JNINativeInterface_::GetPrimitiveArrayCritical>();
    }
    static constexpr bool releases_elements() {
        return same_slot<Slot, &JNINativeInterface_::ReleaseByteArrayElements>() ||
               same_slot<Slot, &JNINativeInterface_::ReleaseCharArrayElements>() ||
               same_slot<Slot, &JNINativeInterface_::ReleaseStringChars>() ||
               same_slot<Slot, &JNINativeInterface_::ReleasePrimitiveArrayCritical>();
    }

    // The local-reference and element account of one call, by JNI's rules.
    template <typename... Values>
    static void account(JniSpy& spy, const Values&... values) {
        // For a call with a result, the result comes first, then the arguments. So for
        // PushLocalFrame index 0 is the status and index 1 the capacity, while for the void
        // DeleteLocalRef index 0 is the reference passed.
        const auto all = std::forward_as_tuple(values...);
        if constexpr (same_slot<Slot, &JNINativeInterface_::PushLocalFrame>()) {
            if (std::get<0>(all) == JNI_OK) spy.frame_pushed(std::get<1>(all));
        } else if constexpr (same_slot<Slot, &JNINativeInterface_::PopLocalFrame>()) {
            // Index 0 is PopLocalFrame's result, the reference handed to the frame below.
            spy.frame_popped(std::get<0>(all));
        } else if constexpr (same_slot<Slot, &JNINativeInterface_::EnsureLocalCapacity>()) {
            if (std::get<0>(all) == JNI_OK) spy.capacity_ensured(std::get<1>(all));
        } else if constexpr (same_slot<Slot, &JNINativeInterface_::DeleteLocalRef>()) {
            // Deleting null is not counted, so it is never reported as a wrong delete.
            if (std::get<0>(all) != nullptr) spy.reference_deleted(std::get<0>(all));
        } else if constexpr (takes_elements()) {
            // A take that answers null handed nothing out, so no release is expected for it.
            if (std::get<0>(all) != nullptr) spy.elements_taken();
        } else if constexpr (releases_elements()) {
            spy.elements_released();
        } else if constexpr (same_slot<Slot, &JNINativeInterface_::NewGlobalRef>()) {
            // a global reference: no local account
        } else if constexpr (std::is_convertible_v<Result, jobject>) {
            // Any remaining call whose result converts to jobject (FindClass, NewObjectA,
            // NewStringUTF, NewLocalRef, GetObjectArrayElement and the like) counts as a new local
            // reference.
            if (std::get<0>(all) != nullptr) spy.reference_made(name, std::get<0>(all));
        }
    }
};

// The JNI functions the spy passes on.
#define KOV_SPY_FORWARDED(X)                                                                                        \
    X(GetVersion) X(FindClass) X(GetSuperclass) X(IsAssignableFrom) X(Throw) X(ThrowNew) X(ExceptionOccurred)       \
    X(ExceptionDescribe) X(ExceptionClear) X(ExceptionCheck) X(PushLocalFrame) X(PopLocalFrame) X(NewGlobalRef)     \
    X(DeleteGlobalRef) X(DeleteLocalRef) X(NewLocalRef) X(EnsureLocalCapacity) X(IsSameObject) X(AllocObject)       \
    X(NewObjectA) X(GetObjectClass) X(IsInstanceOf) X(GetObjectRefType) X(GetMethodID) X(GetStaticMethodID)         \
    X(GetFieldID) X(GetStaticFieldID) X(GetStaticObjectField) X(CallObjectMethodA) X(CallBooleanMethodA)            \
    X(CallByteMethodA) X(CallCharMethodA) X(CallShortMethodA) X(CallIntMethodA) X(CallLongMethodA)                  \
    X(CallFloatMethodA) X(CallDoubleMethodA) X(CallVoidMethodA) X(CallStaticObjectMethodA)                          \
    X(CallStaticBooleanMethodA) X(CallStaticByteMethodA) X(CallStaticCharMethodA) X(CallStaticShortMethodA)        \
    X(CallStaticIntMethodA) X(CallStaticLongMethodA) X(CallStaticFloatMethodA) X(CallStaticDoubleMethodA)          \
    X(CallStaticVoidMethodA) X(NewString) X(GetStringLength) X(GetStringChars) X(ReleaseStringChars)               \
    X(GetStringRegion) X(NewStringUTF) X(GetStringUTFLength) X(GetStringUTFChars) X(ReleaseStringUTFChars)         \
    X(GetStringUTFRegion) X(GetArrayLength) X(NewObjectArray) X(GetObjectArrayElement) X(SetObjectArrayElement)    \
    X(NewBooleanArray) X(NewByteArray) X(NewCharArray) X(NewShortArray) X(NewIntArray) X(NewLongArray)             \
    X(NewFloatArray) X(NewDoubleArray) X(GetByteArrayElements) X(GetCharArrayElements)                             \
    X(ReleaseByteArrayElements) X(ReleaseCharArrayElements) X(GetByteArrayRegion) X(GetCharArrayRegion)            \
    X(SetByteArrayRegion) X(SetCharArrayRegion) X(GetPrimitiveArrayCritical) X(ReleasePrimitiveArrayCritical)      \
    X(GetDirectBufferAddress) X(GetDirectBufferCapacity)

// One instantiation per word, so the message can name the slot by its position in the table.
template <size_t Word>
void trap() {
    std::fprintf(stderr, "JNI spy: the bridge called the JNI function in word %zu, which the spy does not pass on\n",
                 Word);
    std::abort();
}

template <size_t... Word>
void fill_traps(std::index_sequence<Word...>) {
    // Treats the table as an array of pointers; the count derived from sizeof covers every word,
    // reserved ones included.
    void** words = reinterpret_cast<void**>(&spy_functions);
    ((words[Word] = reinterpret_cast<void*>(&trap<Word>)), ...);
}

void fill_table() {
    // Traps go in first, so a slot left out of the forwarded list aborts with its word instead of
    // holding no function.
    fill_traps(std::make_index_sequence<sizeof(JNINativeInterface_) / sizeof(void*)>{});
#define KOV_SPY_FILL(function)                                                                    \
    spy_functions.function = &Forward<&JNINativeInterface_::function>::call;                      \
    Forward<&JNINativeInterface_::function>::name = #function;
    KOV_SPY_FORWARDED(KOV_SPY_FILL)
#undef KOV_SPY_FILL
}

}  // namespace

JniSpy::JniSpy(void* real_env) : real_(static_cast<JNIEnv*>(real_env)) {
    if (active != nullptr) {
        std::fprintf(stderr, "JNI spy: one spy at a time\n");
        std::abort();
    }
    fill_table();
    spy_env_.functions = &spy_functions;
    // The bottom frame stands for the caller's frame, whose capacity is unknown. LONG_MAX keeps it
    // from ever being reported as exceeded, and frames_open subtracts it.
    frames_.push_back(Frame{LONG_MAX, {}});
    active = this;
}

JniSpy::~JniSpy() { active = nullptr; }

void* JniSpy::env() { return &spy_env_; }

size_t JniSpy::count(const std::string& function) const {
    size_t n = 0;
    for (const std::string& call : calls_) {
        // Matches the bare name or the name followed by a space, so count("NewString") does not
        // count "NewStringUTF abc".
        if (call == function || call.rfind(function + " ", 0) == 0) ++n;
    }
    return n;
}

void JniSpy::raise_after(const std::string& function, size_t nth) {
    raise_function_ = function;
    // With nth 2, the first call passes and the second fails; 0 makes nothing fail.
    raise_countdown_ = nth;
}

void JniSpy::before(const char* function, std::string arguments) {
    if (keep_calls_) calls_.push_back(function + arguments);
}

void JniSpy::reference_made(const char* function, jobject reference) {
    Frame& frame = frames_.back();
    frame.references.push_back(reference);
    // Checked after the addition: a fourth reference in a frame pushed with capacity 3 records
    // "made reference 4 of a frame of 3".
    if (frame.live() > frame.capacity) {
        capacity_exceeded_.push_back(std::string(function) + " made reference " + std::to_string(frame.live()) +
                                     " of a frame of " + std::to_string(frame.capacity));
    }
    // The peak is tracked only while the caller's frame is the innermost one.
    if (frames_.size() == 1 && frame.live() > peak_) peak_ = frame.live();
    if (held() > most_held_) most_held_ = held();
}

void JniSpy::reference_deleted(jobject reference) {
    // A reference belongs to the frame it was made in, which need not be the
    // innermost one.
    for (auto frame = frames_.rbegin(); frame != frames_.rend(); ++frame) {
        for (auto made = frame->references.rbegin(); made != frame->references.rend(); ++made) {
            if (*made == reference) {
                // std::next(made).base() turns the reverse iterator into the forward one for the
                // same element. Searching newest first removes the latest copy of a reference that
                // appears twice.
                frame->references.erase(std::next(made).base());
                return;
            }
        }
    }
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<void*>(reference));
    wrong_deletes_.push_back(std::string("DeleteLocalRef ") + address +
                             ": a reference not made through the spy, or already deleted");
}

long JniSpy::held() const {
    long live = 0;
    for (const Frame& frame : frames_) live += frame.live();
    return live;
}

void JniSpy::frame_pushed(jint capacity) { frames_.push_back(Frame{capacity, {}}); }

void JniSpy::frame_popped(jobject result) {
    // The caller's frame is never popped, so frames_.front() stays valid for references_left.
    if (frames_.size() > 1) frames_.pop_back();
    // Added after the pop, so the result counts in the frame that is now innermost.
    if (result != nullptr) reference_made("PopLocalFrame", result);
}

void JniSpy::capacity_ensured(jint capacity) {
    Frame& frame = frames_.back();
    // Only ever raises the capacity, to live plus the room asked for: with 5 live in a frame of
    // 16, ensuring 20 gives 25, while ensuring 8 leaves 16.
    if (frame.live() + capacity > frame.capacity) frame.capacity = frame.live() + capacity;
}

bool JniSpy::fails(const char* function) {
    if (raise_countdown_ == 0 || raise_function_ != function) return false;
    // Counts down only on calls of the chosen function. Reaching zero fails that one call and
    // leaves the countdown at 0, so later calls pass on.
    if (--raise_countdown_ != 0) return false;
    // Raised through the real environment, so the lookup and ThrowNew are neither logged nor
    // counted, and the class reference is deleted there too.
    const jclass illegal_state = real_->FindClass("java/lang/IllegalStateException");
    real_->ThrowNew(illegal_state, "raised by the spy");
    real_->DeleteLocalRef(illegal_state);
    return true;
}

}  // namespace kov::testing
