// The module as the runtime loads it: start entry, descriptor and callbacks.
#ifndef KOV_SHELL_MODULE_H
#define KOV_SHELL_MODULE_H

#include <cstdint>

#include "runtime/module_records.h"

extern "C" typkovvtmdescripteurmodule* KovBizSCDemarrerModule(
    uint32_t numero_module, typkovvtmmachineinterface_1_1_0* machine_interface, void* table,
    void* data);

uint16_t KovBizSCLierDonnees(const char* module_name, void* block);
uint16_t KovBizSCDemarrer();
void KovBizSCTerminer();

#endif
