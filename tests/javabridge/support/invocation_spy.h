// What the bridge hands the JNI invocation interface: the test executable
// defines JNI_GetDefaultJavaVMInitArgs and JNI_CreateJavaVM itself, so that the
// bridge's calls reach these first (the executable's symbols come first in the
// lookup); each keeps what it was given and calls the JVM library's own.
#ifndef KOV_TESTS_JAVABRIDGE_INVOCATION_SPY_H
#define KOV_TESTS_JAVABRIDGE_INVOCATION_SPY_H

#include <jni.h>

#include <string>
#include <vector>

namespace kov::testing {

struct InitArgsSeen {
    int calls = 0;
    jint version = 0;
    jint option_count = 0;
    bool options_null = true;
    jboolean ignore_unrecognized = JNI_FALSE;
    std::vector<std::string> options;       // the option strings, in order
    std::vector<bool> extra_info_null;      // per option
    bool entry_after_last_cleared = false;  // the array entry after the last option: null string and pointer
};

// As the bridge passed them, at the last call.
const InitArgsSeen& default_args_query_seen();
const InitArgsSeen& creation_seen();

}  // namespace kov::testing

#endif
