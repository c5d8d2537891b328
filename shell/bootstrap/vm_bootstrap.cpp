// Finds the runtime's installation through KOV_HOME, checks it, loads the
// virtual machine's library and forwards the two entry points to it.
#include "shell/bootstrap/vm_bootstrap.h"

#include <initializer_list>

#include "runtime/runtime_interface.h"
#include "shell/bootstrap/machine_interface_posix.h"
#include "shell/bootstrap/posix_services.h"

using namespace kov::bootstrap;

namespace {

// Entry points of the last library loaded; the library itself stays open.
KovVtmMainExFn vm_main = nullptr;
KovVtmTerminerModulesExFn vm_stop_modules = nullptr;

// Room for KOV_HOME (cut at 256 characters), the "/" added on top and the NUL.
char home[kNameLimit + 2];

// Builds a path from its parts with the copy and append services. Refuses
// (false) when it would be longer than the limit: a cut path names another file.
bool build_path(char* out, uint32_t limit, std::initializer_list<const char*> parts) {
    uint32_t length = 0;
    for (const char* part : parts) length += text_length(part);
    if (length > limit) return false;
    out[0] = '\0';
    for (const char* part : parts) append_text(out, limit, part);
    return true;
}

// Builds a message from its parts, cut at the limit, and writes it as a line.
void print_message(uint32_t limit, std::initializer_list<const char*> parts) {
    char message[kLongLimit + 1];
    message[0] = '\0';
    for (const char* part : parts) append_text(message, limit, part);
    print_line(message);
}

void print_invalid_home() { print_line("Error KovVtm-0 : KOV_HOME is invalid."); }

bool load_virtual_machine() {
    KovVtmMachineInterfaceKovNat = KovVtmNatLireMachineInterface();

    const HomeRead read = read_home(home);
    if (read == HomeRead::Unset) return false;  // the reader has written message 1
    if (home[0] == '\0') {
        print_line("Error KovVtm-0 : Can't read KOV_HOME.");
        return false;
    }
    if (read == HomeRead::TooLong) {
        print_invalid_home();
        return false;
    }

    char check_path[kNameLimit + 1];
    if (!build_path(check_path, kNameLimit, {home, "misc", "/", "unidata.txt"}) ||
        file_exists(check_path) == 0) {
        print_invalid_home();
        return false;
    }

    char name[kNameLimit + 1];
    library_name("kovvtm", name);
    char path[kLongLimit + 1];
    if (!build_path(path, kLongLimit, {home, "kovvtm", "/", "bin", "/", name})) {
        print_invalid_home();
        return false;
    }

    char loader_text[kNameLimit + 1];
    void* library = open_library(path, loader_text, kNameLimit);
    if (library == nullptr) {
        print_message(kLongLimit,
                      {"Error KovVtm-4 : '", name, "' is not found: ", loader_text, "."});
        return false;
    }

    vm_main = reinterpret_cast<KovVtmMainExFn>(find_symbol(library, "KovVtmMainEx"));
    if (vm_main == nullptr) {
        print_message(kNameLimit, {"Error KovVtm-5 : 'KovVtmMainEx' not found in '", name, "'."});
        return false;
    }
    vm_stop_modules =
        reinterpret_cast<KovVtmTerminerModulesExFn>(find_symbol(library, "KovVtmTerminerModulesEx"));
    if (vm_stop_modules == nullptr) {
        print_message(kNameLimit,
                      {"Error KovVtm-5 : 'KovVtmTerminerModulesEx' not found in '", name, "'."});
        return false;
    }
    return true;
}

}  // namespace

extern "C" int32_t KovVtmMain(uint32_t word1, uint32_t word2, uint32_t word3, uint32_t word4,
                              uint32_t word5, KovVtmLireModuleADemarrerFn start_callback,
                              uint32_t word7, uint32_t word8, uint32_t word9) {
    if (!load_virtual_machine()) return 0;
    const uint32_t result = vm_main(word1, kov::signed16(word2), word3, word4, word5,
                                    start_callback, word7, kov::signed16(word8), word9,
                                    KovVtmMachineInterfaceKovNat);
    return kov::signed16(result);
}

extern "C" int32_t KovVtmTerminerModules(uint32_t word) {
    if (vm_stop_modules == nullptr) return 0;
    return kov::signed16(vm_stop_modules(word));
}
