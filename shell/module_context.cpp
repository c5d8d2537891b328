/*
 * Reads through the bound globals: the start counter of the module's data block, the object
 * manager's global context cell, and class getters in the business module's table.
 */
#include "shell/module_context.h"

namespace kov::shell {

uint32_t start_word() {
    return KovBizSCIntDonKovBizSC ? KovBizSCIntDonKovBizSC->KovBizSCCompteurDemarrages : 0;
}

KovOmsContexte global_context() {
    return KovBizSCIntDonKovOms
               ? static_cast<char*>(KovBizSCIntDonKovOms) + kov::oms::ContexteGlobal
               : nullptr;
}

KovClasseHandle business_class(KovOmsContexte ctx, int type_number) {
    auto getter = reinterpret_cast<kov::biz::LireClasse>(
        kov::table_word(KovBizSCIntTrtKovBiz, kov::biz::lire_classe_offset(type_number)));
    return getter(ctx);
}

}  // namespace kov::shell
