// The CORBA bridge: its machine interface, class referencing, and the servant
// services: trace, conversions between runtime values and references, servant
// registration and binding, error reports.
#include <cstring>
#include <sstream>

#include "standin/crb/references.h"
#include "standin/krnsc/kernel_values.h"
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

// The module servant: told of it before it takes its reference, and asked to
// release it at stop. The stand-in only records both: it does not know the
// servant's C++ type, and the ORB's shutdown reclaims the servant.
void ModuleCree(void* ctx, void* module_servant) {
    runtime().log.record("KovCrbModuleCree", ctx, module_servant);
    references().module_servants.insert(address_key(module_servant));
}

void LibererServant(void* global, void* module_servant) {
    runtime().log.record("KovCrbLibererServant", global, module_servant);
    references().module_servants.erase(address_key(module_servant));
}

CORBA::Object_ptr as_reference(void* word) { return static_cast<CORBA::Object_ptr>(word); }
std::string describe(void* word) { return references().describe(as_reference(word)); }

// The traced value, described only when a line is written.
struct TracedArg {
    const char16_t* format;
    const void* value;
};
std::string traced_value(const char16_t* format, const void* value);
void format_arg(std::ostringstream& out, TracedArg traced) {
    out << traced_value(traced.format, traced.value);
}

// ---------------------------------------------------------------- trace

// The traced value, read from its address as the format's conversion says:
// "%lx" a reference word, "%x" 16 bits, "%ld" 32 bits, "%lf" a double.
std::string traced_value(const char16_t* format, const void* value) {
    if (value == nullptr) return "null";
    const std::string text = format ? utf16_to_ascii(format) : "";
    std::ostringstream out;
    if (text.find("%lx") != std::string::npos) {
        void* word;
        std::memcpy(&word, value, sizeof word);
        return describe(word);
    }
    if (text.find("%ld") != std::string::npos) {
        int32_t number;
        std::memcpy(&number, value, sizeof number);
        return std::to_string(number);
    }
    if (text.find("%lf") != std::string::npos) {
        double number;
        std::memcpy(&number, value, sizeof number);
        return format_double(number);
    }
    if (text.find("%x") != std::string::npos) {
        uint16_t number;
        std::memcpy(&number, value, sizeof number);
        out << "0x" << std::hex << number;
        return out.str();
    }
    return "?";
}

void TracerDebut(void* ctx, const char16_t* format, const void* value, uint32_t a, uint32_t b,
                 uint32_t c, uint32_t d, uint32_t e) {
    Runtime& rt = runtime();
    rt.log.record("KovCrbTracerDebut", ContextArg{ctx}, format, TracedArg{format, value});
    if (a || b || c || d || e) rt.log.error("KovCrbTracerDebut given non-zero trailing words");
    rt.reached("KovCrbTracerDebut", ctx);
}

void TracerFin(void* ctx, uint32_t status) {
    Runtime& rt = runtime();
    rt.log.record("KovCrbTracerFin", ContextArg{ctx}, status);
    rt.reached("KovCrbTracerFin", ctx);
}

void SignalerErreur(void* ctx, uint32_t code) {
    Runtime& rt = runtime();
    rt.log.record("KovCrbSignalerErreur", ContextArg{ctx}, code);
}

// ---------------------------------------------------------------- servants

void ServantCree(void* ctx, void* reference) {
    Runtime& rt = runtime();
    rt.log.record("KovCrbServantCree", ContextArg{ctx}, ReferenceArg{reference});
    rt.reached("KovCrbServantCree", ctx);
    references().registered_servants.insert(reference_key(as_reference(reference)));
}

void ServantDetruit(void* ctx, void* reference) {
    Runtime& rt = runtime();
    rt.log.record("KovCrbServantDetruit", ContextArg{ctx}, ReferenceArg{reference});
    rt.reached("KovCrbServantDetruit", ctx);
    // The servant is gone: the bridge forgets it and what its reference was
    // bound to (the runtime object stays; a later conversion makes a servant
    // again).
    references().registered_servants.erase(reference_key(as_reference(reference)));
    references().unbind(as_reference(reference));
}

void LierObjet(void* reference, KovVmValeur* value) {
    Runtime& rt = runtime();
    rt.log.record("KovCrbLierObjet", ReferenceArg{reference}, ValueArg{value});
    rt.reached("KovCrbLierObjet");
    references().bind(as_reference(reference), ObjectStore::designated(value));
}

// ---------------------------------------------------------------- conversions

void ObjetVersValeur(KovVmValeur* out, void* reference) {
    Runtime& rt = runtime();
    rt.log.record("KovCrbObjetVersValeur", Raw{"out"}, ReferenceArg{reference});
    rt.reached("KovCrbObjetVersValeur");
    ObjectStore::designate(out, references().object_of(as_reference(reference)));
}

std::string describe_type(const void* handle) {
    Runtime& rt = runtime();
    if (int n = rt.kernel_type_number(handle)) return "kernel type " + std::to_string(n);
    if (int n = rt.registered_type_number(handle)) return "type " + std::to_string(n);
    return handle ? "unknown type" : "no type";
}
struct TypeArg {
    const void* handle;
};
void format_arg(std::ostringstream& out, TypeArg type) { out << describe_type(type.handle); }

// A reference to a business object: the one bound to it, else the one the
// registered factory of its class makes (the runtime has servants made on
// demand).
CORBA::Object_ptr business_reference(KovVmValeur* value, int type_number) {
    Runtime& rt = runtime();
    const uint32_t object = ObjectStore::designated(value);
    if (CORBA::Object_ptr bound = references().duplicate_bound_reference(object)) return bound;
    void* factory = rt.factories.find(type_number);
    if (factory == nullptr) return nullptr;
    using Factory = CORBA::Object_ptr (*)(KovVmValeur*);
    return reinterpret_cast<Factory>(factory)(value);
}

uint32_t ValeurVersObjet(void* ctx, void** out, KovVmValeur* value, void* type) {
    Runtime& rt = runtime();
    rt.log.record("KovCrbValeurVersObjet", ContextArg{ctx}, Raw{"out"}, ValueArg{value},
                  TypeArg{type});
    rt.reached("KovCrbValeurVersObjet", ctx);
    const uint32_t verdict = rt.script.result("KovCrbValeurVersObjet", 1);
    if ((verdict & 0xFFFFu) == 0) return verdict;
    const uint32_t object = ObjectStore::designated(value);
    if (object == ObjectStore::kNil) {
        *out = nullptr;  // the bridge hands a nil value back as a 0 word
        return verdict;
    }
    CORBA::Object_ptr reference = nullptr;
    if (object == ObjectStore::kNotAValue)
        reference = nullptr;
    else if (int n = rt.kernel_type_number(type))
        reference = kernel_reference(object, n);
    else if (int n = rt.registered_type_number(type))
        reference = business_reference(value, n);
    if (reference == nullptr) {
        if (rt.log.wanted())
            rt.log.note("KovCrbValeurVersObjet refused: no reference for that value and type");
        return 0;
    }
    *out = handed_back(reference);
    return verdict;
}

}  // namespace

void install_corba_bridge(Runtime& rt) {
    RuntimeTable& t = rt.module("KovCrb", 2).table;
    t.set(offsets::CrbLireMachineInterface, LireMachineInterface);
    t.set(offsets::CrbReferencerClasses, ReferencerClasses);
    t.set(offsets::CrbModuleCree, ModuleCree);
    t.set(offsets::CrbServantCree, ServantCree);
    t.set(offsets::CrbLibererServant, LibererServant);
    t.set(offsets::CrbTracerDebut, TracerDebut);
    t.set(offsets::CrbTracerFin, TracerFin);
    t.set(offsets::CrbSignalerErreur, SignalerErreur);
    t.set(offsets::CrbValeurVersObjet, ValeurVersObjet);
    t.set(offsets::CrbServantDetruit, ServantDetruit);
    t.set(offsets::CrbObjetVersValeur, ObjetVersValeur);
    t.set(offsets::CrbLierObjet, LierObjet);
}

}  // namespace standin
