// The CORBA bridge: its machine interface and class referencing. The servant
// services (trace, conversions, registration) come with the servants' tests.
#include "standin/offsets.h"
#include "standin/runtime.h"

namespace standin {
namespace {

void* LireMachineInterface() {
    Runtime& rt = runtime();
    rt.log.record("KovCrbLireMachineInterface");
    if (rt.withheld_machine_interfaces.count("KovCrb")) return nullptr;
    return rt.crb_machine_interface.address();
}

uint32_t ReferencerClasses(void* global, const char16_t* module, uint32_t reference) {
    Runtime& rt = runtime();
    rt.log.record("KovCrbReferencerClasses", global, module, reference);
    return rt.script.result("KovCrbReferencerClasses", 1);
}

}  // namespace

void install_corba_bridge(Runtime& rt) {
    RuntimeTable& t = rt.module("KovCrb", 2).table;
    t.set(offsets::CrbLireMachineInterface, LireMachineInterface);
    t.set(offsets::CrbReferencerClasses, ReferencerClasses);
}

}  // namespace standin
