// Start entry, module descriptor, bind-data, start and stop.
#include "shell/module.h"

#include "shell/module_context.h"
#include "shell/interface_table.h"
#include "shell/units.h"

using namespace kov;

namespace {

// Filled again by every call to KovBizSCDemarrerModule, which returns its address to the runtime.
typkovvtmdescripteurmodule descriptor;

// Written into both segment slots of every unit; it names no global.
const typkovvtmsegment kNoSegment = {0, 2, nullptr};

// The data blocks bind-data knows, in the order the names are compared.
struct DataBinding {
    const char* name;
    void** global;
};
// Searched in order by KovBizSCLierDonnees; the first name that compares equal receives the block.
const DataBinding kDataBindings[] = {
    {"KovKrn", &KovBizSCIntDonKovKrn},     {"KovSys", &KovBizSCIntDonKovSys},
    {"KovNls", &KovBizSCIntDonKovNls},     {"KovNet", &KovBizSCIntDonKovNet},
    {"KovOms", &KovBizSCIntDonKovOms},     {"KovSec", &KovBizSCIntDonKovSec},
    {"KovOrb", &KovBizSCIntDonKovOrb},     {"KovMat", &KovBizSCIntDonKovMat},
    {"KovCrb", &KovBizSCIntDonKovCrb},     {"KovKrnSC", &KovBizSCIntDonKovKrnSC},
    {"KovSysSC", &KovBizSCIntDonKovSysSC}, {"KovNlsSC", &KovBizSCIntDonKovNlsSC},
    {"KovNetSC", &KovBizSCIntDonKovNetSC}, {"KovSecSC", &KovBizSCIntDonKovSecSC},
    {"KovOrbSC", &KovBizSCIntDonKovOrbSC}, {"KovMatSC", &KovBizSCIntDonKovMatSC},
    {"KovBiz", &KovBizSCIntDonKovBiz},
    {"KovBizSC", reinterpret_cast<void**>(&KovBizSCIntDonKovBizSC)},
};

// A machine interface some modules' tables hand out, fetched right after the
// table is bound; null fails the start.
enum class MachineInterface { None, Sys, Mat, Crb };

// One runtime table to bind: name and kind go to LireInterfaceModule, so KovKrn with kind 1 and
// KovKrn with kind 8 fill different globals.
struct TableBinding {
    const char* name;
    uint32_t kind;
    void** global;
    MachineInterface then_fetch;
};
// Bound in this order; the machine interfaces of KovSys, KovMat and KovCrb are read as soon as
// their own tables arrive.
const TableBinding kTableBindings[] = {
    {"KovKrn", 1, &KovBizSCIntTrtKovKrn, MachineInterface::None},
    {"KovSys", 1, &KovBizSCIntTrtKovSys, MachineInterface::Sys},
    {"KovNls", 1, &KovBizSCIntTrtKovNls, MachineInterface::None},
    {"KovNet", 1, &KovBizSCIntTrtKovNet, MachineInterface::None},
    {"KovOms", 1, &KovBizSCIntTrtKovOms, MachineInterface::None},
    {"KovSec", 1, &KovBizSCIntTrtKovSec, MachineInterface::None},
    {"KovOrb", 1, &KovBizSCIntTrtKovOrb, MachineInterface::None},
    {"KovMat", 1, &KovBizSCIntTrtKovMat, MachineInterface::Mat},
    {"KovCrb", 2, &KovBizSCIntTrtKovCrb, MachineInterface::Crb},
    {"KovKrn", 8, &KovBizSCIntTrtKovKrnSC, MachineInterface::None},
    {"KovSys", 8, &KovBizSCIntTrtKovSysSC, MachineInterface::None},
    {"KovNls", 8, &KovBizSCIntTrtKovNlsSC, MachineInterface::None},
    {"KovNet", 8, &KovBizSCIntTrtKovNetSC, MachineInterface::None},
    {"KovSec", 8, &KovBizSCIntTrtKovSecSC, MachineInterface::None},
    {"KovOrb", 8, &KovBizSCIntTrtKovOrbSC, MachineInterface::None},
    {"KovMat", 8, &KovBizSCIntTrtKovMatSC, MachineInterface::None},
    {"KovBiz", 2, &KovBizSCIntTrtKovBiz, MachineInterface::None},
};

// Stores the fetched interface even when null, so a failed fetch clears any value from an earlier
// start.
bool fetch_machine_interface(MachineInterface which, void* table) {
    switch (which) {
        case MachineInterface::None:
            return true;
        case MachineInterface::Sys:
            KovBizSCMachineInterfaceKovSys = call<sys::LireMachineInterface>(table);
            return KovBizSCMachineInterfaceKovSys != nullptr;
        case MachineInterface::Mat:
            KovBizSCMachineInterfaceKovMat = call<mat::LireMachineInterface>(table);
            return KovBizSCMachineInterfaceKovMat != nullptr;
        case MachineInterface::Crb:
            KovBizSCMachineInterfaceKovCrb = call<crb::LireMachineInterface>(table);
            return KovBizSCMachineInterfaceKovCrb != nullptr;
    }
    return false;
}

// Binds every runtime table in order; the first one missing ends the pass.
bool bind_runtime() {
    if (!KovBizSCIntTrtKovVtm) return false;
    for (const TableBinding& binding : kTableBindings) {
        void* const table = call<vtm::LireInterfaceModule>(KovBizSCIntTrtKovVtm, binding.name,
                                                            binding.kind, 1u, 1u, 0u);
        // Stored before the null test so that a missing table clears the global an earlier start
        // left, while the globals after it keep theirs.
        store_binding(*binding.global, table);
        if (!table) return false;
        if (!fetch_machine_interface(binding.then_fetch, table)) return false;
    }
    KovBizSCNumeroModuleKovBiz =
        low16(call<vtm::LireNumeroModule>(KovBizSCIntTrtKovVtm, "KovBiz", 2u));
    // KovBizSCNumeroModule holds the low 16 bits given at start, widened here with its sign:
    // 0xFFFF reaches InitialiserModule as -1.
    const int32_t module_number = static_cast<int16_t>(KovBizSCNumeroModule);
    if (low16(call<nls::InitialiserModule>(KovBizSCIntTrtKovNls,
                                           static_cast<KovMot>(module_number), 0u, 0u)) == 0)
        return false;
    // Fills and stores this module's interface table at the end of every successful pass.
    KovBizSCLireInterface(1, 1, 0);  // publication is not tested
    return true;
}

// Attaches the module to the object manager when the object manager asks for
// it. A table left unbound by an earlier failed start fails this start rather
// than being called through.
bool attach_object_manager() {
    if (!KovBizSCIntTrtKovOms) return false;
    // Asked only when the object manager is active, its data block is bound and its
    // AttachementActif field is nonzero; not being asked counts as success.
    const bool asked = low16(call<oms::Actif>(KovBizSCIntTrtKovOms)) != 0 &&
                       KovBizSCIntDonKovOms != nullptr &&
                       field<oms::AttachementActif>(KovBizSCIntDonKovOms) != 0;
    if (!asked) return true;
    return KovBizSCAttacher() != 0;
}

// Class (de)referencing runs only when the runtime's phase and mode ask for it.
bool referencing_wanted() {
    if (shell::start_word() != 1) return false;
    if (!KovBizSCIntDonKovVtm) return true;  // phase unknown: not phase 1
    // Example: phase 1 with mode 6 references, phase 1 with mode 2 does not, and any other phase
    // does.
    return field<vtm::Phase>(KovBizSCIntDonKovVtm) != 1 ||
           field<vtm::Mode>(KovBizSCIntDonKovVtm) == 6;
}

}  // namespace

// Records the module number (cut to 16 bits), the runtime's machine interface, table and data
// first, since bind-data and start read them later; then fills the descriptor with version 110 and
// this module's callbacks, names the two module segments' globals, clears every unit's segments
// and lets units 1 and 99 set theirs.
extern "C" typkovvtmdescripteurmodule* KovBizSCDemarrerModule(
    uint32_t numero_module, typkovvtmmachineinterface_1_1_0* machine_interface, void* table,
    void* data) {
    KovBizSCNumeroModule = static_cast<uint16_t>(numero_module);
    KovBizSCMachineInterfaceKovVtm = machine_interface;
    KovBizSCIntTrtKovVtm = table;
    KovBizSCIntDonKovVtm = data;

    descriptor.VersionDescripteur = 110;
    descriptor.VersionModule[0] = 1;
    descriptor.VersionModule[1] = 0;
    descriptor.VersionModule[2] = 0;
    descriptor.TypeModule = 8;
    descriptor.LireInterface = KovBizSCLireInterface;
    descriptor.Demarrer = KovBizSCDemarrer;
    descriptor.Terminer = KovBizSCTerminer;
    descriptor.LierDonnees = KovBizSCLierDonnees;
    descriptor.Reserve = 0;
    descriptor.SegmentsModule.Segments[0] = {
        40, 2, reinterpret_cast<void**>(&KovBizSCIntDonKovBizSC)};
    descriptor.SegmentsModule.Segments[1] = {188, 2, reinterpret_cast<void**>(&KovBizSCIntDonPro)};
    for (typkovvtmsegmentsdonnees& unit : descriptor.SegmentsUnites)
        unit.Segments[0] = unit.Segments[1] = kNoSegment;
    KovBizSCDemarrer1(&descriptor.SegmentsUnites[0]);
    KovBizSCDemarrer99(&descriptor.SegmentsUnites[1]);
    return &descriptor;
}

// Returns 1 when the runtime gave no string comparison; on a match stores block and returns 0,
// otherwise returns the low half of the last comparison, the one against KovBizSC.
uint16_t KovBizSCLierDonnees(const char* module_name, void* block) {
    if (!KovBizSCMachineInterfaceKovVtm || !KovBizSCMachineInterfaceKovVtm->KovVtmComparerChaines)
        return 1;
    uint16_t order = 1;
    for (const DataBinding& binding : kDataBindings) {
        order = low16(KovBizSCMachineInterfaceKovVtm->KovVtmComparerChaines(module_name,
                                                                              binding.name));
        if (order == 0) {
            store_binding(*binding.global, block);
            return 0;
        }
    }
    return order;
}

// Binds the runtime on start word 1, and also on any start that finds the kernel table unbound.
// The steps then run in order and the first that fails returns 0, skipping the rest; units 1 and
// 99 need the tables that binding stored.
uint16_t KovBizSCDemarrer() {
    if (shell::start_word() == 1 || KovBizSCIntTrtKovKrn == nullptr) {
        if (!bind_runtime()) return 0;
    }
    if (!attach_object_manager()) return 0;
    if (low16(KovBizSCInitialiser1()) == 0) return 0;
    if (low16(KovBizSCInitialiser99()) == 0) return 0;
    if (referencing_wanted() && KovBizSCReferencerClasses() == 0) return 0;
    return 1;
}

// Undoes the start in reverse: dereferencing, then unit 99, then unit 1; the object manager
// attachment is not undone here.
void KovBizSCTerminer() {
    if (referencing_wanted()) KovBizSCDereferencerClasses();
    KovBizSCTerminer99();
    KovBizSCTerminer1();
}
