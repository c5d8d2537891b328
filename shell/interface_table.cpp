// The module's interface table IntTrtKovBizSC_1_1_0: module services and the
// type and marshaller getters of the 45 business classes.
#include "shell/interface_table.h"

#include "shell/module_context.h"

using namespace kov;

namespace {

// Filled once, published to the kernel and then kept in the binding KovBizSCIntTrtKovBizSC; every
// caller whose requested version passes the check gets this same table.
IntTrtKovBizSC_1_1_0 interface_table;

// UTF-16 module name handed to the kernel when publishing and to the object manager when attach
// registration begins.
constexpr char16_t kModuleName[] = u"KovBizSC";

// Entry words at byte offsets 8 .. 100: index = (offset - 8) / 4.
constexpr int entry_index(uint32_t offset) { return static_cast<int>((offset - 8) / 4); }

using TypeGetter = KovTypeHandle (*)();

// Declares version 1.1.0, points every entry at the kernel's default entry (null while the kernel
// table is unbound), then overrides five entries; entry_index(84) = (84 - 8) / 4 = 19 holds
// TrouverType. Class getters land at type_number - 1, so type 1 fills slot 0.
void fill_interface_table() {
    interface_table.Majeure = 1;
    interface_table.Mineure = 1;
    interface_table.Correctif = 0;
    void* default_entry =
        KovBizSCIntTrtKovKrn ? table_word(KovBizSCIntTrtKovKrn, krn::EntreeParDefaut) : nullptr;
    for (void*& entry : interface_table.Entrees) entry = default_entry;
    interface_table.Entrees[entry_index(12)] = reinterpret_cast<void*>(KovBizSCSignaler);
    interface_table.Entrees[entry_index(16)] = reinterpret_cast<void*>(KovBizSCLireDonnees);
    interface_table.Entrees[entry_index(24)] = reinterpret_cast<void*>(KovBizSCDetacher);
    interface_table.Entrees[entry_index(28)] = reinterpret_cast<void*>(KovBizSCAttacher);
    interface_table.Entrees[entry_index(84)] = reinterpret_cast<void*>(KovBizSCTrouverType);
    for (const registry::ClassEntry& entry : registry::kClasses) {
        auto& getters = interface_table.Classes[entry.type_number - 1];
        getters.KovType = reinterpret_cast<KovBizSCGetterFn>(entry.type_getter);
        getters.MarshallerKovType = entry.marshaller_getter;
    }
}

}  // namespace

// Fills and publishes only while the binding is null, so later calls go straight to the version
// check. A publication whose low half is 0 returns null without storing, and the next call tries
// again; with no kernel table the table is stored unpublished. The requested parts are widened
// with their sign before ComparerVersion.
void* KovBizSCLireInterface(int16_t major, int16_t minor, int16_t patch) {
    if (load_binding(KovBizSCIntTrtKovBizSC) == nullptr) {
        fill_interface_table();
        if (void* const kernel = load_binding(KovBizSCIntTrtKovKrn)) {
            if (low16(call<krn::PublierInterface>(kernel, &interface_table,
                                                  static_cast<KovMot>(sizeof interface_table),
                                                  kModuleName)) == 0)
                return nullptr;
        }
        store_binding(KovBizSCIntTrtKovBizSC, &interface_table);
    }
    if (!KovBizSCIntTrtKovVtm) return nullptr;
    const KovMot verdict = call<vtm::ComparerVersion>(
        KovBizSCIntTrtKovVtm, 1u, 1u, 0u, static_cast<KovMot>(static_cast<int32_t>(major)),
        static_cast<KovMot>(static_cast<int32_t>(minor)),
        static_cast<KovMot>(static_cast<int32_t>(patch)));
    return low16(verdict) == 0 ? &interface_table : nullptr;
}

// A nonzero code goes to the system machine interface even when the kernel table is unbound; the
// kernel then signals p with its own current state.
KovMot KovBizSCSignaler(void* p, KovMot /*unused*/, KovMot code) {
    if (code != 0 && KovBizSCMachineInterfaceKovSys)
        call<sys::TransmettreCode>(KovBizSCMachineInterfaceKovSys, p, code);
    if (!KovBizSCIntTrtKovKrn) return 0;
    const KovMot etat = call<krn::LireEtat>(KovBizSCIntTrtKovKrn, p);
    return call<krn::Signaler>(KovBizSCIntTrtKovKrn, p, etat, u"KovBizSU", u"KovBiz", 0u, 0u, 0u);
}

typkovbizscdonnees* KovBizSCLireDonnees() { return KovBizSCIntDonKovBizSC; }

KovMot KovBizSCDetacher() {
    if (!KovBizSCIntTrtKovOms) return 0;
    return call<oms::Detacher>(KovBizSCIntTrtKovOms, shell::global_context(),
                               KovBizSCIntDonKovBizSC ? &KovBizSCIntDonKovBizSC->KovBizSCAttacheOms
                                                      : nullptr);
}

// Returns 0 without attaching when the object manager table is unbound or DebutEnregistrement
// answers 0; otherwise attaches between the two registration calls and returns 1 whatever Attacher
// answered.
uint16_t KovBizSCAttacher() {
    if (!KovBizSCIntTrtKovOms) return 0;
    if (low16(call<oms::DebutEnregistrement>(KovBizSCIntTrtKovOms, kModuleName)) == 0) return 0;
    call<oms::Attacher>(KovBizSCIntTrtKovOms, shell::global_context(),
                        KovBizSCIntDonKovBizSC ? &KovBizSCIntDonKovBizSC->KovBizSCAttacheOms
                                               : nullptr);
    call<oms::FinEnregistrement>(KovBizSCIntTrtKovOms);
    return 1;
}

// Tries type numbers 1 to 45 in turn and returns the registered type of the first class the object
// manager finds the same as classe; out is written only on a match and only when non-null.
KovTypeHandle KovBizSCTrouverType(KovOmsContexte ctx, KovClasseHandle classe, KovTypeHandle* out) {
    if (!KovBizSCIntTrtKovBiz || !KovBizSCIntTrtKovOms) return nullptr;
    for (int n = 1; n <= 45; ++n) {
        KovClasseHandle handle = shell::business_class(ctx, n);
        if (low16(call<oms::MemeClasse>(KovBizSCIntTrtKovOms, classe, handle)) != 0) {
            KovTypeHandle type = registry::registered_type(n);
            if (out) *out = type;
            return type;
        }
    }
    return nullptr;
}
