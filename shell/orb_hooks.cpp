// The ORB module hooks: init starts the runtime's virtual machine, which loads
// and starts this module; exit stops the runtime's server program again when
// the module's objects allow it.
#include "shell/orb_hooks.h"

#include <cstring>

#include "runtime/bindings.h"
#include "shell/bootstrap/vm_bootstrap.h"
#include "shell/module.h"
#include "shell/units.h"

namespace {

// Count of created objects taken right after init started the virtual
// machine; 0 also means init has not started it.
int32_t recorded_count = 0;

typkovvtmmoduleademarrer start_record;

constexpr char kModuleName[] = "KovBiz";
constexpr uint32_t kNameLimit = 50;

}  // namespace

typkovvtmmoduleademarrer* KovBizSCLireModuleADemarrer(char* buffer,
                                                      typkovvtmmachineinterface_1_1_0* mi) {
    if (mi && mi->KovVtmCopierChaine) {
        if (buffer) mi->KovVtmCopierChaine(buffer, kNameLimit, kModuleName);
        mi->KovVtmCopierChaine(start_record.NomModule, kNameLimit, kModuleName);
    }
    start_record.DemarrerModule = KovBizSCDemarrerModule;
    start_record.TypeModule = 8;
    start_record.Octet60 = 0;
    start_record.Mot112 = 0;
    start_record.Mot116 = 0;
    return &start_record;
}

extern "C" int mico_module_init(const char* orb_version) {
    if (!orb_version || std::strncmp(orb_version, kOrbVersionPrefix, sizeof kOrbVersionPrefix - 1) != 0)
        return 0;
    if (KovBizSCModule) return 1;
    const int32_t result = KovVtmMain(0, 0, 0, 0, 0, KovBizSCLireModuleADemarrer, 6, 0, 0);
    if (kov::low16(static_cast<uint32_t>(result)) != 0) return 0;
    recorded_count = KovBizSCLireNbObjetsCrees();
    return KovBizSCModule ? 1 : 0;
}

extern "C" void mico_module_exit() {
    if (recorded_count == 0 || KovBizSCModule == nullptr) return;
    if (KovBizSCLireNbObjetsCrees() < recorded_count) return;
    if (kov::low16(static_cast<uint32_t>(KovBizSCArreterProgramme())) == 0) return;
    recorded_count = 0;
    // A servant call in flight keeps the copies it took at its entry.
    kov::store_binding(KovBizSCIntTrtKovKrnSC, static_cast<void*>(nullptr));
    kov::store_binding(KovBizSCIntDonKovKrnSC, static_cast<void*>(nullptr));
    kov::store_binding(KovBizSCIntTrtKovCrb, static_cast<void*>(nullptr));
    kov::store_binding(KovBizSCIntDonKovCrb, static_cast<void*>(nullptr));
}
