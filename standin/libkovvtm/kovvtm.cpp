// The stand-in virtual machine's library, loaded by the bootstrap from
// KOV_HOME: its main entry asks the start callback which module to start and
// loads, binds and starts that module through its descriptor.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "runtime/machine_interface.h"
#include "runtime/module_records.h"
#include "standin/runtime.h"

extern "C" {

typedef typkovvtmmoduleademarrer* (*StartCallback)(char* buffer,
                                                    typkovvtmmachineinterface_1_1_0* mi);

// Module number the stand-in gives the module it starts.
constexpr uint32_t kModuleNumber = 12;

__attribute__((visibility("default"))) uint32_t KovVtmMainEx(
    uint32_t, int32_t, uint32_t, uint32_t, uint32_t, StartCallback start_callback, uint32_t,
    int32_t, uint32_t, typkovvtmmachineinterface_1_1_0* bootstrap_record) {
    standin::Runtime& rt = standin::runtime();
    // KOV_STANDIN_TRACE=1 turns the CORBA bridge's tracing on and shows every
    // runtime call as it happens. Otherwise the stand-in keeps no record of
    // the calls: a host may run for days.
    const char* trace = std::getenv("KOV_STANDIN_TRACE");
    // KOV_STANDIN_QUIET=1: the runtime calls of servant calls, factories,
    // start and stop answer at once (the benchmarks' host); it excludes the
    // two other settings.
    const char* quiet = std::getenv("KOV_STANDIN_QUIET");
    const char* raise = std::getenv("KOV_STANDIN_RAISE");
    if (quiet && quiet[0] == '1') {
        if ((trace && trace[0] == '1') || raise) {
            std::fprintf(stderr, "stand-in: KOV_STANDIN_QUIET excludes KOV_STANDIN_TRACE and KOV_STANDIN_RAISE\n");
            return 5;
        }
        rt.make_quiet();
    }
    if (trace && trace[0] == '1') {
        rt.log.echo = true;
        rt.set_tracing(true);
    }
    // KOV_STANDIN_RAISE scripts runtime errors by call name, comma-separated:
    // "KovBizClasse192+4" raises at every such call, "KovBizClasse108+140=238"
    // whenever that getter would answer 238 (the load test uses it).
    if (raise && !rt.errors.parse(raise)) {
        std::fprintf(stderr, "stand-in: KOV_STANDIN_RAISE is malformed: %s\n", raise);
        return 5;
    }
    rt.log.record("KovVtmMainEx", static_cast<const void*>(bootstrap_record));
    if (!start_callback) return 1;
    char buffer[64] = {};
    typkovvtmmoduleademarrer* record = start_callback(buffer, &rt.machine_interface);
    if (!record || !record->DemarrerModule) return 2;
    rt.log.record("start record", record->NomModule, record->TypeModule);
    KovVtmDemarrerModuleFn entry = record->DemarrerModule;
    if (!rt.load(entry, kModuleNumber)) return 3;
    rt.bind_all_data();
    rt.set_start_word(1);
    rt.set_phase(3);
    return (rt.start() & 0xFFFF) != 0 ? 0 : 4;
}

__attribute__((visibility("default"))) uint32_t KovVtmTerminerModulesEx(uint32_t word) {
    standin::Runtime& rt = standin::runtime();
    rt.log.record("KovVtmTerminerModulesEx", word);
    if (rt.descriptor) rt.stop();
    return 0;
}

}  // extern "C"
