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
    // Built once per instantiation, so each call logs a fixed name without formatting it again.
    static const ComposedName name("KovKrnSCKovType%d_get", N);
    Runtime& rt = runtime();
    rt.log.record(name.text);
    // Answers the runtime's kernel type N; no script is consulted.
    return rt.kernel_type(N);
}

template <int N>
void* MarshallerKovType() {
    static const ComposedName name("KovKrnSCMarshallerKovType%d_get", N);
    Runtime& rt = runtime();
    rt.log.record(name.text);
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
    // Only logs; the answer is scripted, else 1.
    return rt.script.result("KovKrnSCArreterProgramme", 1);
}

uint32_t EnregistrerClasse(void** word, void* handle, void* factory) {
    Runtime& rt = runtime();
    // n is the runtime's type number for the class handle; the log shows it and whether a factory
    // came.
    const int n = rt.type_number_of_class(handle);
    rt.log.record("KovKrnSCEnregistrerClasse", static_cast<uint32_t>(n), factory ? "factory" : "no factory");
    const uint32_t result = rt.script.result("KovKrnSCEnregistrerClasse", 1);
    // Only the low 16 bits tell success: a scripted 0x10000 counts as failure and leaves *word and
    // the factory unset.
    if ((result & 0xFFFF) != 0) {
        *word = rt.type_registration(n);
        // business_reference in the bridge calls this factory for objects of type n that have no
        // bound reference.
        rt.factories.set(n, factory);  // called later for objects of the class
    }
    return result;
}

void DesenregistrerClasse(void** word) {
    Runtime& rt = runtime();
    // Only logs: the type registration and the factory stay in place.
    rt.log.record("KovKrnSCDesenregistrerClasse", static_cast<const void*>(word));
}

uint32_t EnregistrerModule(void** word, void* cellule) {
    Runtime& rt = runtime();
    rt.log.record("KovKrnSCEnregistrerModule", static_cast<const void*>(word), cellule);
    const uint32_t result = rt.script.result("KovKrnSCEnregistrerModule", 1);
    // Same low-16-bit rule as class registration.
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
// Both helpers resolve a reference word through the shared ReferenceTable.
std::string describe(void* word) { return references().describe(as_reference(word)); }
uint32_t object_of(void* word) { return references().object_of(as_reference(word)); }
ReferenceArg ref(void* word) { return ReferenceArg{word}; }

void* result_or_zero(const char* call, CORBA::Object_ptr reference) {
    // Each call consumes one queued script value for its name. A 0 releases the fresh reference,
    // so nothing is kept, and hands back a null word.
    if (runtime().script.result(call, 1) == 0) {
        CORBA::release(reference);
        return nullptr;
    }
    // Otherwise handed_back applies, so plain_object_results also covers these results.
    return handed_back(reference);
}

// A kernel value's text is fixed when it is made: no lock needed to read it.
std::string characteristic_name(void* nombre) {
    // A name that designates no known object yields "", so all such names share one
    // characteristic.
    RuntimeObject* text = runtime().objects.find(object_of(nombre));
    return text ? text->description : "";
}

void* EsCasoDe(void* self) {
    Runtime& rt = runtime();
    rt.log.record("KovKrnSCEsCasoDe", ref(self));
    RuntimeObject* object = rt.objects.find(object_of(self));  // its type never changes
    // An unknown self gives a kTipo value reading "no type".
    const std::string type = object ? "type " + std::to_string(object->type) : "no type";
    return result_or_zero("KovKrnSCEsCasoDe", new_kernel_value(kTipo, type));
}

uint32_t Iguales(void* self, void* objeto) {
    Runtime& rt = runtime();
    rt.log.record("KovKrnSCIguales", ref(self), ref(objeto));
    // Two unknown references both read kNotAValue, and two nils both read kNil, so either pair
    // compares equal unless the script says otherwise.
    return rt.script.result("KovKrnSCIguales", object_of(self) == object_of(objeto) ? 1 : 0);
}

void Convertir(void* self, void* objeto) {
    runtime().log.record("KovKrnSCConvertir", ref(self), ref(objeto));
}

int32_t CreadoPorElServidor(void* self) {
    Runtime& rt = runtime();
    rt.log.record("KovKrnSCCreadoPorElServidor", ref(self));
    rt.reached("KovKrnSCCreadoPorElServidor");
    // Answers 1001 unless scripted.
    return static_cast<int32_t>(rt.script.result("KovKrnSCCreadoPorElServidor", 1001));
}

int32_t CreadoPorElProceso(void* self) {
    Runtime& rt = runtime();
    rt.log.record("KovKrnSCCreadoPorElProceso", ref(self));
    // Answers 2002 unless scripted.
    return static_cast<int32_t>(rt.script.result("KovKrnSCCreadoPorElProceso", 2002));
}

void* CreoEnElDeposito(void* self) {
    runtime().log.record("KovKrnSCCreoEnElDeposito", ref(self));
    // Answers a new kDeposito value unless the name is scripted to 0.
    return result_or_zero("KovKrnSCCreoEnElDeposito", new_kernel_value(kDeposito, "deposito"));
}

void* Copiar(void* self, void* deposito, uint32_t modo) {
    runtime().log.record("KovKrnSCCopiar", ref(self), ref(deposito), modo);
    // deposito and modo are only logged; the copy's text names its source, as in "copia de ref#3".
    return result_or_zero("KovKrnSCCopiar",
                          new_kernel_value(kObjeto, "copia de " + describe(self)));
}

// Only logs.
void Exportar(void* self) { runtime().log.record("KovKrnSCExportar", ref(self)); }

// Characteristics are kept per object, by the text of their name.
void* LeerCaracteristica(void* self, void* nombre) {
    Runtime& rt = runtime();
    rt.log.record("KovKrnSCLeerCaracteristica", ref(self), ref(nombre));
    // The name is read before the store lock is taken, and the result is built after it is
    // dropped, so kernel_reference and handed_back run unlocked.
    const std::string name = characteristic_name(nombre);
    uint32_t value = ObjectStore::kNil;
    {
        std::lock_guard<std::mutex> guard(rt.objects.contents());
        RuntimeObject* object = rt.objects.find(object_of(self));
        // An unknown self or a missing name returns null here without reading the script, so no
        // queued value is consumed.
        if (object == nullptr) return nullptr;
        auto found = object->characteristics.find(name);
        if (found == object->characteristics.end()) return nullptr;
        value = found->second;
    }
    return result_or_zero("KovKrnSCLeerCaracteristica", kernel_reference(value, kObjeto));
}

void EscribirCaracteristica(void* self, void* nombre, void* valor) {
    Runtime& rt = runtime();
    rt.log.record("KovKrnSCEscribirCaracteristica", ref(self), ref(nombre), ref(valor));
    const std::string name = characteristic_name(nombre);
    const uint32_t self_object = object_of(self);
    // Both objects are resolved before locking; an unknown valor stores kNotAValue, and a nil one
    // stores kNil.
    const uint32_t value = object_of(valor);
    std::lock_guard<std::mutex> guard(rt.objects.contents());
    // An unknown self drops the write silently.
    if (RuntimeObject* object = rt.objects.find(self_object)) object->characteristics[name] = value;
}

void* IncrementarDecrementarCaracteristica(void* self, void* nombre, uint32_t indicador1,
                                           uint32_t indicador2) {
    runtime().log.record("KovKrnSCIncrementarDecrementarCaracteristica", ref(self), ref(nombre),
                         indicador1, indicador2);
    // The flags are only logged; no characteristic changes, and the answer is a new kernel value.
    return result_or_zero("KovKrnSCIncrementarDecrementarCaracteristica",
                          new_kernel_value(kObjeto, "incremento"));
}

void SuprimirCaracteristica(void* self, void* nombre) {
    Runtime& rt = runtime();
    rt.log.record("KovKrnSCSuprimirCaracteristica", ref(self), ref(nombre));
    const std::string name = characteristic_name(nombre);
    const uint32_t self_object = object_of(self);
    std::lock_guard<std::mutex> guard(rt.objects.contents());
    // Erasing a missing name does nothing.
    if (RuntimeObject* object = rt.objects.find(self_object)) object->characteristics.erase(name);
}

// Writes its four out-words unless the script's
// "KovKrnSCEnumerarCaracteristicas.writes" is 0.
void* EnumerarCaracteristicas(void* self, int32_t posicion, void** tipo, uint8_t* indicador,
                              void** nombre, void** texto) {
    Runtime& rt = runtime();
    rt.log.record("KovKrnSCEnumerarCaracteristicas", ref(self), posicion);
    // The writes have their own script name, so queueing values for it leaves the main result's
    // queue alone. Example: posicion 2 writes "tipo 2", 1, "nombre 2" and "texto 2", and answers
    // "siguiente 2".
    if (rt.script.result("KovKrnSCEnumerarCaracteristicas.writes", 1) != 0) {
        *tipo = new_kernel_value(kTipo, "tipo " + std::to_string(posicion));
        *indicador = 1;
        *nombre = new_kernel_value(kCaracter, "nombre " + std::to_string(posicion));
        *texto = new_kernel_value(kCaracter, "texto " + std::to_string(posicion));
    }
    // Answers a value for any posicion, whether or not the writes happened, unless its name is
    // scripted to 0.
    return result_or_zero("KovKrnSCEnumerarCaracteristicas",
                          new_kernel_value(kCaracter, "siguiente " + std::to_string(posicion)));
}

}  // namespace

void install_kernel_server_module(Runtime& rt) {
    // This server module shares the KovKrn name with the kernel, under 8 instead of 1.
    RuntimeTable& t = rt.module("KovKrn", 8).table;
    // Installs 24 kernel type getters and 24 marshaller getters.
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
