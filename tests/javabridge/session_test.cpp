// The session every conversion talks to Java through, driven directly in one
// JVM: it keeps the local references it makes in its caller's frame up to the
// number it tracks and goes on in a local frame of its own past that, so the
// caller's frame never holds more than the tracked ones and the one it
// delivers, whatever a conversion makes; when it ends, only the reference it
// delivers is left, and its frame is closed.
#include <jni.h>

#include <ostream>
#include <string>

#include "case_names.h"
#include "javabridge/conversions/java_session.h"
#include "support/conversion_test_support.h"

namespace kov::testing {
namespace {

using kovjavnat::conversions::JavaSession;

constexpr int kTracked = JavaSession::kTracked;

// The classes a session looks up, one new reference each.
constexpr const char* kClasses[] = {
    "java/lang/Object",     "java/lang/String",      "java/lang/Integer",   "java/lang/Long",
    "java/lang/Short",      "java/lang/Boolean",     "java/lang/Double",    "java/lang/Float",
    "java/util/Date",       "java/util/ArrayList",   "java/util/Vector",    "java/util/Stack",
    "java/util/LinkedList", "java/util/BitSet",      "java/nio/IntBuffer",  "java/nio/ByteBuffer",
};
constexpr int kClassCount = sizeof kClasses / sizeof kClasses[0];

struct SessionRow {
    std::string name;
    int made;       // classes looked up, the first `made` of kClasses
    int delivered;  // the one delivered, counted from 0; -1: none
    bool refused;   // the session is refused once they are made
    long left;      // references left in the caller's frame
};

void PrintTo(const SessionRow& row, std::ostream* out) { *out << row.name; }

const SessionRow kSessionRows[] = {
    {"one fewer than it tracks, the last delivered", kTracked - 1, kTracked - 2, false, 1},
    {"as many as it tracks, which opens its frame, the last delivered", kTracked, kTracked - 1, false, 1},
    {"twice as many, the last delivered from its frame", 2 * kTracked, 2 * kTracked - 1, false, 1},
    {"twice as many, a tracked one delivered", 2 * kTracked, 2, false, 1},
    {"twice as many, none delivered", 2 * kTracked, -1, false, 0},
    {"twice as many, then refused", 2 * kTracked, 2 * kTracked - 1, true, 0},
};
static_assert(2 * kTracked <= kClassCount, "a class for each reference made");

class Session : public ConversionRows<SessionRow> {};

TEST_P(Session, HoldsNoMoreThanItTracksInItsCallersFrame) {
    const SessionRow& row = GetParam();
    spy().reset_peak();
    const long references_at_start = spy().references_left();
    jobject delivered = nullptr;
    {
        JavaSession java(env());
        jobject to_deliver = nullptr;
        for (int k = 0; k < row.made; ++k) {
            const jclass found = java.find_class(kClasses[k]);
            ASSERT_NE(nullptr, found) << kClasses[k];
            if (k == row.delivered) to_deliver = found;
        }
        if (row.refused) java.refuse();
        delivered = java.deliver(to_deliver);
    }

    EXPECT_EQ(row.left, spy().references_left() - references_at_start);
    EXPECT_LE(spy().peak_references() - references_at_start, kTracked + 1)
        << "the tracked references and the one delivered";
    const size_t frames = row.made >= kTracked ? 1 : 0;
    EXPECT_EQ(frames, spy().count("PushLocalFrame"));
    EXPECT_EQ(frames, spy().count("PopLocalFrame"));
    if (row.left == 0) {
        EXPECT_EQ(nullptr, delivered);
        return;
    }
    ASSERT_NE(nullptr, delivered);
    const jclass expected = jni()->FindClass(kClasses[row.delivered]);
    EXPECT_TRUE(jni()->IsSameObject(delivered, expected)) << "the class delivered is " << kClasses[row.delivered];
    jni()->DeleteLocalRef(expected);
}

INSTANTIATE_TEST_SUITE_P(References, Session, ::testing::ValuesIn(kSessionRows), NamedAfterRow{});

[[maybe_unused]] const bool machine_registered = (create_java_machine_before_tests(), true);

}  // namespace
}  // namespace kov::testing
