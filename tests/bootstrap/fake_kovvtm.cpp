// A stand-in for the virtual machine's library libkovvtm.so, as the bootstrap
// loads it from a KOV_HOME tree. Its entry points print on standard output the
// words they were given and return the value of FAKE_VTM_RESULT (any 32-bit
// word, so that the high half can carry noise). Built three times: complete,
// without KovVtmMainEx, and without KovVtmTerminerModulesEx.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "runtime/machine_interface.h"
#include "runtime/module_records.h"

namespace {

uint32_t chosen_result() {
    const char* text = std::getenv("FAKE_VTM_RESULT");
    return text != nullptr ? static_cast<uint32_t>(std::strtoul(text, nullptr, 0)) : 0;
}

}  // namespace

#ifndef FAKE_WITHOUT_MAIN
typedef typkovvtmmoduleademarrer* (*StartCallback)(char*, typkovvtmmachineinterface_1_1_0*);

// The sixth word is shown by calling it (the module name it returns), the
// tenth by saying whether it is the bootstrap's exported record and by using
// one of its services.
extern "C" uint32_t KovVtmMainEx(uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w4, uint32_t w5,
                                 StartCallback start_callback, uint32_t w7, uint32_t w8,
                                 uint32_t w9, typkovvtmmachineinterface_1_1_0* record) {
    char buffer[64] = "";
    const typkovvtmmoduleademarrer* start =
        start_callback != nullptr ? start_callback(buffer, record) : nullptr;

    auto exported = static_cast<typkovvtmmachineinterface_1_1_0**>(
        dlsym(RTLD_DEFAULT, "KovVtmMachineInterfaceKovNat"));
    const bool is_exported = exported != nullptr && *exported == record;
    char probe_name[260] = "";
    if (record != nullptr && record->KovVtmNomBibliotheque != nullptr)
        record->KovVtmNomBibliotheque("probe", probe_name);

    std::printf("KovVtmMainEx %08x %08x %08x %08x %08x [%s] %08x %08x %08x [%s %s]\n", w1, w2, w3,
                w4, w5, start != nullptr ? start->NomModule : "no callback", w7, w8, w9,
                is_exported ? "KovVtmMachineInterfaceKovNat" : "another record", probe_name);
    std::fflush(stdout);
    return chosen_result();
}
#endif

#ifndef FAKE_WITHOUT_STOP
extern "C" uint32_t KovVtmTerminerModulesEx(uint32_t word) {
    std::printf("KovVtmTerminerModulesEx %08x\n", word);
    std::fflush(stdout);
    return chosen_result();
}
#endif
