// The module's start entry and its function table.
#include "javabridge/kovjavnat.h"

// Null until KovJavNatDemarrerModule stores the interface it is handed; each later call replaces
// it.
typkovvtmmachineinterface_1_1_0* KovJavNatMachineInterfaceKovVtm = nullptr;

namespace {
typkovjavnatdescripteur KovJavNatDescripteur;
}

typkovjavnatdescripteur* KovJavNatDemarrerModule(typkovvtmmachineinterface_1_1_0* machine_interface) {
    KovJavNatMachineInterfaceKovVtm = machine_interface;
// Each table entry becomes an assignment of the same-named global function's address; index goes
// unused.
#define KOVJAVNAT_TABLE_FILL(index, name) KovJavNatDescripteur.name = &::name;
    KOVJAVNAT_TABLE(KOVJAVNAT_TABLE_FILL)
#undef KOVJAVNAT_TABLE_FILL
    return &KovJavNatDescripteur;
}
