// The system, language, mathematics modules and the CORBA server modules of
// the system, network and security modules, as far as start uses them.
#include <string>
#include <utility>

#include "standin/offsets.h"
#include "standin/runtime.h"

namespace standin {
namespace {

// Logs the call's name before the withheld check, so a lookup that yields nullptr is still
// recorded; otherwise the given table's address is returned.
void* machine_interface_of(const char* module, const char* call, RuntimeTable& record) {
    Runtime& rt = runtime();
    rt.log.record(call);
    if (rt.withheld_machine_interfaces.count(module)) return nullptr;
    return record.address();
}

void* SysLireMachineInterface() {
    return machine_interface_of("KovSys", "KovSysLireMachineInterface", runtime().sys_machine_interface);
}
void* MatLireMachineInterface() {
    return machine_interface_of("KovMat", "KovMatLireMachineInterface", runtime().mat_machine_interface);
}

// Only records the pointer and the code; nothing is returned or forwarded.
void TransmettreCode(void* p, uint32_t code) {
    runtime().log.record("KovSysTransmettreCode", p, code);
}

uint32_t NlsInitialiserModule(uint32_t number, uint32_t a, uint32_t b) {
    Runtime& rt = runtime();
    // The number is passed to the log as int32_t, so 0xFFFFFFFF reaches it as -1.
    rt.log.record("KovNlsInitialiserModule", static_cast<int32_t>(number), a, b);
    // The result comes from rt.script under this call's name, with 1 handed over alongside it.
    return rt.script.result("KovNlsInitialiserModule", 1);
}

// A marshaller getter of module M (index into the names below), type N.
const char* const kServerModules[] = {"KovSysSC", "KovNetSC", "KovSecSC"};

// One getter per (module, type) pair, where M picks the entry of kServerModules: Marshaller<2, 3>
// logs "KovSecSCMarshallerKovType3_get" and asks rt.marshaller for type 3 of KovSecSC.
template <int M, int N>
void* Marshaller() {
    // Static, so the name is composed once per instantiation and not on every call.
    static const ComposedName name("%sMarshallerKovType%d_get", kServerModules[M], N);
    Runtime& rt = runtime();
    rt.log.record(name.text);
    return rt.marshaller(kServerModules[M], N);
}

// The fold expression fills one slot per N, 8 bytes apart from SysSCMarshallerKovType1, with the
// getter for type N + 1; N = 3 puts Marshaller<0, 4> at that offset + 24.
template <int... N>
void install_sys_marshallers(RuntimeTable& t, std::integer_sequence<int, N...>) {
    (t.set(offsets::SysSCMarshallerKovType1 + 8 * N, Marshaller<0, N + 1>), ...);
}

}  // namespace

void install_system_modules(Runtime& rt) {
    rt.module("KovSys", 1).table.set(offsets::SysLireMachineInterface, SysLireMachineInterface);
    // This is the table whose address SysLireMachineInterface hands out, so modules reach
    // TransmettreCode through that address.
    rt.sys_machine_interface.set(offsets::SysMachineInterfaceTransmettreCode, TransmettreCode);
    rt.module("KovNls", 1).table.set(offsets::NlsInitialiserModule, NlsInitialiserModule);
    rt.module("KovMat", 1).table.set(offsets::MatLireMachineInterface, MatLireMachineInterface);

    // Twelve getters, types 1 to 12, for the system server module; the network and security
    // modules get theirs one by one below.
    install_sys_marshallers(rt.module("KovSys", 8).table, std::make_integer_sequence<int, 12>{});
    RuntimeTable& net = rt.module("KovNet", 8).table;
    net.set(offsets::NetSCMarshallers[0], Marshaller<1, 1>);
    net.set(offsets::NetSCMarshallers[1], Marshaller<1, 2>);
    RuntimeTable& sec = rt.module("KovSec", 8).table;
    sec.set(offsets::SecSCMarshallers[0], Marshaller<2, 1>);
    sec.set(offsets::SecSCMarshallers[1], Marshaller<2, 2>);
    sec.set(offsets::SecSCMarshallers[2], Marshaller<2, 3>);
    sec.set(offsets::SecSCMarshallers[3], Marshaller<2, 4>);
    sec.set(offsets::SecSCMarshallers[4], Marshaller<2, 5>);
    sec.set(offsets::SecSCMarshallers[5], Marshaller<2, 6>);
}

}  // namespace standin
