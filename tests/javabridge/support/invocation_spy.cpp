/*
 * Records what the bridge passes to the two JNI invocation functions, then forwards each call to
 * the JVM library's own definition. Each exported entry point first copies the JavaVMInitArgs it
 * receives into its own record, default_args_query or creation, which the accessors hand to tests.
 * It then looks up the next definition of its own name once and calls it with the same arguments.
 */
#include "invocation_spy.h"

#include <dlfcn.h>

namespace kov::testing {
namespace {

InitArgsSeen default_args_query;
InitArgsSeen creation;

void keep(InitArgsSeen& seen, const JavaVMInitArgs* arguments) {
    // The call count survives the reset, while everything else is rebuilt. So a second call with 2
    // options after one with 3 shows 2 option strings and calls 2.
    const int calls = seen.calls + 1;
    seen = InitArgsSeen{};
    seen.calls = calls;
    // A null argument pointer is recorded only as a call, with every other field left at its
    // default.
    if (arguments == nullptr) return;
    seen.version = arguments->version;
    seen.option_count = arguments->nOptions;
    seen.options_null = arguments->options == nullptr;
    seen.ignore_unrecognized = arguments->ignoreUnrecognized;
    if (arguments->options == nullptr) return;
    for (jint k = 0; k < arguments->nOptions; ++k) {
        const JavaVMOption& option = arguments->options[k];
        // A null option string is kept as "<null>", so the list keeps one entry per option.
        seen.options.push_back(option.optionString != nullptr ? option.optionString : "<null>");
        seen.extra_info_null.push_back(option.extraInfo == nullptr);
    }
    // The bridge's option array has four entries; the one after the last
    // option is still inside it.
    if (arguments->nOptions < 4) {
        const JavaVMOption& after = arguments->options[arguments->nOptions];
        seen.entry_after_last_cleared = after.optionString == nullptr && after.extraInfo == nullptr;
    }
}

template <typename Function>
Function library_function(const char* name) {
    // RTLD_NEXT skips this executable's own definitions, which come first in the lookup. So the
    // name resolves to the JVM library's function and not back to the spy.
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

const InitArgsSeen& default_args_query_seen() { return default_args_query; }
const InitArgsSeen& creation_seen() { return creation; }

}  // namespace kov::testing

extern "C" JNIEXPORT jint JNICALL JNI_GetDefaultJavaVMInitArgs(void* arguments) {
    kov::testing::keep(kov::testing::default_args_query, static_cast<const JavaVMInitArgs*>(arguments));
    // Resolved once, on the first call.
    static const auto query = kov::testing::library_function<jint (*)(void*)>("JNI_GetDefaultJavaVMInitArgs");
    return query(arguments);
}

extern "C" JNIEXPORT jint JNICALL JNI_CreateJavaVM(JavaVM** java_vm, void** env, void* arguments) {
    kov::testing::keep(kov::testing::creation, static_cast<const JavaVMInitArgs*>(arguments));
    static const auto create = kov::testing::library_function<jint (*)(JavaVM**, void**, void*)>("JNI_CreateJavaVM");
    return create(java_vm, env, arguments);
}
