// The kernel's CORBA server module: kernel types and marshallers, class and
// module registration, program stop.
#include <string>
#include <utility>

#include "standin/offsets.h"
#include "standin/runtime.h"

namespace standin {
namespace {

template <int N>
void* KovType() {
    Runtime& rt = runtime();
    rt.log.record(("KovKrnSCKovType" + std::to_string(N) + "_get").c_str());
    return rt.kernel_type(N);
}

template <int N>
void* MarshallerKovType() {
    Runtime& rt = runtime();
    rt.log.record(("KovKrnSCMarshallerKovType" + std::to_string(N) + "_get").c_str());
    return rt.marshaller("KovKrnSC", N);
}

template <int... N>
void install_getters(RuntimeTable& t, std::integer_sequence<int, N...>) {
    (t.set(offsets::KrnSCKovType1 + 8 * N, KovType<N + 1>), ...);
    (t.set(offsets::KrnSCMarshallerKovType1 + 8 * N, MarshallerKovType<N + 1>), ...);
}

uint32_t ArreterProgramme() {
    Runtime& rt = runtime();
    rt.log.record("KovKrnSCArreterProgramme");
    return rt.script.result("KovKrnSCArreterProgramme", 1);
}

uint32_t EnregistrerClasse(void** word, void* handle, void* factory) {
    Runtime& rt = runtime();
    const int n = rt.type_number_of_class(handle);
    rt.log.record("KovKrnSCEnregistrerClasse", static_cast<uint32_t>(n), factory ? "factory" : "no factory");
    const uint32_t result = rt.script.result("KovKrnSCEnregistrerClasse", 1);
    if ((result & 0xFFFF) != 0) *word = rt.type_registration(n);
    return result;
}

void DesenregistrerClasse(void** word) {
    Runtime& rt = runtime();
    rt.log.record("KovKrnSCDesenregistrerClasse", static_cast<const void*>(word));
}

uint32_t EnregistrerModule(void** word, void* cellule) {
    Runtime& rt = runtime();
    rt.log.record("KovKrnSCEnregistrerModule", static_cast<const void*>(word), cellule);
    const uint32_t result = rt.script.result("KovKrnSCEnregistrerModule", 1);
    if ((result & 0xFFFF) != 0) *word = rt.module_registration();
    return result;
}

void DesenregistrerModule(void** word) {
    runtime().log.record("KovKrnSCDesenregistrerModule", static_cast<const void*>(word));
}

}  // namespace

void install_kernel_server_module(Runtime& rt) {
    RuntimeTable& t = rt.module("KovKrn", 8).table;
    install_getters(t, std::make_integer_sequence<int, 24>{});
    t.set(offsets::KrnSCArreterProgramme, ArreterProgramme);
    t.set(offsets::KrnSCEnregistrerClasse, EnregistrerClasse);
    t.set(offsets::KrnSCDesenregistrerClasse, DesenregistrerClasse);
    t.set(offsets::KrnSCEnregistrerModule, EnregistrerModule);
    t.set(offsets::KrnSCDesenregistrerModule, DesenregistrerModule);
}

}  // namespace standin
