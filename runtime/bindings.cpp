/*
 * Defines the storage behind every binding declared in runtime/bindings.h. These namespace-scope
 * variables start zeroed until the start entry, bind-data and start set them, and pointer bindings
 * go through kov::load_binding and kov::store_binding.
 */
#include "runtime/bindings.h"

// The two 16-bit module numbers cannot use load_binding or store_binding, which accept only
// pointer globals.
uint16_t KovBizSCNumeroModule;
typkovvtmmachineinterface_1_1_0* KovBizSCMachineInterfaceKovVtm;
void* KovBizSCIntTrtKovVtm;
void* KovBizSCIntDonKovVtm;

void* KovBizSCIntTrtKovKrn;
void* KovBizSCIntTrtKovSys;
void* KovBizSCIntTrtKovNls;
void* KovBizSCIntTrtKovNet;
void* KovBizSCIntTrtKovOms;
void* KovBizSCIntTrtKovSec;
void* KovBizSCIntTrtKovOrb;
void* KovBizSCIntTrtKovMat;
void* KovBizSCIntTrtKovCrb;
void* KovBizSCIntTrtKovKrnSC;
void* KovBizSCIntTrtKovSysSC;
void* KovBizSCIntTrtKovNlsSC;
void* KovBizSCIntTrtKovNetSC;
void* KovBizSCIntTrtKovSecSC;
void* KovBizSCIntTrtKovOrbSC;
void* KovBizSCIntTrtKovMatSC;
void* KovBizSCIntTrtKovBiz;
uint16_t KovBizSCNumeroModuleKovBiz;

void* KovBizSCMachineInterfaceKovSys;
void* KovBizSCMachineInterfaceKovMat;
void* KovBizSCMachineInterfaceKovCrb;

void* KovBizSCIntDonKovKrn;
void* KovBizSCIntDonKovSys;
void* KovBizSCIntDonKovNls;
void* KovBizSCIntDonKovNet;
void* KovBizSCIntDonKovOms;
void* KovBizSCIntDonKovSec;
void* KovBizSCIntDonKovOrb;
void* KovBizSCIntDonKovMat;
void* KovBizSCIntDonKovCrb;
void* KovBizSCIntDonKovKrnSC;
void* KovBizSCIntDonKovSysSC;
void* KovBizSCIntDonKovNlsSC;
void* KovBizSCIntDonKovNetSC;
void* KovBizSCIntDonKovSecSC;
void* KovBizSCIntDonKovOrbSC;
void* KovBizSCIntDonKovMatSC;
void* KovBizSCIntDonKovBiz;

// Typed, unlike the void* bindings, so callers reach the 40- and 188-byte segment layouts
// directly.
typkovbizscdonnees* KovBizSCIntDonKovBizSC;
typkovbizscpro* KovBizSCIntDonPro;

IntTrtKovBizSC_1_1_0* KovBizSCIntTrtKovBizSC;
