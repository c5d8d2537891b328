/*
 * Starts one JVM for the whole test program through the bridge, keeps the fixture classes Shapes
 * and Values as global references, and gives tests JNI helpers that call those classes' static
 * make, describe and show methods. ConversionTest runs each test inside a pushed local frame with
 * a JniSpy watching its JNI calls. Its teardown fails the test when a frame was overfilled or left
 * open, when a reference was wrongly deleted, when elements were left unreleased, or when an
 * exception was left pending. expect_every_java_failure_stops_the_conversion first records a
 * conversion's calls. It then reruns the conversion once for each call that may raise, makes that
 * call fail, and checks the outcome. jni() stays null until the environment added by
 * create_java_machine_before_tests has run its SetUp.
 */
#include "conversion_test_support.h"

#include <map>
#include <set>

namespace kov::testing {
namespace {

// The environment fills in this single shared instance once, and every helper reads it. The class
// references are global, so they outlive the local frames that each test pushes and pops.
struct JavaMachine {
    void* java_vm = nullptr;
    JNIEnv* env = nullptr;
    jclass shapes = nullptr;  // global reference to kov.fixtures.Shapes
    jclass values = nullptr;  // global reference to kov.fixtures.Values
} machine;

// FindClass returns a local reference, which is promoted to a global one and then deleted, so
// nothing is left in the caller's frame. The result is null when the class is not found.
jclass global_class(JNIEnv* env, const char* name) {
    const jclass found = env->FindClass(name);
    if (found == nullptr) return nullptr;
    const auto global = static_cast<jclass>(env->NewGlobalRef(found));
    env->DeleteLocalRef(found);
    return global;
}

class JavaMachineEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        start_bridge();
        void* env = nullptr;
        // A result of 1 is success. The call fills in the JVM and its environment, using the
        // library directory and the compiled fixture classes.
        ASSERT_EQ(1, KovJavNatInitialiser(&machine.java_vm, &env, no_callbacks(), 0, kLibraryPath, kFixtureClassPath));
        // Running with -Xcheck:jni makes the JVM print warnings on JNI misuse, and NoJniWarnings
        // turns those warnings into test failures.
        ASSERT_TRUE(JvmOutput::seen(kCheckJniPickedUp)) << "the JVM must run with -Xcheck:jni";
        machine.env = static_cast<JNIEnv*>(env);
        machine.shapes = global_class(machine.env, "kov/fixtures/Shapes");
        machine.values = global_class(machine.env, "kov/fixtures/Values");
        ASSERT_NE(nullptr, machine.shapes) << "fixture classes missing";
        ASSERT_NE(nullptr, machine.values) << "fixture classes missing";
    }
};

// This reads through GetStringUTFChars, so the text is modified UTF-8 rather than narrowed UTF-16
// units.
std::string text_of(jstring string) {
    if (string == nullptr) return "<null>";
    const char* utf = jni()->GetStringUTFChars(string, nullptr);
    std::string text = utf != nullptr ? utf : "<no characters>";
    if (utf != nullptr) jni()->ReleaseStringUTFChars(string, utf);
    return text;
}

}  // namespace

JNIEnv* jni() { return machine.env; }

void create_java_machine_before_tests() { ::testing::AddGlobalTestEnvironment(new JavaMachineEnvironment); }

// Calls Shapes.make(name) and deletes the argument string straight away. When Java throws, the
// failure is recorded along with the exception text, the exception is cleared, and the result is
// null; otherwise the result is a local reference in the current frame.
jobject fixture(const std::string& name) {
    JNIEnv* env = jni();
    const jmethodID make = env->GetStaticMethodID(machine.shapes, "make", "(Ljava/lang/String;)Ljava/lang/Object;");
    jvalue argument;
    argument.l = env->NewStringUTF(name.c_str());
    const jobject made = env->CallStaticObjectMethodA(machine.shapes, make, &argument);
    env->DeleteLocalRef(argument.l);
    if (env->ExceptionCheck()) {
        ADD_FAILURE() << "no fixture " << name << ": " << pending_exception();
        env->ExceptionClear();
        return nullptr;
    }
    return made;
}

std::string describe(jobject object) {
    JNIEnv* env = jni();
    const jmethodID describe =
        env->GetStaticMethodID(machine.shapes, "describe", "(Ljava/lang/Object;)Ljava/lang/String;");
    jvalue argument;
    argument.l = object;
    const auto text = static_cast<jstring>(env->CallStaticObjectMethodA(machine.shapes, describe, &argument));
    if (env->ExceptionCheck()) {
        ADD_FAILURE() << "Java could not describe the object: " << pending_exception();
        env->ExceptionClear();
        return "<not described>";
    }
    const std::string described = text_of(text);
    env->DeleteLocalRef(text);
    return described;
}

std::string show(jobject object) {
    JNIEnv* env = jni();
    const jmethodID show = env->GetStaticMethodID(machine.values, "show", "(Ljava/lang/Object;)Ljava/lang/String;");
    jvalue argument;
    argument.l = object;
    const auto text = static_cast<jstring>(env->CallStaticObjectMethodA(machine.values, show, &argument));
    if (env->ExceptionCheck()) {
        ADD_FAILURE() << "Java could not show the object: " << pending_exception();
        env->ExceptionClear();
        return "<not shown>";
    }
    const std::string shown = text_of(text);
    env->DeleteLocalRef(text);
    return shown;
}

// untouched_reference is compared by identity, so an output the conversion never wrote reads as
// "untouched" instead of being described.
std::string described_output(jobject out) {
    return out == untouched_reference() ? "untouched" : describe(out);
}

// Returns the toString of the pending throwable, or "" when nothing is pending. The exception is
// cleared first so that FindClass and the call can run, and it is thrown again at the end. If
// toString itself throws, the text is "<undescribable>".
std::string pending_exception() {
    JNIEnv* env = jni();
    const jthrowable raised = env->ExceptionOccurred();
    if (raised == nullptr) return "";
    env->ExceptionClear();
    const jclass throwable = env->FindClass("java/lang/Throwable");
    const jmethodID to_string = env->GetMethodID(throwable, "toString", "()Ljava/lang/String;");
    const auto text = static_cast<jstring>(env->CallObjectMethodA(raised, to_string, nullptr));
    const std::string described = env->ExceptionCheck() ? "<undescribable>" : text_of(text);
    env->ExceptionClear();
    env->DeleteLocalRef(text);
    env->DeleteLocalRef(throwable);
    env->Throw(raised);  // pending again, as found
    env->DeleteLocalRef(raised);
    return described;
}

// Only the function name is compared, which is the text before the first space. The listed
// functions are never made to fail by the failure loop.
bool may_raise(const std::string& call) {
    static const std::set<std::string> kNeverRaise = {
        "ExceptionCheck", "ExceptionOccurred", "PushLocalFrame", "PopLocalFrame",  "DeleteLocalRef",
        "GetObjectClass", "IsInstanceOf",      "IsSameObject",   "GetStringLength", "GetArrayLength",
        "ReleaseCharArrayElements"};
    const std::string function = call.substr(0, call.find(' '));
    return kNeverRaise.count(function) == 0;
}

// Keeps class and method lookups, NewObjectA and every Call...MethodA call. For example,
// "CallStaticObjectMethodA ..." is kept and "GetArrayLength ..." is dropped.
std::vector<std::string> java_calls(const std::vector<std::string>& calls) {
    std::vector<std::string> kept;
    for (const std::string& call : calls) {
        const std::string function = call.substr(0, call.find(' '));
        const bool shows_java = function == "FindClass" || function == "GetMethodID" ||
                                function == "GetStaticMethodID" || function == "NewObjectA" ||
                                (function.rfind("Call", 0) == 0 && function.size() > 7 &&
                                 function.compare(function.size() - 7, 7, "MethodA") == 0);
        if (shows_java) kept.push_back(call);
    }
    return kept;
}

// frame_pushed_ is set only after the push succeeds, so TearDown pops only a frame that was really
// pushed. The spy is made inside that frame.
void ConversionTest::SetUp() {
    NoJniWarnings::SetUp();
    ASSERT_NE(nullptr, jni()) << "no JVM";
    ASSERT_EQ(0, jni()->PushLocalFrame(kTestFrameCapacity));
    frame_pushed_ = true;
    spy_ = std::make_unique<JniSpy>(jni());
}

void ConversionTest::TearDown() {
    for (const std::string& excess : spy_->capacity_exceeded()) ADD_FAILURE() << "local frame overfilled: " << excess;
    for (const std::string& wrong : spy_->wrong_deletes()) ADD_FAILURE() << wrong;
    EXPECT_EQ(0u, spy_->frames_open()) << "a local frame was left open";
    EXPECT_EQ(0, spy_->elements_held()) << "array elements or string characters taken and never released";
    spy_.reset();
    if (frame_pushed_) {
        // A leftover exception is reported first and then cleared, so the next test starts with
        // none pending.
        const std::string left = pending_exception();
        EXPECT_EQ("", left) << "a Java exception was left pending";
        jni()->ExceptionClear();
        jni()->PopLocalFrame(nullptr);
    }
    NoJniWarnings::TearDown();
}

// A conversion returns 0 to report failure.
void ConversionTest::expect_every_java_failure_stops_the_conversion(
    const std::function<unsigned short(void* env)>& conversion, const std::function<void()>& after_failure) {
    spy().forget_calls();
    spy().reset_peak();
    const long references_at_start = spy().references_left();
    // The first run must succeed. Its recorded calls become the list of places where a failure is
    // made.
    conversion(env());
    ASSERT_EQ("", pending_exception()) << "the conversion must succeed without a failure made";
    EXPECT_LE(spy().peak_references() - references_at_start, kMostCallerReferences);
    const std::vector<std::string> calls = spy().calls();

    std::map<std::string, size_t> seen;  // calls of each function so far
    // nth counts earlier calls of the same function, so a failure at the third GetMethodID, for
    // example, becomes raise_after("GetMethodID", 3).
    for (size_t position = 0; position < calls.size(); ++position) {
        const std::string function = calls[position].substr(0, calls[position].find(' '));
        const size_t nth = ++seen[function];
        if (!may_raise(calls[position])) continue;
        SCOPED_TRACE("Java fails at call " + std::to_string(position) + ": " + calls[position]);

        spy().forget_calls();
        spy().raise_after(function, nth);
        const long references_before = spy().references_left();
        spy().reset_peak();
        EXPECT_EQ(0, conversion(env()));
        // An unchanged count of references means the failed conversion released everything it had
        // made.
        EXPECT_EQ(references_before, spy().references_left()) << "a failed conversion delivers nothing";
        EXPECT_LE(spy().peak_references() - references_before, kMostCallerReferences);
        // The conversion must leave the spy's exception pending for its caller rather than
        // clearing or replacing it.
        EXPECT_EQ("java.lang.IllegalStateException: raised by the spy", pending_exception());
        const std::vector<std::string>& failed_calls = spy().calls();
        // After the failing position only cleanup calls may follow. Whole call strings are
        // compared, so these calls must be recorded without arguments.
        for (size_t later = position + 1; later < failed_calls.size(); ++later) {
            const std::string& call = failed_calls[later];
            EXPECT_TRUE(call == "ExceptionCheck" || call == "PopLocalFrame" || call == "DeleteLocalRef" ||
                        call == "ReleaseCharArrayElements")
                << "called after the failure: " << call;
        }
        // The caller checks its own state first. Then the exception is cleared, and
        // raise_after("", 0) disarms the spy before the next position.
        after_failure();
        jni()->ExceptionClear();
        spy().raise_after("", 0);
    }
}

}  // namespace kov::testing
