// The module's own interface table and its entries.
#ifndef KOV_SHELL_INTERFACE_TABLE_H
#define KOV_SHELL_INTERFACE_TABLE_H

#include <cstdint>

#include "runtime/module_records.h"
#include "runtime/runtime_interface.h"

void* KovBizSCLireInterface(int16_t major, int16_t minor, int16_t patch);
KovMot KovBizSCSignaler(void* p, KovMot unused, KovMot code);
typkovbizscdonnees* KovBizSCLireDonnees();
KovMot KovBizSCDetacher();
uint16_t KovBizSCAttacher();
KovTypeHandle KovBizSCTrouverType(KovOmsContexte ctx, KovClasseHandle classe, KovTypeHandle* out);

// The type and marshaller getters of the 45 business classes.
#include "servants/class_registry.h"

#endif
