// The machine-interface record the bootstrap hands to the virtual machine when
// the ORB, not the runtime, has loaded the module: string, library, file,
// output and environment services written on POSIX.
#ifndef KOV_SHELL_BOOTSTRAP_MACHINE_INTERFACE_POSIX_H
#define KOV_SHELL_BOOTSTRAP_MACHINE_INTERFACE_POSIX_H

#include "runtime/machine_interface.h"

// The bootstrap's record once loading has filled it; null before.
extern typkovvtmmachineinterface_1_1_0* KovVtmMachineInterfaceKovNat;

// Writes the string services (words 0, 12, 24, 32, 40) and clears the other
// words up to 84; words from 88 on are left as they are. Returns the record.
typkovvtmmachineinterface_1_1_0* KovVtmNatInitialiserMachineInterfacePosix(
    typkovvtmmachineinterface_1_1_0* record);

// Fills the bootstrap's static record completely (again at every call) and
// returns it.
typkovvtmmachineinterface_1_1_0* KovVtmNatLireMachineInterface();

#endif
