// The module's units and its exported module operations.
#include "shell/units.h"

#include <new>

#include "servants/class_registry.h"
#include "servants/module_servant.h"
#include "shell/module_context.h"
#include "shell/marshallers.h"

using namespace kov;

// Set by unit 99 once the servant is activated and cleared by its stop; the ORB hooks take
// non-null as a started module.
CKovBiz* KovBizSCModule = nullptr;

#define KOV_DEFINE_MARSHALLER(Interface, offset) void* _marshaller_##Interface = nullptr;
KOV_KERNEL_MARSHALLERS(KOV_DEFINE_MARSHALLER)
KOV_SYSTEM_MARSHALLERS(KOV_DEFINE_MARSHALLER)
KOV_NETWORK_MARSHALLERS(KOV_DEFINE_MARSHALLER)
KOV_SECURITY_MARSHALLERS(KOV_DEFINE_MARSHALLER)
#undef KOV_DEFINE_MARSHALLER


namespace {

const typkovvtmsegment kNoSegment = {0, 2, nullptr};

// Tolerates a null unit and returns its argument, the value the start-entry calls hand back.
typkovvtmsegmentsdonnees* no_unit_segments(typkovvtmsegmentsdonnees* unit) {
    if (unit) unit->Segments[0] = unit->Segments[1] = kNoSegment;
    return unit;
}

// Each marshaller global with its server module's table and its getter's offset.
struct MarshallerSource {
    // Address of the global, not its value, so the table bound at fetch time is the one read.
    void** server_table;
    uint32_t offset;
    void** global;
};

#define KOV_KERNEL_SOURCE(Interface, offset) {&KovBizSCIntTrtKovKrnSC, offset, &_marshaller_##Interface},
#define KOV_SYSTEM_SOURCE(Interface, offset) {&KovBizSCIntTrtKovSysSC, offset, &_marshaller_##Interface},
#define KOV_NETWORK_SOURCE(Interface, offset) {&KovBizSCIntTrtKovNetSC, offset, &_marshaller_##Interface},
#define KOV_SECURITY_SOURCE(Interface, offset) {&KovBizSCIntTrtKovSecSC, offset, &_marshaller_##Interface},
// 24 kernel, 12 system, 2 network and 6 security sources, 44 in all, in list order.
const MarshallerSource kMarshallerSources[] = {
    KOV_KERNEL_MARSHALLERS(KOV_KERNEL_SOURCE) KOV_SYSTEM_MARSHALLERS(KOV_SYSTEM_SOURCE)
    KOV_NETWORK_MARSHALLERS(KOV_NETWORK_SOURCE) KOV_SECURITY_MARSHALLERS(KOV_SECURITY_SOURCE)};

// Skips a source whose server table is unbound, leaving its global as it was; otherwise calls the
// getter at its offset, e.g. offset 128 of the KovKrnSC table for IKovKrnFecha.
void fetch_marshallers() {
    for (const MarshallerSource& source : kMarshallerSources) {
        if (!*source.server_table) continue;
        auto getter = reinterpret_cast<krnsc::MarshallerGetter>(
            table_word(*source.server_table, source.offset));
        *source.global = getter();
    }
}

// The fixed loops over 1 to 45 in this module rely on this count.
static_assert(registry::kClassCount == 45, "the registry holds the 45 business classes");

// 0 while the runtime data is unbound, which is neither phase 3 nor phase 4.
int32_t vtm_phase() { return KovBizSCIntDonKovVtm ? field<vtm::Phase>(KovBizSCIntDonKovVtm) : 0; }

}  // namespace

// Unit 1 registers the business classes with their servant factories; the
// factories come with the servants.
uint16_t KovBizSCInitialiser1() {
    // Only start word 1 registers; any other start succeeds doing nothing, and KovBizSCTerminer1
    // keeps the same rule.
    if (shell::start_word() != 1) return 1;
    if (!KovBizSCIntTrtKovBiz || !KovBizSCIntTrtKovKrnSC || !KovBizSCIntDonPro) return 0;
    for (const registry::ClassEntry& entry : registry::kClasses) {
        const int n = entry.type_number;
        KovClasseHandle handle = shell::business_class(shell::global_context(), n);
        // Each class takes the type slot of its number in the Pro block, so type 3 uses
        // KovBizSCTypeClasse[2]; the first registration answering 0 fails the unit.
        const KovMot registered = call<krnsc::EnregistrerClasse>(
            KovBizSCIntTrtKovKrnSC, &KovBizSCIntDonPro->KovBizSCTypeClasse[n - 1], handle,
            reinterpret_cast<void*>(entry.factory));
        if (low16(registered) == 0) return 0;
    }
    return 1;
}

void KovBizSCTerminer1() {
    if (shell::start_word() != 1 || !KovBizSCIntTrtKovKrnSC || !KovBizSCIntDonPro) return;
    // Unregisters all 45 slots by number, whatever the registry held.
    for (int n = 1; n <= 45; ++n)
        call<krnsc::DesenregistrerClasse>(KovBizSCIntTrtKovKrnSC,
                                          &KovBizSCIntDonPro->KovBizSCTypeClasse[n - 1]);
}

typkovvtmsegmentsdonnees* KovBizSCDemarrer1(typkovvtmsegmentsdonnees* unit) {
    return no_unit_segments(unit);
}

// Unit 99 binds the marshallers and makes the module servant, which come with
// the servants. What the module's registration needs is checked before the
// servant is made, so that a start that cannot register leaves none behind.
uint16_t KovBizSCInitialiser99() {
    if (shell::start_word() != 1) return 1;
    // Each binding is read once into a local and the locals are used from here on.
    void* const server_module = load_binding(KovBizSCIntTrtKovKrnSC);
    typkovbizscpro* const pro = load_binding(KovBizSCIntDonPro);
    void* const business_data = load_binding(KovBizSCIntDonKovBiz);
    if (!server_module || !pro || !business_data) return 0;
    fetch_marshallers();
    // The servant activates itself with the ORB and throws nothing.
    CKovBiz* const servant = new (std::nothrow) CKovBiz();
    if (!servant) return 0;
    if (CORBA::is_nil(servant->ObjetCorba())) {
        // Not activated, so not known to the bridge: the module drops its
        // only hold on it, which destroys it.
        servant->_remove_ref();
        return 0;
    }
    // Published before the module's registration, so it stays set when EnregistrerModule answers
    // 0, until unit 99 stops.
    KovBizSCModule = servant;
    // The module cell lives at offset biz::CelluleModule inside the KovBiz data block.
    void* cellule_module = static_cast<char*>(business_data) + biz::CelluleModule;
    return low16(call<krnsc::EnregistrerModule>(server_module, &pro->KovBizSCTypeModule,
                                                cellule_module)) != 0
               ? 1
               : 0;
}

void KovBizSCTerminer99() {
    if (shell::start_word() != 1) return;
    void* const server_module = load_binding(KovBizSCIntTrtKovKrnSC);
    typkovbizscpro* const pro = load_binding(KovBizSCIntDonPro);
    void* const bridge = load_binding(KovBizSCIntTrtKovCrb);
    if (server_module && pro)
        call<krnsc::DesenregistrerModule>(server_module, &pro->KovBizSCTypeModule);
    if (KovBizSCModule && bridge)
        call<crb::LibererServant>(bridge, shell::global_context(), static_cast<void*>(KovBizSCModule));
    // Cleared even when the bridge is unbound and the servant was not released.
    KovBizSCModule = nullptr;
}

typkovvtmsegmentsdonnees* KovBizSCDemarrer99(typkovvtmsegmentsdonnees* unit) {
    return no_unit_segments(unit);
}

uint16_t KovBizSCReferencerClasses99() {
    // Only phase 3 references; other phases, including an unbound runtime, count as success.
    if (vtm_phase() != 3) return 1;
    if (!KovBizSCIntTrtKovCrb) return 0;
    return low16(call<crb::ReferencerClasses>(KovBizSCIntTrtKovCrb, shell::global_context(),
                                              u"KovBiz", 1u)) != 0
               ? 1
               : 0;
}

// The same bridge call with 0 instead of 1 dereferences, and only in phase 4.
void KovBizSCDereferencerClasses99() {
    if (vtm_phase() != 4 || !KovBizSCIntTrtKovCrb) return;
    call<crb::ReferencerClasses>(KovBizSCIntTrtKovCrb, shell::global_context(), u"KovBiz", 0u);
}

extern "C" uint32_t KovBizSCReferencerClasses() {
    return low16(KovBizSCReferencerClasses99()) != 0 ? 1 : 0;
}

extern "C" void KovBizSCDereferencerClasses() { KovBizSCDereferencerClasses99(); }

// Created objects counted by the bridge's data block, 0 while it is unbound.
extern "C" int32_t KovBizSCLireNbObjetsCrees() {
    void* const bridge_data = load_binding(KovBizSCIntDonKovCrb);
    return bridge_data ? field<crb::NbObjetsCrees>(bridge_data) : 0;
}

// 1 when the bridge data is unbound, 0 when the KovKrnSC table is, otherwise the sign-widened
// 16-bit answer of ArreterProgramme.
extern "C" int32_t KovBizSCArreterProgramme() {
    if (!load_binding(KovBizSCIntDonKovCrb)) return 1;
    void* const server_module = load_binding(KovBizSCIntTrtKovKrnSC);
    if (!server_module) return 0;
    return signed16(call<krnsc::ArreterProgramme>(server_module));
}
