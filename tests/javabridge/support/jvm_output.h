// The test process's standard output and error, passed on unchanged through a
// pipe and a reader process, with every line kept so that a test can look for
// what the JVM wrote.
// The JVM writes its -Xcheck:jni warnings there ("WARNING in native method:
// ...", "WARNING: JNI local refs: ..."), so a line that holds "WARNING" fails
// the test during which it appeared, and the process.
#ifndef KOV_TESTS_JAVABRIDGE_JVM_OUTPUT_H
#define KOV_TESTS_JAVABRIDGE_JVM_OUTPUT_H

#include <string>
#include <vector>

namespace kov::testing {

class JvmOutput {
public:
    // Routes file descriptors 1 and 2 through the pipe; once, before any JVM.
    static void start();
    // Puts the original descriptors back and waits for the pipe to drain.
    static void stop();
    // Returns once every byte written so far has been read and scanned.
    static void sync();
    // The lines seen so far that hold "WARNING".
    static std::vector<std::string> warnings();
    // Whether a line seen so far holds `text`.
    static bool seen(const std::string& text);
};

}  // namespace kov::testing

#endif
