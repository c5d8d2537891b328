// The JNI environment operations against the fixture classes, one
// row per behaviour, all in one JVM. Values sit at the limits of the widths
// the Part gives: (byte)-1, (char)0xFFFF, 2^40, 70000.25f.
#include <jni.h>

#include <cctype>
#include <climits>
#include <cstring>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "support/bridge_test_support.h"

namespace kov::testing {
namespace {

// 2^40 is 1099511627776, the number the long rows expect in Java's text. Its low 32 bits are all
// zero, so a value cut to 32 bits anywhere on the way would read back as 0 and not as this number.
constexpr long long kTwoTo40 = 1LL << 40;

// The process's JVM and the classes the rows use (global references).
struct Java {
    // Filled in by KovJavNatInitialiser in JavaMachine::SetUp and not read again by the rows.
    void* java_vm = nullptr;
    // Passed as the first argument of every bridge call. It is cast to JNIEnv* where the rows and
    // fixture push and pop local frames directly. It stays null if the initialiser never filled
    // it, which EnvironmentOperation::SetUp checks.
    void* env = nullptr;
    // Each class field below holds a global reference made by global_class before any row runs, so
    // it survives the local frame each row pops.
    void* sample = nullptr;         // kov.fixtures.Sample: values at the limits
    void* blank = nullptr;          // kov.fixtures.Blank: zeros, described by Java
    void* string = nullptr;         // java.lang.String
    void* illegal_state = nullptr;  // java.lang.IllegalStateException
} java;

// Per JNI, ExceptionDescribe prints the pending exception and also clears it. A failure here is
// reported once and does not spread into the later steps of the same row.
void expect_no_exception() {
    if (KovJavNatExceptionOccurred(java.env) != nullptr) {
        KovJavNatExceptionDescribe(java.env);
        ADD_FAILURE() << "a Java exception is pending";
    }
}

// One bridge operation on the process's environment, followed by the check
// for a pending exception that -Xcheck:jni asks for.
template <typename Result, typename... Params, typename... Args>
Result op(Result (*operation)(void*, Params...), Args... args) {
    // The two branches let op wrap setters and void calls (no result to hold) as well as getters.
    // In both, the pending-exception check runs after the operation and before anything else
    // touches the environment.
    if constexpr (std::is_void_v<Result>) {
        operation(java.env, args...);
        expect_no_exception();
    } else {
        Result result = operation(java.env, args...);
        expect_no_exception();
        return result;
    }
}

// FindClass gives a reference in the current local frame. Turning it into a global reference lets
// the class outlive the frame that EnvironmentOperation pops after every row.
void* global_class(const char* name) { return op(KovJavNatNewGlobalRef, op(KovJavNatFindClass, name)); }

void* field(void* klass, const char* name, const char* signature) {
    // A missing field is reported by its name and the row goes on with a null ID. The bridge call
    // that uses that ID then fails on its own, with no hard stop before it.
    void* id = op(KovJavNatGetFieldID, klass, name, signature);
    EXPECT_NE(nullptr, id) << name;
    return id;
}

void* static_field(void* klass, const char* name, const char* signature) {
    void* id = op(KovJavNatGetStaticFieldID, klass, name, signature);
    EXPECT_NE(nullptr, id) << name;
    return id;
}

void* method(void* klass, const char* name, const char* signature) {
    void* id = op(KovJavNatGetMethodID, klass, name, signature);
    EXPECT_NE(nullptr, id) << name;
    return id;
}

void* static_method(void* klass, const char* name, const char* signature) {
    void* id = op(KovJavNatGetStaticMethodID, klass, name, signature);
    EXPECT_NE(nullptr, id) << name;
    return id;
}

void* text(const std::string& ascii) {
    // java_text is a support helper and does not go through op, so the exception check is repeated
    // here by hand.
    void* string = java_text(java.env, ascii);
    expect_no_exception();
    return string;
}

std::string text_of(void* string) { return kov::testing::text_of(java.env, string); }

// The null argument array goes with the no-argument constructor signature "()V", so no arguments
// are read. This runs Sample's or Blank's constructor, unlike AllocObject in the third row.
void* new_object(void* klass) { return op(KovJavNatNewObject, klass, method(klass, "<init>", "()V"), nullptr); }

// What Java says of a field of a Blank, or of one of Blank's static fields.
std::string described(void* blank, const char* name) {
    // The method ID is looked up again on every call and not cached. Each lookup goes through op,
    // so a failure is tied to the row that asked for it.
    void* describe = method(java.blank, "describe", "(Ljava/lang/String;)Ljava/lang/String;");
    // The field name goes to Java as a new String. The row then compares Java's own text of the
    // field, such as "-1" or "70000.25", not a value read back through the bridge.
    return text_of(op(KovJavNatCallObjectMethod, blank, describe, Arguments().l(text(name)).data()));
}

std::string described_static(const char* name) {
    void* describe = static_method(java.blank, "describeStatic", "(Ljava/lang/String;)Ljava/lang/String;");
    return text_of(op(KovJavNatCallStaticObjectMethod, java.blank, describe, Arguments().l(text(name)).data()));
}

// A row pairs the text that names its test with a check that runs inside the local frame
// EnvironmentOperation pushes for it.
struct Row {
    const char* behaviour;
    void (*check)();
};

// Lets googletest print a row as its behaviour text in failure messages, in place of the raw bytes
// of the struct.
void PrintTo(const Row& row, std::ostream* out) { *out << row.behaviour; }

const std::vector<Row> kRows = {
    // Classes, objects, references.
    {"FindClass GetObjectClass and IsSameObject agree on a class and tell classes apart",
     [] {
         // found is a local reference and java.sample a global one. IsSameObject must still call
         // them the same class, so the comparison is by object and not by reference value.
         void* found = op(KovJavNatFindClass, "kov/fixtures/Sample");
         void* sample = new_object(java.sample);
         // The expected values are 1u and 0u, not any nonzero value, so a jboolean result other
         // than exactly 1 or 0 fails the row.
         EXPECT_EQ(1u, op(KovJavNatIsSameObject, found, java.sample));
         EXPECT_EQ(1u, op(KovJavNatIsSameObject, op(KovJavNatGetObjectClass, sample), found));
         EXPECT_EQ(0u, op(KovJavNatIsSameObject, found, java.blank));
     }},
    {"NewObject runs the constructor with its arguments and IsInstanceOf gives exactly 1 or 0",
     [] {
         // The (int, long, String) constructor is chosen so that one call carries a 32-bit value,
         // the 2^40 long and a reference at once. The three field reads that follow check each one
         // separately.
         void* constructor = method(java.sample, "<init>", "(IJLjava/lang/String;)V");
         void* made =
             op(KovJavNatNewObject, java.sample, constructor, Arguments().i(7).j(kTwoTo40).l(text("made")).data());
         EXPECT_EQ(7, op(KovJavNatGetIntField, made, field(java.sample, "i", "I")));
         EXPECT_EQ(kTwoTo40, op(KovJavNatGetLongField, made, field(java.sample, "j", "J")));
         EXPECT_EQ("made", text_of(op(KovJavNatGetObjectField, made, field(java.sample, "l", "Ljava/lang/Object;"))));
         EXPECT_EQ(1u, op(KovJavNatIsInstanceOf, made, java.sample));
         EXPECT_EQ(0u, op(KovJavNatIsInstanceOf, made, java.blank));
     }},
    {"AllocObject makes an instance without running its constructor",
     [] {
         // Sample's no-argument constructor leaves b at -1 (see the byte row), so reading 0 here,
         // with a null l, shows that no constructor ran.
         void* bare = op(KovJavNatAllocObject, java.sample);
         EXPECT_EQ(1u, op(KovJavNatIsInstanceOf, bare, java.sample));
         EXPECT_EQ(0, op(KovJavNatGetByteField, bare, field(java.sample, "b", "B")));
         EXPECT_EQ(nullptr, op(KovJavNatGetObjectField, bare, field(java.sample, "l", "Ljava/lang/Object;")));
     }},
    {"A global reference outlives the local frame that made it until DeleteGlobalRef",
     [] {
         JNIEnv* env = static_cast<JNIEnv*>(java.env);
         ASSERT_EQ(0, env->PushLocalFrame(16));
         void* local = new_object(java.sample);
         void* global = op(KovJavNatNewGlobalRef, local);
         EXPECT_EQ(1u, op(KovJavNatIsSameObject, global, local));
         // After the pop, local is no longer a valid reference. The read through global must still
         // find the object, with i set by the constructor to INT_MIN.
         env->PopLocalFrame(nullptr);
         EXPECT_EQ(INT_MIN, op(KovJavNatGetIntField, global, field(java.sample, "i", "I")));
         // Without this the global reference would stay for the rest of the process, since the
         // row's frame pop frees only local references.
         op(KovJavNatDeleteGlobalRef, global);
     }},

    // Fields and static fields of every type: Sample's read, Blank's written
    // and then described by Java.
    {"Boolean fields read true as exactly 1 and write 1 as true",
     [] {
         // Each type row reads Sample's instance and static field, then writes Blank's pair and
         // has Java describe them. This covers both directions for instance and static fields
         // alike.
         EXPECT_EQ(1u, op(KovJavNatGetBooleanField, new_object(java.sample), field(java.sample, "z", "Z")));
         EXPECT_EQ(1u, op(KovJavNatGetStaticBooleanField, java.sample, static_field(java.sample, "sz", "Z")));
         void* blank = new_object(java.blank);
         // The casts keep each written value at the width of its JNI type: unsigned char for
         // boolean, signed char for byte, unsigned short for char, short for short.
         op(KovJavNatSetBooleanField, blank, field(java.blank, "z", "Z"), static_cast<unsigned char>(1));
         op(KovJavNatSetStaticBooleanField, java.blank, static_field(java.blank, "sz", "Z"),
            static_cast<unsigned char>(1));
         EXPECT_EQ("true", described(blank, "z"));
         EXPECT_EQ("true", described_static("sz"));
     }},
    {"Byte fields read (byte)-1 as -1 and write -1 whole",
     [] {
         EXPECT_EQ(-1, op(KovJavNatGetByteField, new_object(java.sample), field(java.sample, "b", "B")));
         EXPECT_EQ(-1, op(KovJavNatGetStaticByteField, java.sample, static_field(java.sample, "sb", "B")));
         void* blank = new_object(java.blank);
         op(KovJavNatSetByteField, blank, field(java.blank, "b", "B"), static_cast<signed char>(-1));
         op(KovJavNatSetStaticByteField, java.blank, static_field(java.blank, "sb", "B"), static_cast<signed char>(-1));
         EXPECT_EQ("-1", described(blank, "b"));
         EXPECT_EQ("-1", described_static("sb"));
         // Reading the byte back through the bridge after Java saw -1 checks that the sign
         // survives both the write and the read.
         EXPECT_EQ(-1, op(KovJavNatGetByteField, blank, field(java.blank, "b", "B")));
     }},
    {"Char fields read (char)0xFFFF as 65535 and write 0xFFFF whole",
     [] {
         EXPECT_EQ(65535u, op(KovJavNatGetCharField, new_object(java.sample), field(java.sample, "c", "C")));
         EXPECT_EQ(65535u, op(KovJavNatGetStaticCharField, java.sample, static_field(java.sample, "sc", "C")));
         void* blank = new_object(java.blank);
         op(KovJavNatSetCharField, blank, field(java.blank, "c", "C"), static_cast<unsigned short>(0xFFFF));
         op(KovJavNatSetStaticCharField, java.blank, static_field(java.blank, "sc", "C"),
            static_cast<unsigned short>(0xFFFF));
         EXPECT_EQ("65535", described(blank, "c"));
         EXPECT_EQ("65535", described_static("sc"));
     }},
    {"Short fields read -32768 with its sign and write it whole",
     [] {
         EXPECT_EQ(-32768, op(KovJavNatGetShortField, new_object(java.sample), field(java.sample, "s", "S")));
         EXPECT_EQ(-32768, op(KovJavNatGetStaticShortField, java.sample, static_field(java.sample, "ss", "S")));
         void* blank = new_object(java.blank);
         op(KovJavNatSetShortField, blank, field(java.blank, "s", "S"), static_cast<short>(-32768));
         op(KovJavNatSetStaticShortField, java.blank, static_field(java.blank, "ss", "S"), static_cast<short>(-32768));
         EXPECT_EQ("-32768", described(blank, "s"));
         EXPECT_EQ("-32768", described_static("ss"));
     }},
    {"Int fields carry the 32-bit limits",
     [] {
         EXPECT_EQ(INT_MIN, op(KovJavNatGetIntField, new_object(java.sample), field(java.sample, "i", "I")));
         EXPECT_EQ(INT_MAX, op(KovJavNatGetStaticIntField, java.sample, static_field(java.sample, "si", "I")));
         void* blank = new_object(java.blank);
         // The int values are passed as long, the width these setters are given here. INT_MIN and
         // INT_MAX must still reach Java as -2147483648 and 2147483647.
         op(KovJavNatSetIntField, blank, field(java.blank, "i", "I"), static_cast<long>(INT_MIN));
         op(KovJavNatSetStaticIntField, java.blank, static_field(java.blank, "si", "I"), static_cast<long>(INT_MAX));
         EXPECT_EQ("-2147483648", described(blank, "i"));
         EXPECT_EQ("2147483647", described_static("si"));
     }},
    {"Long fields carry 2^40 and -2^40 whole",
     [] {
         EXPECT_EQ(kTwoTo40, op(KovJavNatGetLongField, new_object(java.sample), field(java.sample, "j", "J")));
         EXPECT_EQ(-kTwoTo40, op(KovJavNatGetStaticLongField, java.sample, static_field(java.sample, "sj", "J")));
         void* blank = new_object(java.blank);
         op(KovJavNatSetLongField, blank, field(java.blank, "j", "J"), kTwoTo40);
         op(KovJavNatSetStaticLongField, java.blank, static_field(java.blank, "sj", "J"), -kTwoTo40);
         EXPECT_EQ("1099511627776", described(blank, "j"));
         EXPECT_EQ("-1099511627776", described_static("sj"));
     }},
    {"Float fields carry 70000.25f unchanged",
     [] {
         // Exact equality is meaningful here: 70000.25 is 70000 plus one quarter, exactly
         // representable in a float's 24-bit significand. Any narrowing or detour through another
         // type that rounds would show.
         EXPECT_EQ(70000.25f, op(KovJavNatGetFloatField, new_object(java.sample), field(java.sample, "f", "F")));
         EXPECT_EQ(70000.25f, op(KovJavNatGetStaticFloatField, java.sample, static_field(java.sample, "sf", "F")));
         void* blank = new_object(java.blank);
         op(KovJavNatSetFloatField, blank, field(java.blank, "f", "F"), 70000.25f);
         op(KovJavNatSetStaticFloatField, java.blank, static_field(java.blank, "sf", "F"), 70000.25f);
         EXPECT_EQ("70000.25", described(blank, "f"));
         EXPECT_EQ("70000.25", described_static("sf"));
     }},
    {"Double fields carry 2.5 and -2.5 unchanged",
     [] {
         EXPECT_EQ(2.5, op(KovJavNatGetDoubleField, new_object(java.sample), field(java.sample, "d", "D")));
         EXPECT_EQ(-2.5, op(KovJavNatGetStaticDoubleField, java.sample, static_field(java.sample, "sd", "D")));
         void* blank = new_object(java.blank);
         op(KovJavNatSetDoubleField, blank, field(java.blank, "d", "D"), 2.5);
         op(KovJavNatSetStaticDoubleField, java.blank, static_field(java.blank, "sd", "D"), -2.5);
         EXPECT_EQ("2.5", described(blank, "d"));
         EXPECT_EQ("-2.5", described_static("sd"));
     }},
    {"Object fields carry references",
     [] {
         EXPECT_EQ("instance", text_of(op(KovJavNatGetObjectField, new_object(java.sample),
                                          field(java.sample, "l", "Ljava/lang/Object;"))));
         EXPECT_EQ("static", text_of(op(KovJavNatGetStaticObjectField, java.sample,
                                        static_field(java.sample, "sl", "Ljava/lang/Object;"))));
         void* blank = new_object(java.blank);
         void* written = text("written");
         op(KovJavNatSetObjectField, blank, field(java.blank, "l", "Ljava/lang/Object;"), written);
         // The static field gets a new String local to this row's frame. Java keeps its own
         // reference through the field, which the describe call confirms.
         op(KovJavNatSetStaticObjectField, java.blank, static_field(java.blank, "sl", "Ljava/lang/Object;"),
            text("kept"));
         EXPECT_EQ("written", described(blank, "l"));
         EXPECT_EQ("kept", described_static("sl"));
         EXPECT_EQ(1u, op(KovJavNatIsSameObject, written,
                          op(KovJavNatGetObjectField, blank, field(java.blank, "l", "Ljava/lang/Object;"))));
     }},

    // Methods and static methods of every result type, with arguments.
    {"Boolean methods give exactly 1 for true and 0 for false",
     [] {
         void* sample = new_object(java.sample);
         void* is_negative = method(java.sample, "isNegative", "(I)Z");
         void* static_is_negative = static_method(java.sample, "staticIsNegative", "(I)Z");
         // -5 and 5 give the true and false cases, and each must come back as exactly 1u or 0u.
         EXPECT_EQ(1u, op(KovJavNatCallBooleanMethod, sample, is_negative, Arguments().i(-5).data()));
         EXPECT_EQ(0u, op(KovJavNatCallBooleanMethod, sample, is_negative, Arguments().i(5).data()));
         EXPECT_EQ(1u, op(KovJavNatCallStaticBooleanMethod, java.sample, static_is_negative, Arguments().i(-5).data()));
         EXPECT_EQ(0u, op(KovJavNatCallStaticBooleanMethod, java.sample, static_is_negative, Arguments().i(5).data()));
     }},
    {"Byte methods returning (byte)-1 give -1 as a 32-bit value",
     [] {
         // 255 is 0xFF, and (byte)0xFF is -1. The row expects -1 sign-extended to a 32-bit value,
         // not 255.
         EXPECT_EQ(-1, op(KovJavNatCallByteMethod, new_object(java.sample), method(java.sample, "lowByte", "(I)B"),
                          Arguments().i(255).data()));
         EXPECT_EQ(-1, op(KovJavNatCallStaticByteMethod, java.sample,
                          static_method(java.sample, "staticLowByte", "(I)B"), Arguments().i(255).data()));
     }},
    {"Char methods returning (char)0xFFFF give 65535",
     [] {
         // 0x1FFFF has low 16 bits 0xFFFF. The expected 65535 is that char, unsigned, with bit 16
         // gone.
         EXPECT_EQ(65535u, op(KovJavNatCallCharMethod, new_object(java.sample), method(java.sample, "lowChar", "(I)C"),
                              Arguments().i(0x1FFFF).data()));
         EXPECT_EQ(65535u, op(KovJavNatCallStaticCharMethod, java.sample,
                              static_method(java.sample, "staticLowChar", "(I)C"), Arguments().i(0x1FFFF).data()));
     }},
    {"Short methods returning (short)0x8000 give -32768",
     [] {
         // 0x18000 has low 16 bits 0x8000, which as a short is -32768. Bit 16 must not survive and
         // the sign must.
         EXPECT_EQ(-32768, op(KovJavNatCallShortMethod, new_object(java.sample),
                              method(java.sample, "lowShort", "(I)S"), Arguments().i(0x18000).data()));
         EXPECT_EQ(-32768, op(KovJavNatCallStaticShortMethod, java.sample,
                              static_method(java.sample, "staticLowShort", "(I)S"), Arguments().i(0x18000).data()));
     }},
    {"Int methods take and give 32 bits",
     [] {
         // In Java int arithmetic INT_MAX + 1 wraps to INT_MIN, so the expected INT_MIN shows both
         // 32-bit arguments arrived whole. The static case, -7 + 3 = -4, checks negative
         // arguments.
         EXPECT_EQ(INT_MIN, op(KovJavNatCallIntMethod, new_object(java.sample), method(java.sample, "sum", "(II)I"),
                               Arguments().i(INT_MAX).i(1).data()));
         EXPECT_EQ(-4, op(KovJavNatCallStaticIntMethod, java.sample, static_method(java.sample, "staticSum", "(II)I"),
                          Arguments().i(-7).i(3).data()));
     }},
    {"Long methods give 2^40 whole",
     [] {
         // 1 shifted left by 40 is 1099511627776 and -1 shifted by 40 is its negative. Both need
         // the long argument and the long result to stay 64 bits wide.
         EXPECT_EQ(kTwoTo40, op(KovJavNatCallLongMethod, new_object(java.sample),
                                method(java.sample, "shiftLeft", "(JI)J"), Arguments().j(1).i(40).data()));
         EXPECT_EQ(-kTwoTo40,
                   op(KovJavNatCallStaticLongMethod, java.sample,
                      static_method(java.sample, "staticShiftLeft", "(JI)J"), Arguments().j(-1).i(40).data()));
     }},
    {"Float methods give 70000.25f unchanged",
     [] {
         // 70000.0f + 0.25f is exactly 70000.25f, so the float argument and result can be compared
         // with ==.
         EXPECT_EQ(70000.25f, op(KovJavNatCallFloatMethod, new_object(java.sample),
                                 method(java.sample, "plusQuarter", "(F)F"), Arguments().f(70000.0f).data()));
         EXPECT_EQ(70000.25f,
                   op(KovJavNatCallStaticFloatMethod, java.sample,
                      static_method(java.sample, "staticPlusQuarter", "(F)F"), Arguments().f(70000.0f).data()));
     }},
    {"Double methods give 2.5 unchanged",
     [] {
         // 5.0 halved is exactly 2.5, so the double argument and result compare exactly.
         EXPECT_EQ(2.5, op(KovJavNatCallDoubleMethod, new_object(java.sample), method(java.sample, "half", "(D)D"),
                           Arguments().d(5.0).data()));
         EXPECT_EQ(2.5, op(KovJavNatCallStaticDoubleMethod, java.sample,
                           static_method(java.sample, "staticHalf", "(D)D"), Arguments().d(5.0).data()));
     }},
    {"Object methods take references and a char and give a reference",
     [] {
         const char* signature = "(Ljava/lang/String;CLjava/lang/String;)Ljava/lang/Object;";
         // The char argument sits between two references, so a wrongly sized char slot would shift
         // the second String. The expected "ab/cd" and "ef-gh" show each part in its place.
         EXPECT_EQ("ab/cd", text_of(op(KovJavNatCallObjectMethod, new_object(java.sample),
                                       method(java.sample, "join", signature),
                                       Arguments().l(text("ab")).c('/').l(text("cd")).data())));
         EXPECT_EQ("ef-gh", text_of(op(KovJavNatCallStaticObjectMethod, java.sample,
                                       static_method(java.sample, "staticJoin", signature),
                                       Arguments().l(text("ef")).c('-').l(text("gh")).data())));
     }},
    {"Void methods receive an argument of every type whole",
     [] {
         const char* signature = "(ZBCSIJFDLjava/lang/Object;)V";
         // The expected text is Java's rendering of the nine arguments in order, from each type's
         // limit value: z=1 as "true", b=-1, c=0xFFFF as 65535, s=-32768, INT_MIN, 2^40,
         // 70000.25f, 2.5, and the String "x".
         const std::string expected = "true -1 65535 -32768 -2147483648 1099511627776 70000.25 2.5 x";
         void* sample = new_object(java.sample);
         op(KovJavNatCallVoidMethod, sample, method(java.sample, "store", signature),
            Arguments().z(1).b(-1).c(0xFFFF).s(-32768).i(INT_MIN).j(kTwoTo40).f(70000.25f).d(2.5).l(text("x")).data());
         EXPECT_EQ(expected,
                   text_of(op(KovJavNatGetObjectField, sample, field(java.sample, "stored", "Ljava/lang/String;"))));
         op(KovJavNatCallStaticVoidMethod, java.sample, static_method(java.sample, "staticStore", signature),
            Arguments().z(1).b(-1).c(0xFFFF).s(-32768).i(INT_MIN).j(kTwoTo40).f(70000.25f).d(2.5).l(text("x")).data());
         EXPECT_EQ(expected, text_of(op(KovJavNatGetStaticObjectField, java.sample,
                                        static_field(java.sample, "storedStatically", "Ljava/lang/String;"))));
     }},

    // Strings.
    {"NewString and GetStringChars round-trip UTF-16 units with 0xFFFF and the copy flag holds what JNI reported",
     [] {
         // 0xFFFF is the largest UTF-16 unit. Four units take 8 bytes, which is what sizeof units
         // gives the memcmp below.
         const unsigned short units[] = {'h', 0xE9, 0x20AC, 0xFFFF};
         void* string = op(KovJavNatNewString, units, 4L);
         EXPECT_EQ(4, op(KovJavNatGetStringLength, string));
         // 0x55 is neither 0 nor 1, so the later check of 1 shows that the call wrote the flag,
         // not that it kept its starting value.
         unsigned char is_copy = 0x55;
         const unsigned short* chars = op(KovJavNatGetStringChars, string, &is_copy);
         ASSERT_NE(nullptr, chars);
         EXPECT_EQ(0, std::memcmp(units, chars, sizeof units));
         EXPECT_EQ(1, is_copy);  // HotSpot always hands out a copy
         // Every GetStringChars is paired with a release, so the buffer does not outlive the row.
         op(KovJavNatReleaseStringChars, string, chars);
     }},
    {"GetStringLength of a 300-character string gives 300",
     [] { EXPECT_EQ(300, op(KovJavNatGetStringLength, text(std::string(300, 'x')))); }},

    // Arrays.
    {"Byte arrays round-trip (byte)-1 and -128 through SetByteArrayRegion and GetByteArrayElements",
     [] {
         const signed char bytes[] = {-1, -128, 127, 1};
         void* array = op(KovJavNatNewByteArray, 4L);
         EXPECT_EQ(4, op(KovJavNatGetArrayLength, array));
         op(KovJavNatSetByteArrayRegion, array, 0L, 4L, bytes);
         unsigned char is_copy = 0x55;
         signed char* elements = op(KovJavNatGetByteArrayElements, array, &is_copy);
         ASSERT_NE(nullptr, elements);
         EXPECT_EQ(0, std::memcmp(bytes, elements, sizeof bytes));
         EXPECT_EQ(1, is_copy);
         // Mode 2 frees the buffer without copying it back. That is enough here because the buffer
         // was only read.
         op(KovJavNatReleaseByteArrayElements, array, elements, static_cast<short>(2));
     }},
    {"Char arrays round-trip 0xFFFF through SetCharArrayRegion and GetCharArrayElements",
     [] {
         const unsigned short chars[] = {0xFFFF, 0, 0x8000};
         void* array = op(KovJavNatNewCharArray, 3L);
         EXPECT_EQ(3, op(KovJavNatGetArrayLength, array));
         op(KovJavNatSetCharArrayRegion, array, 0L, 3L, chars);
         unsigned char is_copy = 0x55;
         unsigned short* elements = op(KovJavNatGetCharArrayElements, array, &is_copy);
         ASSERT_NE(nullptr, elements);
         EXPECT_EQ(0, std::memcmp(chars, elements, sizeof chars));
         EXPECT_EQ(1, is_copy);
         op(KovJavNatReleaseCharArrayElements, array, elements, static_cast<short>(0));
     }},
    {"Releasing elements with mode 2 drops changes, with 1 copies them back and keeps them, with 0 copies back",
     [] {
         void* array = op(KovJavNatNewByteArray, 1L);
         unsigned char is_copy = 0;
         // The helper reads the array's first byte through a fresh buffer and releases it with
         // mode 2. This shows what the array holds without changing it.
         auto first_element = [&] {
             signed char* elements = op(KovJavNatGetByteArrayElements, array, &is_copy);
             const signed char value = elements[0];
             op(KovJavNatReleaseByteArrayElements, array, elements, static_cast<short>(2));
             return value;
         };
         signed char* elements = op(KovJavNatGetByteArrayElements, array, &is_copy);
         elements[0] = 5;
         // Mode 2 drops the 5, so the array keeps its initial 0.
         op(KovJavNatReleaseByteArrayElements, array, elements, static_cast<short>(2));
         EXPECT_EQ(0, first_element());
         elements = op(KovJavNatGetByteArrayElements, array, &is_copy);
         elements[0] = 6;
         op(KovJavNatReleaseByteArrayElements, array, elements, static_cast<short>(1));
         EXPECT_EQ(6, first_element());
         elements[0] = 7;  // still ours after mode 1
         // Mode 0 copies 7 back and frees the buffer. The next read sees 7, and elements must not
         // be touched again.
         op(KovJavNatReleaseByteArrayElements, array, elements, static_cast<short>(0));
         EXPECT_EQ(7, first_element());
     }},
    {"NewObjectArray fills every element with the initial one and the elements are replaced one by one",
     [] {
         void* initial = text("x");
         void* array = op(KovJavNatNewObjectArray, 3L, java.string, initial);
         EXPECT_EQ(3, op(KovJavNatGetArrayLength, array));
         // Element 2 is checked by identity, so NewObjectArray must store the initial reference
         // itself in each slot, not a copy.
         EXPECT_EQ(1u, op(KovJavNatIsSameObject, initial, op(KovJavNatGetObjectArrayElement, array, 2L)));
         op(KovJavNatSetObjectArrayElement, array, 1L, text("y"));
         EXPECT_EQ("y", text_of(op(KovJavNatGetObjectArrayElement, array, 1L)));
         // Element 0 still reads "x" after slot 1 is replaced, so setting one element leaves the
         // others alone.
         EXPECT_EQ("x", text_of(op(KovJavNatGetObjectArrayElement, array, 0L)));
     }},
    {"A null copy flag is refused with a null result",
     [] {
         void* string = text("abc");
         void* bytes = op(KovJavNatNewByteArray, 1L);
         void* chars = op(KovJavNatNewCharArray, 1L);
         // Each refusal is wrapped in op, so the null result must come with no pending Java
         // exception as well.
         EXPECT_EQ(nullptr, op(KovJavNatGetStringChars, string, static_cast<unsigned char*>(nullptr)));
         EXPECT_EQ(nullptr, op(KovJavNatGetByteArrayElements, bytes, static_cast<unsigned char*>(nullptr)));
         EXPECT_EQ(nullptr, op(KovJavNatGetCharArrayElements, chars, static_cast<unsigned char*>(nullptr)));
     }},

    // Exceptions: thrown, seen, described, cleared.
    {"ThrowNew raises an exception that ExceptionOccurred sees and ExceptionDescribe prints and clears",
     [] {
         // The exception rows call the bridge directly wherever an exception is meant to be
         // pending, because op would report it as a failure. Per JNI, ThrowNew returns 0 once the
         // exception is raised.
         EXPECT_EQ(0, KovJavNatThrowNew(java.env, java.illegal_state, "raised by ThrowNew"));
         void* raised = KovJavNatExceptionOccurred(java.env);
         ASSERT_NE(nullptr, raised);
         KovJavNatExceptionDescribe(java.env);
         // Per JNI, ExceptionDescribe prints the exception and clears it, so nothing is pending
         // afterwards. Its printed line is checked next in the JVM output.
         EXPECT_EQ(nullptr, KovJavNatExceptionOccurred(java.env));
         EXPECT_TRUE(JvmOutput::seen("java.lang.IllegalStateException: raised by ThrowNew"));
         // raised is a local reference that stays valid after the exception is cleared. With
         // nothing pending, the call through op is allowed again.
         EXPECT_EQ(1u, op(KovJavNatIsInstanceOf, raised, java.illegal_state));
     }},
    {"Throw raises a throwable again and ExceptionClear clears it",
     [] {
         void* constructor = method(java.illegal_state, "<init>", "(Ljava/lang/String;)V");
         void* throwable = op(KovJavNatNewObject, java.illegal_state, constructor, Arguments().l(text("again")).data());
         EXPECT_EQ(0, KovJavNatThrow(java.env, throwable));
         void* raised = KovJavNatExceptionOccurred(java.env);
         KovJavNatExceptionClear(java.env);
         EXPECT_EQ(nullptr, KovJavNatExceptionOccurred(java.env));
         EXPECT_EQ(1u, op(KovJavNatIsSameObject, raised, throwable));
     }},
    {"A Java method that throws leaves its exception pending until ExceptionClear",
     [] {
         void* fail = static_method(java.sample, "fail", "(Ljava/lang/String;)V");
         // The call goes around op because the exception thrown in Java is expected to stay
         // pending when the call returns.
         KovJavNatCallStaticVoidMethod(java.env, java.sample, fail, Arguments().l(text("raised in Java")).data());
         void* raised = KovJavNatExceptionOccurred(java.env);
         ASSERT_NE(nullptr, raised);
         KovJavNatExceptionClear(java.env);
         EXPECT_EQ(1u, op(KovJavNatIsInstanceOf, raised, java.illegal_state));
     }},
    {"FindClass of a missing class gives null with NoClassDefFoundError pending",
     [] {
         EXPECT_EQ(nullptr, KovJavNatFindClass(java.env, "kov/fixtures/Missing"));
         void* raised = KovJavNatExceptionOccurred(java.env);
         ASSERT_NE(nullptr, raised);
         KovJavNatExceptionClear(java.env);
         // The error class is looked up only after the clear, since FindClass through op with an
         // exception still pending would be reported.
         EXPECT_EQ(1u, op(KovJavNatIsInstanceOf, raised, op(KovJavNatFindClass, "java/lang/NoClassDefFoundError")));
     }},
};

// Creates the process's JVM once, before the rows.
class JavaMachine : public ::testing::Environment {
public:
    // This runs once before any row. An ASSERT failing here stops setup, leaving java.env null or
    // the class references unset. EnvironmentOperation::SetUp checks java.env against that.
    void SetUp() override {
        // The bridge is started before the initialiser is called, the first use of the bridge in
        // this setup.
        start_bridge();
        // The initialiser reports success as 1 and fills in java.java_vm and java.env.
        ASSERT_EQ(1,
                  KovJavNatInitialiser(&java.java_vm, &java.env, no_callbacks(), 0, kLibraryPath, kFixtureClassPath));
        // The rows rely on JNI checking, so its startup line must appear in the JVM output before
        // any class is looked up.
        ASSERT_TRUE(JvmOutput::seen(kCheckJniPickedUp)) << "the JVM must run with -Xcheck:jni";
        java.sample = global_class("kov/fixtures/Sample");
        java.blank = global_class("kov/fixtures/Blank");
        java.string = global_class("java/lang/String");
        java.illegal_state = global_class("java/lang/IllegalStateException");
    }
};

// googletest takes ownership of the environment. The constant exists only so that the registration
// runs during static initialisation, before the tests start.
const auto* const registered = ::testing::AddGlobalTestEnvironment(new JavaMachine);

// Each row in a local frame of its own, so that -Xcheck:jni's count of live
// local references stays within the frame's capacity.
class EnvironmentOperation : public NoJniWarnings, public ::testing::WithParamInterface<Row> {
protected:
    // The base class's SetUp runs first, so its own checks frame the whole row.
    void SetUp() override {
        NoJniWarnings::SetUp();
        ASSERT_NE(nullptr, java.env) << "no JVM";
        // 128 is the frame's capacity for local references. Every local reference a row makes,
        // including those op returns, is freed when TearDown pops it.
        ASSERT_EQ(0, static_cast<JNIEnv*>(java.env)->PushLocalFrame(128));
        // The flag is set only once the push has succeeded, so an ASSERT failing earlier in SetUp
        // leaves TearDown with no frame to pop.
        frame_pushed_ = true;
    }
    void TearDown() override {
        if (frame_pushed_) {
            // An exception a row leaves pending is reported here, before PopLocalFrame runs with
            // it still raised.
            expect_no_exception();
            static_cast<JNIEnv*>(java.env)->PopLocalFrame(nullptr);
        }
        NoJniWarnings::TearDown();
    }

private:
    // Pairs PopLocalFrame in TearDown with a successful PushLocalFrame in SetUp.
    bool frame_pushed_ = false;
};

// One test per row: the row's check runs inside the frame pushed by SetUp.
TEST_P(EnvironmentOperation, Behaves) { GetParam().check(); }

// Names each test by row position and behaviour text, with every character that is not a letter or
// digit turned into '_'. For example, row 0 becomes
// "0_FindClass_GetObjectClass_and_IsSameObject_...". The index prefix keeps names unique and
// valid.
std::string row_name(const ::testing::TestParamInfo<Row>& info) {
    std::string name = std::to_string(info.index) + "_";
    for (const char* p = info.param.behaviour; *p != '\0'; ++p) {
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    }
    return name;
}

// ValuesIn makes one EnvironmentOperation test per entry of kRows, in order, each named by
// row_name.
INSTANTIATE_TEST_SUITE_P(Rows, EnvironmentOperation, ::testing::ValuesIn(kRows), row_name);

}  // namespace
}  // namespace kov::testing
