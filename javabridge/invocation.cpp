// Java virtual machine life cycle and thread attachment, through
// the JNI invocation interface of the JVM library the module links against.
#include <jni.h>

#include <cstdint>
#include <cstring>

#include "javabridge/caller_memory.h"
#include "javabridge/jni_layer.h"
#include "javabridge/kovjavnat.h"

using namespace kovjavnat::jni;
using kovjavnat::store;

namespace {

constexpr jint kCreationVersion = JNI_VERSION_1_4;
constexpr jint kAttachmentVersion = JNI_VERSION_1_1;
constexpr uint32_t kOptionSize = 1024;  // each option text, its NUL included

constexpr char kClassPathFormat[] = "-Djava.class.path=%s";
constexpr char kLibraryPathFormat[] = "-Djava.library.path=%s";
char verbose_option[] = "-Dverbose=true";

// State that outlives the call, as JNI may keep the option texts. The
// runtime's callback record is kept and never called.
typkovjavnattablemethodesrappel* callbacks_of_runtime = nullptr;
char library_path_option[kOptionSize];
char class_path_option[kOptionSize];
JavaVMOption options[4];

// The length of `format` with its one "%s" replaced by `path`, or kOptionSize
// and more when the option text would be cut.
uint32_t option_length(const char* format, const char* path) {
    return static_cast<uint32_t>(std::strlen(format) - 2 + strnlen(path, kOptionSize));
}

bool option_fits(const char* format, const char* path) { return option_length(format, path) < kOptionSize; }

// Formats one option through the runtime's formatter (destination, size,
// format, the path, five zero words). The text must come out whole: a
// formatter that cut it, or wrote something else, fails the option.
bool format_option(KovVtmFormaterFn formater, char* option, const char* format, const char* path) {
    const uint32_t expected = option_length(format, path);
    std::memset(option, 0, kOptionSize);
    formater(option, kOptionSize, format, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(path)), 0, 0, 0, 0, 0);
    return option[kOptionSize - 1] == '\0' && std::strlen(option) == expected;
}

bool machine_exists() {
    JavaVM* found = nullptr;
    jsize count = 0;
    return JNI_GetCreatedJavaVMs(&found, 1, &count) != JNI_OK || count != 0;
}

}  // namespace

unsigned short KovJavNatInitialiser(void** java_vm, void** env, typkovjavnattablemethodesrappel* callbacks,
                                    short verbose, const char* library_path, const char* class_path) {
    callbacks_of_runtime = callbacks;

    // Refused before any Java call, so that no machine starts with a wrong
    // path: a missing out-address, path or formatting service, or an option
    // text that would be cut.
    const typkovvtmmachineinterface_1_1_0* machine_interface = KovJavNatMachineInterfaceKovVtm;
    if (java_vm == nullptr || env == nullptr || library_path == nullptr || class_path == nullptr) return 0;
    if (machine_interface == nullptr || machine_interface->KovVtmFormater == nullptr) return 0;
    if (!option_fits(kLibraryPathFormat, library_path) || !option_fits(kClassPathFormat, class_path)) return 0;

    // One JVM per process, and a refused second creation must not reach
    // JNI_CreateJavaVM: OpenJDK 17's answer JNI_EEXIST leaves its creation
    // state "in progress", after which JNI_GetCreatedJavaVMs finds no machine.
    if (machine_exists()) return 0;

    JavaVMInitArgs arguments{kCreationVersion, 0, nullptr, JNI_FALSE};
    if (JNI_GetDefaultJavaVMInitArgs(&arguments) < 0) return 0;
    arguments.version = kCreationVersion;  // the default query may have changed it

    if (!format_option(machine_interface->KovVtmFormater, library_path_option, kLibraryPathFormat, library_path) ||
        !format_option(machine_interface->KovVtmFormater, class_path_option, kClassPathFormat, class_path)) {
        return 0;
    }

    options[0] = JavaVMOption{class_path_option, nullptr};
    options[1] = JavaVMOption{library_path_option, nullptr};
    if (verbose != 0) {
        options[2] = JavaVMOption{verbose_option, nullptr};
        options[3] = JavaVMOption{nullptr, nullptr};
        arguments.nOptions = 3;
    } else {
        options[2] = JavaVMOption{nullptr, nullptr};
        arguments.nOptions = 2;
    }
    arguments.options = options;
    arguments.ignoreUnrecognized = JNI_TRUE;

    const jint created = JNI_CreateJavaVM(reinterpret_cast<JavaVM**>(java_vm), env, &arguments);
    return created >= 0 ? 1 : 0;
}

unsigned short KovJavNatGetCreateJavaVMs(void** java_vms, short length, short* count) {
    if (count == nullptr || (java_vms == nullptr && length > 0)) return 0;
    jsize found = 0;
    const jint result = JNI_GetCreatedJavaVMs(reinterpret_cast<JavaVM**>(java_vms), static_cast<jsize>(length), &found);
    store(count, static_cast<short>(found));
    return result == JNI_OK ? 1 : 0;
}

// The three JavaVM operations return JNI's code unchanged; a null machine or
// out-address is refused with JNI_EINVAL and no Java call.

long KovJavNatAttachCurrentThread(void* java_vm, void** env) {
    if (java_vm == nullptr || env == nullptr) return JNI_EINVAL;
    JavaVMAttachArgs attachment{kAttachmentVersion, nullptr, nullptr};
    return machine(java_vm)->AttachCurrentThread(env, &attachment);
}

long KovJavNatDetachCurrentThread(void* java_vm) {
    if (java_vm == nullptr) return JNI_EINVAL;
    return machine(java_vm)->DetachCurrentThread();
}

long KovJavNatTerminer(void* java_vm) {
    if (java_vm == nullptr) return JNI_EINVAL;
    return machine(java_vm)->DestroyJavaVM();
}
