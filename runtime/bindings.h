// The module's bindings to the runtime: one global per runtime table, data
// block and machine interface, set by the start entry, bind-data and start,
// and read by the shell and the servants.
#ifndef KOV_RUNTIME_BINDINGS_H
#define KOV_RUNTIME_BINDINGS_H

#include <cstdint>

#include "runtime/machine_interface.h"
#include "runtime/module_records.h"
#include "runtime/runtime_interface.h"

// Handed over by the start entry.
extern uint16_t KovBizSCNumeroModule;
extern typkovvtmmachineinterface_1_1_0* KovBizSCMachineInterfaceKovVtm;
extern void* KovBizSCIntTrtKovVtm;
extern void* KovBizSCIntDonKovVtm;

// Tables bound by start, by (module name, kind).
extern void* KovBizSCIntTrtKovKrn;
extern void* KovBizSCIntTrtKovSys;
extern void* KovBizSCIntTrtKovNls;
extern void* KovBizSCIntTrtKovNet;
extern void* KovBizSCIntTrtKovOms;
extern void* KovBizSCIntTrtKovSec;
extern void* KovBizSCIntTrtKovOrb;
extern void* KovBizSCIntTrtKovMat;
extern void* KovBizSCIntTrtKovCrb;
extern void* KovBizSCIntTrtKovKrnSC;
extern void* KovBizSCIntTrtKovSysSC;
extern void* KovBizSCIntTrtKovNlsSC;
extern void* KovBizSCIntTrtKovNetSC;
extern void* KovBizSCIntTrtKovSecSC;
extern void* KovBizSCIntTrtKovOrbSC;
extern void* KovBizSCIntTrtKovMatSC;
extern void* KovBizSCIntTrtKovBiz;
extern uint16_t KovBizSCNumeroModuleKovBiz;

// Machine interfaces fetched by start.
extern void* KovBizSCMachineInterfaceKovSys;
extern void* KovBizSCMachineInterfaceKovMat;
extern void* KovBizSCMachineInterfaceKovCrb;

// Data blocks delivered by bind-data.
extern void* KovBizSCIntDonKovKrn;
extern void* KovBizSCIntDonKovSys;
extern void* KovBizSCIntDonKovNls;
extern void* KovBizSCIntDonKovNet;
extern void* KovBizSCIntDonKovOms;
extern void* KovBizSCIntDonKovSec;
extern void* KovBizSCIntDonKovOrb;
extern void* KovBizSCIntDonKovMat;
extern void* KovBizSCIntDonKovCrb;
extern void* KovBizSCIntDonKovKrnSC;
extern void* KovBizSCIntDonKovSysSC;
extern void* KovBizSCIntDonKovNlsSC;
extern void* KovBizSCIntDonKovNetSC;
extern void* KovBizSCIntDonKovSecSC;
extern void* KovBizSCIntDonKovOrbSC;
extern void* KovBizSCIntDonKovMatSC;
extern void* KovBizSCIntDonKovBiz;

// The module's own data segments, allocated by the runtime.
extern typkovbizscdonnees* KovBizSCIntDonKovBizSC;
extern typkovbizscpro* KovBizSCIntDonPro;

// The module's interface table once published (or filled without a kernel).
extern IntTrtKovBizSC_1_1_0* KovBizSCIntTrtKovBizSC;

namespace kov {

// The binding globals are read by any ORB thread while start, stop or the ORB
// exit hook may write them: every read and write is one atomic access (a plain
// load or store on x86). A call reads each binding it uses once, at its entry,
// and keeps it in a local for the rest of the call.
template <class T>
inline T* load_binding(T* const& global) {
    return __atomic_load_n(&global, __ATOMIC_ACQUIRE);
}
template <class T>
inline void store_binding(T*& global, T* value) {
    __atomic_store_n(&global, value, __ATOMIC_RELEASE);
}

}  // namespace kov

#endif
