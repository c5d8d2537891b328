// The module's units and its exported module operations.
#include "shell/units.h"

#include <new>

#include "class_list.h"
#include "servant_factories.h"
#include "servants/core/module_servant.h"
#include "shell/bindings.h"
#include "shell/marshallers.h"

using namespace kov;

CKovBiz* KovBizSCModule = nullptr;

#define KOV_DEFINE_MARSHALLER(Interface) void* _marshaller_##Interface = nullptr;
KOV_KERNEL_MARSHALLERS(KOV_DEFINE_MARSHALLER)
KOV_SYSTEM_MARSHALLERS(KOV_DEFINE_MARSHALLER)
KOV_NETWORK_MARSHALLERS(KOV_DEFINE_MARSHALLER)
KOV_SECURITY_MARSHALLERS(KOV_DEFINE_MARSHALLER)
#undef KOV_DEFINE_MARSHALLER


namespace {

const typkovvtmsegment kNoSegment = {0, 2, nullptr};

typkovvtmsegmentsdonnees* no_unit_segments(typkovvtmsegmentsdonnees* unit) {
    if (unit) unit->Segments[0] = unit->Segments[1] = kNoSegment;
    return unit;
}

// Each marshaller global with the server module and byte offset of its getter.
struct MarshallerSource {
    void** server_table;
    void** global;
};

#define KOV_KERNEL_SOURCE(Interface) {&KovBizSCIntTrtKovKrnSC, &_marshaller_##Interface},
#define KOV_SYSTEM_SOURCE(Interface) {&KovBizSCIntTrtKovSysSC, &_marshaller_##Interface},
#define KOV_NETWORK_SOURCE(Interface) {&KovBizSCIntTrtKovNetSC, &_marshaller_##Interface},
#define KOV_SECURITY_SOURCE(Interface) {&KovBizSCIntTrtKovSecSC, &_marshaller_##Interface},
MarshallerSource marshaller_sources[] = {
    KOV_KERNEL_MARSHALLERS(KOV_KERNEL_SOURCE) KOV_SYSTEM_MARSHALLERS(KOV_SYSTEM_SOURCE)
    KOV_NETWORK_MARSHALLERS(KOV_NETWORK_SOURCE) KOV_SECURITY_MARSHALLERS(KOV_SECURITY_SOURCE)};

// Getter offsets in the order above: kernel +112+8(N-1), N = 1..24; system
// +108+8(N-1), N = 1..12; network +108, +116; security +108, +116, +124,
// +132, +156, +164 (the security module's getters leave a gap).
uint32_t marshaller_offset(size_t index) {
    static const uint32_t kNetwork[] = {108, 116};
    static const uint32_t kSecurity[] = {108, 116, 124, 132, 156, 164};
    if (index < 24) return 112 + 8 * static_cast<uint32_t>(index);
    if (index < 36) return 108 + 8 * static_cast<uint32_t>(index - 24);
    if (index < 38) return kNetwork[index - 36];
    return kSecurity[index - 38];
}

void fetch_marshallers() {
    size_t index = 0;
    for (MarshallerSource& source : marshaller_sources) {
        const uint32_t offset = marshaller_offset(index++);
        if (!*source.server_table) continue;
        auto getter = reinterpret_cast<krnsc::MarshallerGetter>(table_word(*source.server_table, offset));
        *source.global = getter();
    }
}

const KovBizSCFabrique kFactories[45] = {
#define KOV_FACTORY(N, factory) factory,
    KOV_FOR_EACH_FACTORY(KOV_FACTORY)
#undef KOV_FACTORY
};

KovClasseHandle read_business_class(int type_number) {
    auto getter = reinterpret_cast<biz::LireClasse>(
        table_word(KovBizSCIntTrtKovBiz, biz::lire_classe_offset(type_number)));
    return getter(shell::global_context());
}

int32_t vtm_phase() { return KovBizSCIntDonKovVtm ? field<vtm::Phase>(KovBizSCIntDonKovVtm) : 0; }

}  // namespace

// Unit 1 registers the business classes with their servant factories; the
// factories come with the servants.
uint16_t KovBizSCInitialiser1() {
    if (shell::start_word() != 1) return 1;
    if (!KovBizSCIntTrtKovBiz || !KovBizSCIntTrtKovKrnSC || !KovBizSCIntDonPro) return 0;
    for (int n = 1; n <= 45; ++n) {
        KovClasseHandle handle = read_business_class(n);
        const KovMot registered = call<krnsc::EnregistrerClasse>(
            KovBizSCIntTrtKovKrnSC, &KovBizSCIntDonPro->KovBizSCTypeClasse[n - 1], handle,
            reinterpret_cast<void*>(kFactories[n - 1]));
        if (low16(registered) == 0) return 0;
    }
    return 1;
}

void KovBizSCTerminer1() {
    if (shell::start_word() != 1 || !KovBizSCIntTrtKovKrnSC || !KovBizSCIntDonPro) return;
    for (int n = 1; n <= 45; ++n)
        call<krnsc::DesenregistrerClasse>(KovBizSCIntTrtKovKrnSC,
                                          &KovBizSCIntDonPro->KovBizSCTypeClasse[n - 1]);
}

typkovvtmsegmentsdonnees* KovBizSCDemarrer1(typkovvtmsegmentsdonnees* unit) {
    return no_unit_segments(unit);
}

// Unit 99 binds the marshallers and makes the module servant, which come with
// the servants.
uint16_t KovBizSCInitialiser99() {
    if (shell::start_word() != 1) return 1;
    fetch_marshallers();
    // The servant activates itself with the ORB; no ORB exception leaves here.
    try {
        KovBizSCModule = new (std::nothrow) CKovBiz();
    } catch (...) {
        KovBizSCModule = nullptr;
    }
    if (!KovBizSCModule) return 0;
    if (!KovBizSCIntTrtKovKrnSC || !KovBizSCIntDonPro || !KovBizSCIntDonKovBiz) return 0;
    void* cellule_module = static_cast<char*>(KovBizSCIntDonKovBiz) + biz::CelluleModule;
    return low16(call<krnsc::EnregistrerModule>(KovBizSCIntTrtKovKrnSC,
                                                &KovBizSCIntDonPro->KovBizSCTypeModule,
                                                cellule_module)) != 0
               ? 1
               : 0;
}

void KovBizSCTerminer99() {
    if (shell::start_word() != 1) return;
    if (KovBizSCIntTrtKovKrnSC && KovBizSCIntDonPro)
        call<krnsc::DesenregistrerModule>(KovBizSCIntTrtKovKrnSC,
                                          &KovBizSCIntDonPro->KovBizSCTypeModule);
    if (KovBizSCModule && KovBizSCIntTrtKovCrb)
        call<crb::LibererServant>(KovBizSCIntTrtKovCrb, shell::global_context(),
                                  static_cast<void*>(KovBizSCModule));
    KovBizSCModule = nullptr;
}

typkovvtmsegmentsdonnees* KovBizSCDemarrer99(typkovvtmsegmentsdonnees* unit) {
    return no_unit_segments(unit);
}

uint16_t KovBizSCReferencerClasses99() {
    if (vtm_phase() != 3) return 1;
    if (!KovBizSCIntTrtKovCrb) return 0;
    return low16(call<crb::ReferencerClasses>(KovBizSCIntTrtKovCrb, shell::global_context(),
                                              u"KovBiz", 1u)) != 0
               ? 1
               : 0;
}

void KovBizSCDereferencerClasses99() {
    if (vtm_phase() != 4 || !KovBizSCIntTrtKovCrb) return;
    call<crb::ReferencerClasses>(KovBizSCIntTrtKovCrb, shell::global_context(), u"KovBiz", 0u);
}

extern "C" uint32_t KovBizSCReferencerClasses() {
    return low16(KovBizSCReferencerClasses99()) != 0 ? 1 : 0;
}

extern "C" void KovBizSCDereferencerClasses() { KovBizSCDereferencerClasses99(); }

extern "C" int32_t KovBizSCLireNbObjetsCrees() {
    return KovBizSCIntDonKovCrb ? field<crb::NbObjetsCrees>(KovBizSCIntDonKovCrb) : 0;
}

extern "C" int32_t KovBizSCArreterProgramme() {
    if (!KovBizSCIntDonKovCrb) return 1;
    if (!KovBizSCIntTrtKovKrnSC) return 0;
    return signed16(call<krnsc::ArreterProgramme>(KovBizSCIntTrtKovKrnSC));
}
