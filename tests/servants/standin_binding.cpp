/*
 * Loads the module into the process's runtime with logging on and binds its data. It then points
 * each KovBizSCIntTrt pointer at a runtime module table and walks kov::registry::kClasses. For
 * each class, a registration is filled only where slot n - 1 is still null, while the factory is
 * set every time.
 */
#include "standin_binding.h"

#include "runtime/bindings.h"
#include "servants/class_registry.h"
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
    for (const kov::registry::ClassEntry& entry : kov::registry::kClasses) {
        const int n = entry.type_number;
        // Type numbers start at 1, so type n lands in slot n - 1.
        if (!KovBizSCIntDonPro->KovBizSCTypeClasse[n - 1])
            KovBizSCIntDonPro->KovBizSCTypeClasse[n - 1] = rt.type_registration(n);
        rt.factories.set(n, reinterpret_cast<void*>(entry.factory));
    }
}
