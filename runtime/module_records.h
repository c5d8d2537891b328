// Records the module owns and hands to the runtime, laid out exactly as the
// runtime reads them (32-bit addresses).
#ifndef KOV_RUNTIME_MODULE_RECORDS_H
#define KOV_RUNTIME_MODULE_RECORDS_H

#include <cstddef>
#include <cstdint>

#include "runtime/machine_interface.h"

extern "C" {

// One data segment the runtime allocates for a module: its byte size (0 for
// none), its memory class (always 2) and the pointer variable it fills.
struct typkovvtmsegment {
    uint32_t Taille;
    uint32_t ClasseMemoire;
    void** AdresseVariable;
};

// A pair of data-segment declarations.
struct typkovvtmsegmentsdonnees {
    typkovvtmsegment Segments[2];
};

typedef void* (*KovVtmLireInterfaceFn)(int16_t major, int16_t minor, int16_t patch);
typedef uint16_t (*KovVtmDemarrerFn)();
typedef void (*KovVtmTerminerFn)();
typedef uint16_t (*KovVtmLierDonneesFn)(const char* name, void* block);

// The static descriptor a module's start entry returns.
struct typkovvtmdescripteurmodule {
    uint16_t VersionDescripteur;             // 110
    uint16_t VersionModule[3];               // 1, 0, 0
    uint32_t TypeModule;                     // 8: CORBA server module
    KovVtmLireInterfaceFn LireInterface;
    KovVtmDemarrerFn Demarrer;
    KovVtmTerminerFn Terminer;
    KovVtmLierDonneesFn LierDonnees;
    uint32_t Reserve;
    typkovvtmsegmentsdonnees SegmentsModule;
    typkovvtmsegmentsdonnees SegmentsUnites[24];
};

// The module's first data segment (40 bytes), allocated by the runtime.
struct typkovbizscdonnees {
    uint32_t KovBizSCCompteurDemarrages;  // the start word, maintained by the runtime
    uint32_t KovBizSCAttacheOms;          // cell passed to the object-manager attachment
    uint32_t NonUtilise[8];
};

// The module's second data segment (188 bytes): the class registrations.
struct typkovbizscpro {
    uint32_t NonUtilise;
    void* KovBizSCTypeClasse[45];  // word N (byte 4N): registration of business class N
    void* KovBizSCTypeModule;      // byte 184: the module's registration
};

// The start record a start callback hands to the virtual machine.
struct typkovvtmmoduleademarrer {
    char NomModule[52];
    typkovvtmdescripteurmodule* (*DemarrerModule)(uint32_t, typkovvtmmachineinterface_1_1_0*, void*,
                                                  void*);
    uint32_t TypeModule;
    uint8_t Octet60;
    uint8_t Reserve61[51];
    uint32_t Mot112;
    uint32_t Mot116;
};

// The module's own interface table, version 1.1.0 (464 bytes).
typedef void* (*KovBizSCGetterFn)();
struct IntTrtKovBizSC_1_1_0 {
    uint16_t Majeure;
    uint16_t Mineure;
    uint16_t Correctif;
    uint16_t NonEcrit;
    void* Entrees[24];  // byte 8 .. 100: module services and default entries
    struct {
        KovBizSCGetterFn KovType;         // byte 104 + 8(N-1)
        KovBizSCGetterFn MarshallerKovType;  // byte 108 + 8(N-1)
    } Classes[45];
};

// A module's start entry: (module number, machine interface, the virtual
// machine's table, its data block) -> descriptor.
typedef typkovvtmdescripteurmodule* (*KovVtmDemarrerModuleFn)(uint32_t numero,
                                                              typkovvtmmachineinterface_1_1_0* mi,
                                                              void* table, void* data);

}  // extern "C"

static_assert(sizeof(typkovvtmsegment) == 12, "");
static_assert(sizeof(typkovvtmsegmentsdonnees) == 24, "");
static_assert(sizeof(typkovvtmdescripteurmodule) == 632, "");
static_assert(offsetof(typkovvtmdescripteurmodule, VersionDescripteur) == 0, "");
static_assert(offsetof(typkovvtmdescripteurmodule, VersionModule) == 2, "");
static_assert(offsetof(typkovvtmdescripteurmodule, TypeModule) == 8, "");
static_assert(offsetof(typkovvtmdescripteurmodule, LireInterface) == 12, "");
static_assert(offsetof(typkovvtmdescripteurmodule, Demarrer) == 16, "");
static_assert(offsetof(typkovvtmdescripteurmodule, Terminer) == 20, "");
static_assert(offsetof(typkovvtmdescripteurmodule, LierDonnees) == 24, "");
static_assert(offsetof(typkovvtmdescripteurmodule, Reserve) == 28, "");
static_assert(offsetof(typkovvtmdescripteurmodule, SegmentsModule) == 32, "");
static_assert(offsetof(typkovvtmdescripteurmodule, SegmentsUnites) == 56, "");
static_assert(sizeof(typkovbizscdonnees) == 40, "");
static_assert(offsetof(typkovbizscdonnees, KovBizSCAttacheOms) == 4, "");
static_assert(sizeof(typkovbizscpro) == 188, "");
static_assert(offsetof(typkovbizscpro, KovBizSCTypeClasse) == 4, "");
static_assert(offsetof(typkovbizscpro, KovBizSCTypeModule) == 184, "");
static_assert(sizeof(IntTrtKovBizSC_1_1_0) == 464, "");
static_assert(offsetof(IntTrtKovBizSC_1_1_0, Entrees) == 8, "");
static_assert(offsetof(IntTrtKovBizSC_1_1_0, Classes) == 104, "");
static_assert(sizeof(typkovvtmmoduleademarrer) == 120, "");
static_assert(offsetof(typkovvtmmoduleademarrer, DemarrerModule) == 52, "");
static_assert(offsetof(typkovvtmmoduleademarrer, TypeModule) == 56, "");
static_assert(offsetof(typkovvtmmoduleademarrer, Octet60) == 60, "");
static_assert(offsetof(typkovvtmmoduleademarrer, Mot112) == 112, "");
static_assert(offsetof(typkovvtmmoduleademarrer, Mot116) == 116, "");

#endif
