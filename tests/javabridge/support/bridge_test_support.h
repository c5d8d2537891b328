// What the Java bridge tests share: where the fixtures are, the bridge started
// on the stand-in machine interface, argument arrays, Java strings as text,
// and a fixture that fails a test during which the JVM printed a warning.
#ifndef KOV_TESTS_JAVABRIDGE_BRIDGE_TEST_SUPPORT_H
#define KOV_TESTS_JAVABRIDGE_BRIDGE_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "javabridge/kovjavnat.h"
#include "jvm_output.h"
#include "standin/machine_interface/machine_interface.h"

namespace kov::testing {

// Set by the build: the compiled fixture classes and a library directory.
constexpr const char* kFixtureClassPath = KOV_FIXTURE_CLASS_PATH;
constexpr const char* kLibraryPath = KOV_LIBRARY_PATH;

// The line the JVM prints when it reads JAVA_TOOL_OPTIONS.
constexpr const char* kCheckJniPickedUp = "Picked up JAVA_TOOL_OPTIONS: -Xcheck:jni";

// Starts the bridge on a fresh stand-in record, as the runtime would.
inline typkovjavnatdescripteur* start_bridge() {
    standin::MachineInterface::reset();
    return KovJavNatDemarrerModule(standin::MachineInterface::record());
}

inline typkovjavnattablemethodesrappel* no_callbacks() {
    static typkovjavnattablemethodesrappel callbacks{nullptr, nullptr, nullptr};
    return &callbacks;
}

// The number of JVMs the process holds, through the bridge.
inline short machines_in_process() {
    void* found[1] = {nullptr};
    short count = -1;
    EXPECT_EQ(1, KovJavNatGetCreateJavaVMs(found, 1, &count));
    return count;
}

// An argument array built value by value.
class Arguments {
public:
    Arguments& z(unsigned char v) {
        put().z = v;
        return *this;
    }
    Arguments& b(signed char v) {
        put().b = v;
        return *this;
    }
    Arguments& c(unsigned short v) {
        put().c = v;
        return *this;
    }
    Arguments& s(short v) {
        put().s = v;
        return *this;
    }
    Arguments& i(long v) {
        put().i = v;
        return *this;
    }
    Arguments& j(long long v) {
        put().j = v;
        return *this;
    }
    Arguments& f(float v) {
        put().f = v;
        return *this;
    }
    Arguments& d(double v) {
        put().d = v;
        return *this;
    }
    Arguments& l(void* v) {
        put().l = v;
        return *this;
    }
    const typkovjavjvalue* data() const { return values_; }

private:
    typkovjavjvalue& put() { return values_[count_++]; }
    typkovjavjvalue values_[10] = {};
    size_t count_ = 0;
};

// A Java string made from ASCII text, and the text of a Java string (each
// UTF-16 unit narrowed; "<null>" for a null reference), through the bridge.
inline void* java_text(void* env, const std::string& text) {
    std::u16string units(text.begin(), text.end());
    return KovJavNatNewString(env, reinterpret_cast<const unsigned short*>(units.data()),
                              static_cast<long>(units.size()));
}

inline std::string text_of(void* env, void* string) {
    if (string == nullptr) return "<null>";
    const long length = KovJavNatGetStringLength(env, string);
    unsigned char is_copy = 0;
    const unsigned short* units = KovJavNatGetStringChars(env, string, &is_copy);
    if (units == nullptr) return "<no characters>";
    std::string text;
    for (long k = 0; k < length; ++k) text += static_cast<char>(units[k]);
    KovJavNatReleaseStringChars(env, string, units);
    return text;
}

// Fails the test during which the JVM printed a warning line.
class NoJniWarnings : public ::testing::Test {
protected:
    void SetUp() override { warnings_before_ = JvmOutput::warnings().size(); }
    void TearDown() override {
        const auto warnings = JvmOutput::warnings();
        for (size_t k = warnings_before_; k < warnings.size(); ++k) ADD_FAILURE() << "JVM: " << warnings[k];
    }

private:
    size_t warnings_before_ = 0;
};

}  // namespace kov::testing

#endif
