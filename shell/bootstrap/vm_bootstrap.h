// The bootstrap that finds the runtime's virtual machine under KOV_HOME, loads
// its library and starts it, for a process that the ORB, not the runtime, runs.
#ifndef KOV_SHELL_BOOTSTRAP_VM_BOOTSTRAP_H
#define KOV_SHELL_BOOTSTRAP_VM_BOOTSTRAP_H

#include <cstdint>

#include "runtime/machine_interface.h"
#include "runtime/module_records.h"

extern "C" {

// A start callback: the virtual machine calls it with a buffer of its own and
// its machine interface, and starts the module the returned record names.
typedef typkovvtmmoduleademarrer* (*KovVtmLireModuleADemarrerFn)(
    char* buffer, typkovvtmmachineinterface_1_1_0* machine_interface);

// Entry points of the virtual machine's library; each returns a 16-bit result
// in a full word.
typedef uint32_t (*KovVtmMainExFn)(uint32_t word1, int32_t word2, uint32_t word3, uint32_t word4,
                                   uint32_t word5, KovVtmLireModuleADemarrerFn start_callback,
                                   uint32_t word7, int32_t word8, uint32_t word9,
                                   typkovvtmmachineinterface_1_1_0* machine_interface);
typedef uint32_t (*KovVtmTerminerModulesExFn)(uint32_t word);

// Loads the virtual machine (again at every call) and runs it. The second and
// eighth words reach it as 16-bit values widened with their sign. Returns the
// virtual machine's 16-bit result widened with its sign, or 0 when loading
// failed (one "Error KovVtm-" line has then been written on standard output).
int32_t KovVtmMain(uint32_t word1, uint32_t word2, uint32_t word3, uint32_t word4, uint32_t word5,
                   KovVtmLireModuleADemarrerFn start_callback, uint32_t word7, uint32_t word8,
                   uint32_t word9);

// Hands the word to the loaded virtual machine's module stop; its 16-bit
// result widened with its sign, or 0 when no virtual machine has been loaded.
int32_t KovVtmTerminerModules(uint32_t word);

}  // extern "C"

#endif
