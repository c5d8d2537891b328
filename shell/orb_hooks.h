// The hooks through which an ORB process loads and unloads the module, and the
// start callback that names this module to the virtual machine.
#ifndef KOV_SHELL_ORB_HOOKS_H
#define KOV_SHELL_ORB_HOOKS_H

#include <cstdint>

#include "runtime/machine_interface.h"
#include "runtime/module_records.h"

// The major.minor prefix of the ORB the module is built with: an ORB whose
// version string does not begin with it is refused.
constexpr const char kOrbVersionPrefix[] = "4.2.";

extern "C" {
int mico_module_init(const char* orb_version);
void mico_module_exit();
}

typkovvtmmoduleademarrer* KovBizSCLireModuleADemarrer(char* buffer,
                                                      typkovvtmmachineinterface_1_1_0* mi);

#endif
