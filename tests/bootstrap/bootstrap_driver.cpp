// Runs the bootstrap of libKovBizSC.so in a process of its own, so that a test
// can give it an environment and read what it writes on standard output.
//
// Usage: bootstrap_driver command...
//   main W1 W2 W3 W4 W5 W7 W8 W9   KovVtmMain with the driver's start callback
//                                  as sixth word
//   terminer W                     KovVtmTerminerModules (W)
// Each command prints its widened result on a line of its own.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/bootstrap/vm_bootstrap.h"

namespace {

typkovvtmmoduleademarrer start_record;

// Names the module "Driver" through the machine interface it is given.
typkovvtmmoduleademarrer* driver_start_callback(char* buffer,
                                                typkovvtmmachineinterface_1_1_0* machine_interface) {
    machine_interface->KovVtmCopierChaine(buffer, 50, "Driver");
    machine_interface->KovVtmCopierChaine(start_record.NomModule, 50, buffer);
    return &start_record;
}

uint32_t word(const char* text) { return static_cast<uint32_t>(std::strtoul(text, nullptr, 0)); }

int usage() {
    std::fprintf(stderr, "usage: bootstrap_driver (main W1 W2 W3 W4 W5 W7 W8 W9 | terminer W)...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc;) {
        if (std::strcmp(argv[i], "main") == 0 && i + 8 < argc) {
            char** w = argv + i + 1;
            const int32_t result = KovVtmMain(word(w[0]), word(w[1]), word(w[2]), word(w[3]),
                                              word(w[4]), driver_start_callback, word(w[5]),
                                              word(w[6]), word(w[7]));
            std::printf("KovVtmMain -> %d\n", static_cast<int>(result));
            i += 9;
        } else if (std::strcmp(argv[i], "terminer") == 0 && i + 1 < argc) {
            const int32_t result = KovVtmTerminerModules(word(argv[i + 1]));
            std::printf("KovVtmTerminerModules -> %d\n", static_cast<int>(result));
            i += 2;
        } else {
            return usage();
        }
        std::fflush(stdout);
    }
    return 0;
}
