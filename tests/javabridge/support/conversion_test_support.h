// What the conversion tests share: the process's one JVM (made through the
// bridge before the first test, under -Xcheck:jni), Java objects made by the
// fixture class kov.fixtures.Shapes by name and described by it, and the base
// of every conversion test: a local frame of its own, a JNI spy to hand the
// bridge, no exception left pending and no JVM warning.
#ifndef KOV_TESTS_JAVABRIDGE_CONVERSION_TEST_SUPPORT_H
#define KOV_TESTS_JAVABRIDGE_CONVERSION_TEST_SUPPORT_H

#include <jni.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/bridge_test_support.h"
#include "support/jni_spy.h"

namespace kov::testing {

// The thread's environment of the process's JVM.
JNIEnv* jni();

// Registers the creation of the process's JVM before the tests run.
void create_java_machine_before_tests();

// A Java object made by Shapes.make(name), as a local reference of the
// current frame; fails the test when Java refuses.
jobject fixture(const std::string& name);

// Shapes.describe(object): the object's kind and state in Java's words.
std::string describe(jobject object);

// Values.show(object): the object's value in Java's words, element by
// element ("IntBuffer [1, 2]", "ArrayList [Integer 7, null]").
std::string show(jobject object);

// Java's words for an output reference, or "untouched" when it still holds
// untouched_reference().
std::string described_output(jobject out);

// The class name and message of the pending exception ("" when none),
// leaving it pending.
std::string pending_exception();

// The pending exception as a row that expects `expected` compares it: its
// start, as long as `expected`, or all of it when no exception is expected.
inline std::string as_expected(const std::string& pending, const std::string& expected) {
    return expected.empty() ? pending : pending.substr(0, expected.size());
}

// The calls that show which Java classes, methods and descriptors a
// conversion used, in order: class and method lookups, calls and
// constructions.
std::vector<std::string> java_calls(const std::vector<std::string>& calls);

// A reference value that no JVM hands out: an output the bridge must leave
// alone keeps it.
inline jobject untouched_reference() { return reinterpret_cast<jobject>(0x5A5A5A5A); }

// The JNI functions that can raise a Java exception, the points where a test
// makes Java fail.
bool may_raise(const std::string& call);

class ConversionTest : public NoJniWarnings {
protected:
    // Room for what a test makes; a leak of the bridge's shows as a JVM
    // warning once a frame holds more.
    static constexpr jint kTestFrameCapacity = 64;
    // A conversion keeps at most 8 references in its caller's frame (more go
    // into a frame of its own), then hands over the one it delivers; JNI
    // promises a native method 16.
    static constexpr long kMostCallerReferences = 9;

    void SetUp() override;
    void TearDown() override;

    // The environment to hand the bridge: the spy's.
    void* env() { return spy_->env(); }
    JniSpy& spy() { return *spy_; }

    // Runs `conversion` once to see its Java calls, then once for each call
    // that can raise, with that call made to fail as JNI fails (a lookup
    // answers null, any other call its zero, with the exception raised): each
    // run must give 0, leave the spy's exception pending, call nothing more
    // than the exception check and the releases of frames and array elements,
    // leave no local reference behind, and pass `after_failure`. The
    // exception is cleared between runs. No run may hold more than
    // kMostCallerReferences references of its caller's frame at once.
    //
    // After every test, no local frame the bridge opened may have held more
    // references than its capacity, nor be left open, every array's elements
    // or string's characters taken must have been released, and no reference
    // may have been deleted that the spy did not see made, or twice.
    void expect_every_java_failure_stops_the_conversion(const std::function<unsigned short(void* env)>& conversion,
                                                        const std::function<void()>& after_failure = [] {});

private:
    std::unique_ptr<JniSpy> spy_;
    bool frame_pushed_ = false;
};

template <typename Row>
class ConversionRows : public ConversionTest, public ::testing::WithParamInterface<Row> {};

}  // namespace kov::testing

#endif
