// The kernel's CORBA server module: kernel types and marshallers, class and
// module registration, program stop, and the operations common to all
// business objects that the servants forward to it.
#include <string>
#include <utility>

#include "standin/crb/references.h"
#include "standin/krnsc/kernel_values.h"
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
    if ((result & 0xFFFF) != 0) {
        *word = rt.type_registration(n);
        rt.factories[n] = factory;  // called later for objects of the class
    }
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

// ---------------------------------------------------------------- common operations
//
// Each is logged with the references it receives, described by the runtime
// object they designate ("ref#1"). A result reference is a new one the caller
// owns; scripting the call's name to 0 makes it hand back a 0 word instead.

CORBA::Object_ptr as_reference(void* word) { return static_cast<CORBA::Object_ptr>(word); }
std::string describe(void* word) { return references().describe(as_reference(word)); }
uint32_t object_of(void* word) { return references().object_of(as_reference(word)); }

void* result_or_zero(const char* call, CORBA::Object_ptr reference) {
    if (runtime().script.result(call, 1) == 0) {
        CORBA::release(reference);
        return nullptr;
    }
    return reference;
}

std::string characteristic_name(void* nombre) {
    RuntimeObject* text = runtime().objects.find(object_of(nombre));
    return text ? text->description : "";
}

void* EsCasoDe(void* self) {
    Runtime& rt = runtime();
    rt.log.record("KovKrnSCEsCasoDe", describe(self));
    RuntimeObject* object = rt.objects.find(object_of(self));
    const std::string type = object ? "type " + std::to_string(object->type) : "no type";
    return result_or_zero("KovKrnSCEsCasoDe", new_kernel_value(kTipo, type));
}

uint32_t Iguales(void* self, void* objeto) {
    Runtime& rt = runtime();
    rt.log.record("KovKrnSCIguales", describe(self), describe(objeto));
    return rt.script.result("KovKrnSCIguales", object_of(self) == object_of(objeto) ? 1 : 0);
}

void Convertir(void* self, void* objeto) {
    runtime().log.record("KovKrnSCConvertir", describe(self), describe(objeto));
}

int32_t CreadoPorElServidor(void* self) {
    Runtime& rt = runtime();
    rt.log.record("KovKrnSCCreadoPorElServidor", describe(self));
    return static_cast<int32_t>(rt.script.result("KovKrnSCCreadoPorElServidor", 1001));
}

int32_t CreadoPorElProceso(void* self) {
    Runtime& rt = runtime();
    rt.log.record("KovKrnSCCreadoPorElProceso", describe(self));
    return static_cast<int32_t>(rt.script.result("KovKrnSCCreadoPorElProceso", 2002));
}

void* CreoEnElDeposito(void* self) {
    runtime().log.record("KovKrnSCCreoEnElDeposito", describe(self));
    return result_or_zero("KovKrnSCCreoEnElDeposito", new_kernel_value(kDeposito, "deposito"));
}

void* Copiar(void* self, void* deposito, uint32_t modo) {
    runtime().log.record("KovKrnSCCopiar", describe(self), describe(deposito), modo);
    return result_or_zero("KovKrnSCCopiar",
                          new_kernel_value(kObjeto, "copia de " + describe(self)));
}

void Exportar(void* self) { runtime().log.record("KovKrnSCExportar", describe(self)); }

// Characteristics are kept per object, by the text of their name.
void* LeerCaracteristica(void* self, void* nombre) {
    Runtime& rt = runtime();
    rt.log.record("KovKrnSCLeerCaracteristica", describe(self), describe(nombre));
    RuntimeObject* object = rt.objects.find(object_of(self));
    if (object == nullptr) return nullptr;
    auto found = object->characteristics.find(characteristic_name(nombre));
    if (found == object->characteristics.end()) return nullptr;
    return result_or_zero("KovKrnSCLeerCaracteristica", kernel_reference(found->second, kObjeto));
}

void EscribirCaracteristica(void* self, void* nombre, void* valor) {
    Runtime& rt = runtime();
    rt.log.record("KovKrnSCEscribirCaracteristica", describe(self), describe(nombre),
                  describe(valor));
    if (RuntimeObject* object = rt.objects.find(object_of(self)))
        object->characteristics[characteristic_name(nombre)] = object_of(valor);
}

void* IncrementarDecrementarCaracteristica(void* self, void* nombre, uint32_t indicador1,
                                           uint32_t indicador2) {
    runtime().log.record("KovKrnSCIncrementarDecrementarCaracteristica", describe(self),
                         describe(nombre), indicador1, indicador2);
    return result_or_zero("KovKrnSCIncrementarDecrementarCaracteristica",
                          new_kernel_value(kObjeto, "incremento"));
}

void SuprimirCaracteristica(void* self, void* nombre) {
    Runtime& rt = runtime();
    rt.log.record("KovKrnSCSuprimirCaracteristica", describe(self), describe(nombre));
    if (RuntimeObject* object = rt.objects.find(object_of(self)))
        object->characteristics.erase(characteristic_name(nombre));
}

// Writes its four out-words unless the script's
// "KovKrnSCEnumerarCaracteristicas.writes" is 0.
void* EnumerarCaracteristicas(void* self, int32_t posicion, void** tipo, uint8_t* indicador,
                              void** nombre, void** texto) {
    Runtime& rt = runtime();
    rt.log.record("KovKrnSCEnumerarCaracteristicas", describe(self), posicion);
    if (rt.script.result("KovKrnSCEnumerarCaracteristicas.writes", 1) != 0) {
        *tipo = new_kernel_value(kTipo, "tipo " + std::to_string(posicion));
        *indicador = 1;
        *nombre = new_kernel_value(kCaracter, "nombre " + std::to_string(posicion));
        *texto = new_kernel_value(kCaracter, "texto " + std::to_string(posicion));
    }
    return result_or_zero("KovKrnSCEnumerarCaracteristicas",
                          new_kernel_value(kCaracter, "siguiente " + std::to_string(posicion)));
}

}  // namespace

void install_kernel_server_module(Runtime& rt) {
    RuntimeTable& t = rt.module("KovKrn", 8).table;
    install_getters(t, std::make_integer_sequence<int, 24>{});
    t.set(offsets::KrnSCEsCasoDe, EsCasoDe);
    t.set(offsets::KrnSCIguales, Iguales);
    t.set(offsets::KrnSCConvertir, Convertir);
    t.set(offsets::KrnSCCreadoPorElServidor, CreadoPorElServidor);
    t.set(offsets::KrnSCCreadoPorElProceso, CreadoPorElProceso);
    t.set(offsets::KrnSCCreoEnElDeposito, CreoEnElDeposito);
    t.set(offsets::KrnSCCopiar, Copiar);
    t.set(offsets::KrnSCExportar, Exportar);
    t.set(offsets::KrnSCLeerCaracteristica, LeerCaracteristica);
    t.set(offsets::KrnSCEscribirCaracteristica, EscribirCaracteristica);
    t.set(offsets::KrnSCIncrementarDecrementarCaracteristica, IncrementarDecrementarCaracteristica);
    t.set(offsets::KrnSCSuprimirCaracteristica, SuprimirCaracteristica);
    t.set(offsets::KrnSCEnumerarCaracteristicas, EnumerarCaracteristicas);
    t.set(offsets::KrnSCArreterProgramme, ArreterProgramme);
    t.set(offsets::KrnSCEnregistrerClasse, EnregistrerClasse);
    t.set(offsets::KrnSCDesenregistrerClasse, DesenregistrerClasse);
    t.set(offsets::KrnSCEnregistrerModule, EnregistrerModule);
    t.set(offsets::KrnSCDesenregistrerModule, DesenregistrerModule);
}

}  // namespace standin
