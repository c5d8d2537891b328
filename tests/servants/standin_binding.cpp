#include "standin_binding.h"

#include "class_list.h"
#include "servant_factories.h"
#include "shell/bindings.h"
#include "shell/module.h"
#include "standin/runtime.h"

void bind_module_to_standin() {
    standin::Runtime& rt = standin::runtime();
    rt.log.recording = true;  // the tests read the runtime conversation
    rt.load(KovBizSCDemarrerModule, 3);
    rt.bind_all_data();
    KovBizSCIntTrtKovKrn = rt.module("KovKrn", 1).table.address();
    KovBizSCIntTrtKovOms = rt.module("KovOms", 1).table.address();
    KovBizSCIntTrtKovCrb = rt.module("KovCrb", 2).table.address();
    KovBizSCIntTrtKovKrnSC = rt.module("KovKrn", 8).table.address();
    KovBizSCIntTrtKovBiz = rt.module("KovBiz", 2).table.address();
#define KOV_REGISTER(N, factory)                                                \
    if (!KovBizSCIntDonPro->KovBizSCTypeClasse[N - 1])                          \
        KovBizSCIntDonPro->KovBizSCTypeClasse[N - 1] = rt.type_registration(N); \
    rt.factories.set(N, reinterpret_cast<void*>(&factory));
    KOV_FOR_EACH_FACTORY(KOV_REGISTER)
#undef KOV_REGISTER
}
