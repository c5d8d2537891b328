// The main of every Java bridge test: every JVM the process creates runs with
// -Xcheck:jni (the JVM reads JAVA_TOOL_OPTIONS itself, whatever options the
// bridge passes), and a JNI warning anywhere in the output fails the process.
//
// Under qemu user-mode emulation a 32-bit thread that returns from a signal
// handler comes back with the thread-local storage of the process's most
// recently started thread. A JVM takes signals on purpose (a CPU-feature probe
// at its start, safepoint polls and null checks in compiled code), and then
// finds itself on the wrong thread (seen as crashes on the "Sweeper thread" or
// "Common-Cleaner"). So the tests create their JVM on a thread started just
// before, as the java launcher does, and run it interpreted only (-Xint), where
// Java code takes no such signals. Neither changes what the bridge does.
// -XX:-UsePerfData: the JVM keeps no statistics file under /tmp, which a test
// process that exits without destroying its JVM would leave behind.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "jvm_output.h"

namespace {

constexpr size_t kTestThreadStack = 8 << 20;

void* run_tests(void* result) {
    *static_cast<int*>(result) = RUN_ALL_TESTS();
    return nullptr;
}

int run_tests_on_own_thread() {
    int result = 1;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kTestThreadStack);
    pthread_t tests;
    if (pthread_create(&tests, &attributes, run_tests, &result) != 0) {
        std::fprintf(stderr, "cannot start the test thread\n");
        return 1;
    }
    pthread_join(tests, nullptr);
    pthread_attr_destroy(&attributes);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("JAVA_TOOL_OPTIONS", "-Xcheck:jni -Xint -XX:-UsePerfData", 1);  // see above
    bool death_test_child = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strstr(argv[i], "gtest_internal_run_death_test") != nullptr) death_test_child = true;
    }
    ::testing::InitGoogleTest(&argc, argv);
    if (death_test_child) return run_tests_on_own_thread();

    kov::testing::JvmOutput::start();
    int result = run_tests_on_own_thread();
    const auto warnings = kov::testing::JvmOutput::warnings();
    kov::testing::JvmOutput::stop();
    if (!warnings.empty()) {
        std::fprintf(stderr, "FAILED: %zu JNI warning line(s) in the output, first: %s\n", warnings.size(),
                     warnings.front().c_str());
        result = 1;
    }
    return result;
}
