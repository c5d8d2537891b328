// Java virtual machine life cycle and thread attachment. One JVM
// per process: CTest runs each scenario in a process of its own.
#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/bridge_test_support.h"
#include "support/invocation_spy.h"

namespace kov::testing {
namespace {

using standin::MachineInterface;

constexpr const char* kLibraryPathFormat = "-Djava.library.path=%s";
constexpr const char* kClassPathFormat = "-Djava.class.path=%s";
// Buffer size passed with every option format call; the verbose test builds option texts of 1023
// characters so that, with the terminating NUL, they fill exactly this size.
constexpr uint32_t kOptionSize = 1024;

// Each scenario creates one JVM through the bridge; create sets java_vm_ and env_, and every later
// step on the creating thread uses them.
class Lifecycle : public NoJniWarnings {
protected:
    void SetUp() override {
        NoJniWarnings::SetUp();
        start_bridge();
        // The bridge is started before the count is read. A machine already present means another
        // scenario created one in this process, and these tests count creation calls and machines
        // from one, so the scenario is skipped rather than run against that machine.
        if (machines_in_process() != 0) GTEST_SKIP() << "one JVM per process: run this scenario alone (CTest does)";
    }

    // Creates the process's JVM through the bridge.
    void create(short verbose, const std::string& library_path, const std::string& class_path) {
        // The initialiser must return 1 and set both out pointers; no callbacks are passed.
        ASSERT_EQ(1, KovJavNatInitialiser(&java_vm_, &env_, no_callbacks(), verbose, library_path.c_str(),
                                          class_path.c_str()));
        ASSERT_NE(nullptr, java_vm_);
        ASSERT_NE(nullptr, env_);
        EXPECT_TRUE(JvmOutput::seen(kCheckJniPickedUp)) << "the JVM must run with -Xcheck:jni";
    }

    // A system property of the JVM, through System.getProperty.
    std::string property(void* env, const char* name) {
        void* system = KovJavNatFindClass(env, "java/lang/System");
        EXPECT_EQ(nullptr, KovJavNatExceptionOccurred(env));
        void* get = KovJavNatGetStaticMethodID(env, system, "getProperty", "(Ljava/lang/String;)Ljava/lang/String;");
        EXPECT_EQ(nullptr, KovJavNatExceptionOccurred(env));
        // Each lookup is checked for a pending exception before the next JNI call; a missing class
        // or method gives a placeholder text that no expected value matches.
        if (system == nullptr || get == nullptr) return "<no System.getProperty>";
        void* java_name = java_text(env, name);
        EXPECT_EQ(nullptr, KovJavNatExceptionOccurred(env));
        void* value = KovJavNatCallStaticObjectMethod(env, system, get, Arguments().l(java_name).data());
        EXPECT_EQ(nullptr, KovJavNatExceptionOccurred(env));
        // An unset property comes back as a null string, which the tests expect to read as
        // "<null>".
        return text_of(env, value);
    }

    void create_and_call_fatal_error() {
        const rlimit no_core_file{0, 0};
        // The core-file limit is set to zero before the JVM starts, so the abort that FatalError
        // ends in leaves no core dump.
        setrlimit(RLIMIT_CORE, &no_core_file);
        create(0, kLibraryPath, kFixtureClassPath);
        // FatalError does not return: the process must die by SIGABRT. Reaching the exit below
        // would end the child with status 0, which the death test rejects.
        KovJavNatFatalError(env_, "stopped by the bridge test");
        std::exit(0);  // not reached
    }

    void* java_vm_ = nullptr;
    void* env_ = nullptr;
};

TEST_F(Lifecycle, QuietMachineGetsTheClassPathThenTheLibraryPathAndNoVerbose) {
    create(0, kLibraryPath, kFixtureClassPath);

    // The library-path option is formatted first, each with the size 1024.
    const auto& calls = MachineInterface::format_calls();
    // Verbose is 0, so only the two path options are formatted. calls[0] is the library path,
    // although the creation lists the class path first.
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ(kOptionSize, calls[0].size);
    EXPECT_EQ(kLibraryPathFormat, calls[0].format);
    EXPECT_EQ(std::string("-Djava.library.path=") + kLibraryPath, calls[0].text);
    EXPECT_EQ(kOptionSize, calls[1].size);
    EXPECT_EQ(kClassPathFormat, calls[1].format);
    EXPECT_EQ(std::string("-Djava.class.path=") + kFixtureClassPath, calls[1].text);
    for (const auto& call : calls) {
        // Argument words 1 to 5 of each format call must stay zero: only the first argument word
        // carries a value.
        for (int k = 1; k < 6; ++k) EXPECT_EQ(0u, call.arguments[k]) << call.format << " argument word " << k;
    }

    // The default query: version 1.4, no options. The creation: version 1.4,
    // exactly two options, class path first, unrecognised options ignored.
    const InitArgsSeen& query = default_args_query_seen();
    // The default-arguments query sees version 1.4 with a null option array, and does not ask to
    // ignore unrecognised options, unlike the creation.
    EXPECT_EQ(1, query.calls);
    EXPECT_EQ(JNI_VERSION_1_4, query.version);
    EXPECT_EQ(0, query.option_count);
    EXPECT_TRUE(query.options_null);
    EXPECT_EQ(JNI_FALSE, query.ignore_unrecognized);
    const InitArgsSeen& creation = creation_seen();
    EXPECT_EQ(1, creation.calls);
    EXPECT_EQ(JNI_VERSION_1_4, creation.version);
    EXPECT_EQ(JNI_TRUE, creation.ignore_unrecognized);
    EXPECT_EQ((std::vector<std::string>{std::string("-Djava.class.path=") + kFixtureClassPath,
                                        std::string("-Djava.library.path=") + kLibraryPath}),
              creation.options);
    // Neither option passes extra information.
    EXPECT_EQ((std::vector<bool>{true, true}), creation.extra_info_null);
    EXPECT_TRUE(creation.entry_after_last_cleared) << "entry 2 cleared";

    // The properties read back from the running JVM confirm that the options took effect; with the
    // flag 0, verbose is unset.
    EXPECT_EQ(kFixtureClassPath, property(env_, "java.class.path"));
    EXPECT_EQ(kLibraryPath, property(env_, "java.library.path"));
    EXPECT_EQ("<null>", property(env_, "verbose"));
}

TEST_F(Lifecycle, VerboseMachineGetsDverboseAndTheLongestPathsThatFit) {
    // Paths whose option texts are exactly 1023 characters: they fit with the
    // NUL and must arrive whole. The padding directory does not exist.
    const std::string library_prefix = std::string(kLibraryPath) + ":/nonexistent/";
    const std::string class_prefix = std::string(kFixtureClassPath) + ":/nonexistent/";
    // Worked number: "-Djava.library.path=" is 20 characters, so the padding is 1003 minus the
    // prefix length, and the option text comes to 1023 characters. The class-path option prefix is
    // 18 characters, so its padding is 1005 minus its prefix.
    const std::string library_path =
        library_prefix + std::string(1023 - std::string("-Djava.library.path=").size() - library_prefix.size(), 'l');
    const std::string class_path =
        class_prefix + std::string(1023 - std::string("-Djava.class.path=").size() - class_prefix.size(), 'c');

    create(0x0100, library_path, class_path);  // any non-zero 16-bit flag, here with a zero low byte

    // Longer paths do not change the buffer size passed to the format calls.
    for (const auto& call : MachineInterface::format_calls()) EXPECT_EQ(kOptionSize, call.size) << call.format;
    const InitArgsSeen& creation = creation_seen();
    // -Dverbose=true comes third, after both paths, and like them carries no extra information.
    EXPECT_EQ((std::vector<std::string>{"-Djava.class.path=" + class_path, "-Djava.library.path=" + library_path,
                                        "-Dverbose=true"}),
              creation.options);
    EXPECT_EQ((std::vector<bool>{true, true, true}), creation.extra_info_null);
    EXPECT_TRUE(creation.entry_after_last_cleared) << "entry 3 null";

    // The JVM must see both paths whole: any truncation would drop padding letters and fail these
    // comparisons.
    EXPECT_EQ("true", property(env_, "verbose"));
    EXPECT_EQ(class_path, property(env_, "java.class.path"));
    EXPECT_EQ(library_path, property(env_, "java.library.path"));
}

TEST_F(Lifecycle, EmptyPathsGiveOptionsWithEmptyValues) {
    // Empty paths still give both options, with nothing after the equals sign.
    create(0, "", "");

    EXPECT_EQ((std::vector<std::string>{"-Djava.class.path=", "-Djava.library.path="}), creation_seen().options);
    EXPECT_EQ("", property(env_, "java.library.path"));
}

TEST_F(Lifecycle, SecondMachineIsRefused) {
    create(0, kLibraryPath, kFixtureClassPath);

    void* second_vm = nullptr;
    void* second_env = nullptr;
    // The second call returns 0 before creating anything. The creation count stays at 1, and the
    // running JVM keeps its class path and has no verbose property, although the second call asked
    // for verbose 1.
    EXPECT_EQ(0, KovJavNatInitialiser(&second_vm, &second_env, no_callbacks(), 1, "/other/library", "/other/classes"));
    EXPECT_EQ(1, creation_seen().calls) << "refused before JNI_CreateJavaVM";
    EXPECT_EQ(1, machines_in_process());
    EXPECT_EQ(kFixtureClassPath, property(env_, "java.class.path"));
    EXPECT_EQ("<null>", property(env_, "verbose"));
}

TEST_F(Lifecycle, CreatedMachineIsFoundWithBufferLengthsOneAndZero) {
    create(0, kLibraryPath, kFixtureClassPath);

    void* found[1] = {nullptr};
    short count = -1;
    // With room for one entry, the bridge writes the machine and reports the count 1.
    EXPECT_EQ(1, KovJavNatGetCreateJavaVMs(found, 1, &count));
    EXPECT_EQ(1, count);
    EXPECT_EQ(java_vm_, found[0]);

    void* untouched[1] = {reinterpret_cast<void*>(0x5a5a5a5a)};
    count = -1;
    // With a buffer length of 0, the count is still reported as 1, but the buffer's marker value
    // must stay where it was.
    EXPECT_EQ(1, KovJavNatGetCreateJavaVMs(untouched, 0, &count));
    EXPECT_EQ(1, count);
    EXPECT_EQ(reinterpret_cast<void*>(0x5a5a5a5a), untouched[0]);
}

TEST_F(Lifecycle, SecondThreadAttachesCallsJavaAndDetaches) {
    create(0, kLibraryPath, kFixtureClassPath);

    long attached = -1, detached = -1, sum = 0;
    void* thread_env = nullptr;
    std::string thread_name;
    // The lambda writes into locals captured by reference; join below makes those writes visible
    // before they are checked.
    std::thread second([&] {
        attached = KovJavNatAttachCurrentThread(java_vm_, &thread_env);
        // On a failed attach the other values keep their starting -1 and 0, which the checks below
        // report.
        if (attached != 0) return;
        // After each call, reports and describes any pending Java exception, then passes the
        // call's result through unchanged.
        auto checked = [&](auto result) {
            if (KovJavNatExceptionOccurred(thread_env) != nullptr) {
                KovJavNatExceptionDescribe(thread_env);
                ADD_FAILURE() << "Java exception on the second thread";
            }
            return result;
        };
        void* properties = checked(KovJavNatFindClass(thread_env, "kov/fixtures/Properties"));
        void* name = checked(KovJavNatGetStaticMethodID(thread_env, properties, "threadName", "()Ljava/lang/String;"));
        thread_name =
            text_of(thread_env, checked(KovJavNatCallStaticObjectMethod(thread_env, properties, name, nullptr)));
        void* sample = checked(KovJavNatFindClass(thread_env, "kov/fixtures/Sample"));
        void* add = checked(KovJavNatGetStaticMethodID(thread_env, sample, "staticSum", "(II)I"));
        // staticSum(40, 2) is expected to give 42.
        sum = checked(KovJavNatCallStaticIntMethod(thread_env, sample, add, Arguments().i(40).i(2).data()));
        // Detach is the thread's last bridge call, after every Java call it makes.
        detached = KovJavNatDetachCurrentThread(java_vm_);
    });
    second.join();

    EXPECT_EQ(0, attached);
    EXPECT_NE(nullptr, thread_env);
    // The attached thread gets its own environment, distinct from the creating thread's, and in
    // Java it runs under a name other than main.
    EXPECT_NE(env_, thread_env);
    EXPECT_NE("main", thread_name);
    EXPECT_EQ(42, sum);
    EXPECT_EQ(0, detached);
    EXPECT_EQ(kFixtureClassPath, property(env_, "java.class.path"));  // the creating thread stays attached
}

TEST_F(Lifecycle, DestroyedMachineIsNoLongerFound) {
    create(0, kLibraryPath, kFixtureClassPath);

    // Destroying returns 0 and leaves no machine in the process.
    EXPECT_EQ(0, KovJavNatTerminer(java_vm_));
    EXPECT_EQ(0, machines_in_process());
}

TEST_F(Lifecycle, FatalErrorEndsTheProcess) {
    // The child re-runs this test alone (threadsafe style) and dies in the JVM.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child must die by SIGABRT; the message pattern is empty, so any output is accepted.
    EXPECT_EXIT(create_and_call_fatal_error(), ::testing::KilledBySignal(SIGABRT), "");
    // The JVM's fatal-error message, carrying the text passed to FatalError, must appear in the
    // JVM output.
    EXPECT_TRUE(JvmOutput::seen("FATAL ERROR in native method: stopped by the bridge test"));
}

}  // namespace
}  // namespace kov::testing
