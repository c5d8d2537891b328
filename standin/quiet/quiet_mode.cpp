// The stand-in's quiet mode, for the benchmarks: the runtime calls that a
// servant call, a servant factory and the module's start and stop make answer
// at once, so that what a benchmark measures is the module's own work and not
// the stand-in's bookkeeping.
//
// What changes, slot by slot (every other slot stays as it was):
// - nothing is recorded, traced, checked or scripted;
// - task contexts and error frames are the calling thread's own, kept in its
//   thread-local storage, with no lock and no lookup;
// - a reference becomes a runtime value that carries the reference word
//   itself, and such a value becomes a reference again by a duplicate;
// - each attribute pair of the class tables is one cell for the whole
//   process, not one per object: a scalar getter answers what its setter was
//   last given; an object getter answers the first object its setter was given
//   (kept for the life of the process, so that a reader never sees it
//   released), nil before;
// - a creation entry answers a value that names the class, and the CORBA
//   bridge has the class's registered factory make the servant for it;
// - registration keeps the factories in a plain array; the module servant and
//   the business servants are not told of, bound or unbound.
#include <setjmp.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <omniORB4/CORBA.h>

#include "standin/biz/class_layouts.h"
#include "standin/offsets.h"
#include "standin/runtime.h"

namespace standin {
namespace {

// ---------------------------------------------------------------- runtime values

// The first word of a value quiet mode wrote tells what the second one holds.
constexpr uint32_t kReferenceValue = 0x51524546u;  // a reference word
constexpr uint32_t kNewObjectValue = 0x514E4557u;  // a new object's type number

void carry_reference(KovVmValeur* value, void* reference) {
    value->mots[0] = kReferenceValue;
    value->mots[1] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(reference));
}

bool carries(const KovVmValeur* value, uint32_t what) { return value && value->mots[0] == what; }

CORBA::Object_ptr reference_in(const KovVmValeur* value) {
    return reinterpret_cast<CORBA::Object_ptr>(static_cast<uintptr_t>(value->mots[1]));
}

// ---------------------------------------------------------------- contexts and frames

constexpr int kFrameDepth = 16;  // a factory inside a creation's frame needs 2

// A thread has no context until it asks for one, as with the usual stand-in.
// The context is the thread's own state: the frames are reached through the
// context the module passes, with no lookup.
constexpr uint32_t kQuietContext = 0x51435458u;

struct ThisThread {
    uint32_t mark = kQuietContext;
    void* context = nullptr;
    int depth = 0;
    jmp_buf frames[kFrameDepth];
};
thread_local ThisThread this_thread;

void* ContexteCourant() { return this_thread.context; }
void* CreerContexte() { return this_thread.context = &this_thread; }

// A context quiet mode made; any other (the global one of module-level
// calls) takes the calling thread's own frames.
ThisThread& state_of(void* ctx) {
    auto* state = static_cast<ThisThread*>(ctx);
    return state && state->mark == kQuietContext ? *state : this_thread;
}

struct __jmp_buf_tag* EmpilerCadreErreur(void* ctx) {
    ThisThread& state = state_of(ctx);
    if (state.depth == kFrameDepth) {
        std::fprintf(stderr, "stand-in: ERROR: more than %d error frames open in quiet mode\n", kFrameDepth);
        std::abort();
    }
    return state.frames[state.depth++];
}

void DepilerCadreErreur(void* ctx) {
    ThisThread& state = state_of(ctx);
    if (state.depth == 0) {
        runtime().log.error("frame closed that was never opened");
        return;
    }
    --state.depth;
}

// ---------------------------------------------------------------- object manager and bridge

void InitialiserCellule(void* cell) { std::memset(cell, 0, sizeof(KovVmValeur)); }
void AdopterObjet(void*, KovVmValeur*) {}
void Tracer(void*, const char16_t*, const void*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {}
void TracerFin(void*, uint32_t) {}
void SignalerErreur(void*, uint32_t) {}
void ServantCree(void*, void*) {}
void ServantDetruit(void*, void*) {}
void LierObjet(void*, KovVmValeur*) {}
void ModuleCree(void*, void*) {}
void LibererServant(void*, void*) {}

void ObjetVersValeur(KovVmValeur* out, void* reference) { carry_reference(out, reference); }

// The factories as registration hands them over, by type number.
using Factory = CORBA::Object_ptr (*)(KovVmValeur*);
std::array<std::atomic<Factory>, 46> factories{};

// The bridge's own conversion, for the values quiet mode did not write.
using ValeurVersObjetFn = uint32_t (*)(void*, void**, KovVmValeur*, void*);
ValeurVersObjetFn usual_valeur_vers_objet = nullptr;

uint32_t ValeurVersObjet(void* ctx, void** out, KovVmValeur* value, void* type) {
    if (carries(value, kReferenceValue)) {
        CORBA::Object_ptr reference = reference_in(value);
        *out = reference ? CORBA::Object::_duplicate(reference) : nullptr;
        return 1;
    }
    if (carries(value, kNewObjectValue)) {
        const uint32_t n = value->mots[1];
        const Factory factory = n < factories.size() ? factories[n].load(std::memory_order_acquire) : nullptr;
        CORBA::Object_ptr made = factory ? factory(value) : nullptr;
        if (made == nullptr || CORBA::is_nil(made)) return 0;
        *out = made;
        return 1;
    }
    return usual_valeur_vers_objet(ctx, out, value, type);
}

// ---------------------------------------------------------------- registration and binding

void* LireInterfaceModule(const char* name, uint32_t kind, uint32_t, uint32_t, uint32_t) {
    for (auto& m : runtime().modules)
        if (m->kind == kind && m->name == name) return m->table.address();
    return nullptr;
}

uint32_t EnregistrerClasse(void** word, void* handle, void* factory) {
    Runtime& rt = runtime();
    const int n = rt.type_number_of_class(handle);
    if (n < 1 || n > 45) return 0;
    *word = rt.type_registration(n);
    factories[n].store(reinterpret_cast<Factory>(factory), std::memory_order_release);
    rt.factories.set(n, factory);
    return 1;
}

void DesenregistrerClasse(void**) {}

uint32_t EnregistrerModule(void** word, void*) {
    *word = runtime().module_registration();
    return 1;
}

void DesenregistrerModule(void**) {}

// ---------------------------------------------------------------- business class tables

template <int T>
void Creer(void*, KovVmValeur* out) {
    out->mots[0] = kNewObjectValue;
    out->mots[1] = T + 1;
}

template <int... T>
void install_creations(Runtime& rt, std::integer_sequence<int, T...>) {
    (rt.class_tables[T]->set(4, Creer<T>), ...);
}

// One cell per attribute pair: up to 8 bytes of scalar, or an object.
std::array<std::atomic<uint64_t>, layouts::kPairCount> scalars{};
std::array<std::atomic<CORBA::Object_ptr>, layouts::kPairCount> objects{};

template <size_t P>
void EcrireScalaire(void*, KovVmValeur*, void* argument) {
    uint64_t bytes = 0;
    std::memcpy(&bytes, argument, layouts::kPairs[P].holds == layouts::Holds::Double ? 8
                                  : layouts::kPairs[P].holds == layouts::Holds::Long ? 4
                                                                                    : 1);
    scalars[P].store(bytes, std::memory_order_relaxed);
}

template <size_t P>
uint32_t LireMot(void*, KovVmValeur*) {
    return static_cast<uint32_t>(scalars[P].load(std::memory_order_relaxed));
}

template <size_t P>
double LireReel(void*, KovVmValeur*) {
    const uint64_t bytes = scalars[P].load(std::memory_order_relaxed);
    double real;
    std::memcpy(&real, &bytes, sizeof real);
    return real;
}

// The first object given stays (and its reference is never released).
template <size_t P>
void EcrireObjet(void*, KovVmValeur*, void* argument) {
    const auto* value = static_cast<const KovVmValeur*>(argument);
    if (!carries(value, kReferenceValue) || objects[P].load(std::memory_order_acquire) != nullptr) return;
    CORBA::Object_ptr reference = reference_in(value);
    if (reference == nullptr || CORBA::is_nil(reference)) return;
    CORBA::Object_ptr kept = CORBA::Object::_duplicate(reference);
    CORBA::Object_ptr none = nullptr;
    if (!objects[P].compare_exchange_strong(none, kept, std::memory_order_acq_rel)) CORBA::release(kept);
}

template <size_t P>
void LireObjet(void*, KovVmValeur* result, KovVmValeur*) {
    carry_reference(result, objects[P].load(std::memory_order_acquire));
}

template <size_t P>
void install_pair(Runtime& rt) {
    constexpr layouts::Pair pair = layouts::kPairs[P];
    RuntimeTable& table = rt.class_table_at(pair.class_table);
    if constexpr (pair.holds == layouts::Holds::Object) {
        if constexpr (pair.writable) table.set(pair.setter, EcrireObjet<P>);
        table.set(pair.setter + 4, LireObjet<P>);
    } else {
        if constexpr (pair.writable) table.set(pair.setter, EcrireScalaire<P>);
        if constexpr (pair.holds == layouts::Holds::Double)
            table.set(pair.setter + 4, LireReel<P>);
        else
            table.set(pair.setter + 4, LireMot<P>);
    }
}

template <size_t... P>
void install_pairs(Runtime& rt, std::index_sequence<P...>) {
    (install_pair<P>(rt), ...);
}

}  // namespace

void Runtime::make_quiet() {
    log.recording = false;
    log.echo = false;
    set_tracing(false);

    RuntimeTable& vtm = vtm_table;
    vtm.set(offsets::VtmLireInterfaceModule, LireInterfaceModule);

    RuntimeTable& oms = module("KovOms", 1).table;
    oms.set(offsets::OmsContexteCourant, ContexteCourant);
    oms.set(offsets::OmsCreerContexte, CreerContexte);
    oms.set(offsets::OmsInitialiserCellule, InitialiserCellule);
    oms.set(offsets::OmsAdopterObjet, AdopterObjet);

    RuntimeTable& krn = module("KovKrn", 1).table;
    krn.set(offsets::KrnEmpilerCadreErreur, EmpilerCadreErreur);
    krn.set(offsets::KrnDepilerCadreErreur, DepilerCadreErreur);

    RuntimeTable& crb = module("KovCrb", 2).table;
    if (usual_valeur_vers_objet == nullptr)
        usual_valeur_vers_objet = reinterpret_cast<ValeurVersObjetFn>(crb.word(offsets::CrbValeurVersObjet));
    crb.set(offsets::CrbObjetVersValeur, ObjetVersValeur);
    crb.set(offsets::CrbValeurVersObjet, ValeurVersObjet);
    crb.set(offsets::CrbTracerDebut, Tracer);
    crb.set(offsets::CrbTracerFin, TracerFin);
    crb.set(offsets::CrbSignalerErreur, SignalerErreur);
    crb.set(offsets::CrbServantCree, ServantCree);
    crb.set(offsets::CrbServantDetruit, ServantDetruit);
    crb.set(offsets::CrbLierObjet, LierObjet);
    crb.set(offsets::CrbModuleCree, ModuleCree);
    crb.set(offsets::CrbLibererServant, LibererServant);

    RuntimeTable& krnsc = module("KovKrn", 8).table;
    krnsc.set(offsets::KrnSCEnregistrerClasse, EnregistrerClasse);
    krnsc.set(offsets::KrnSCDesenregistrerClasse, DesenregistrerClasse);
    krnsc.set(offsets::KrnSCEnregistrerModule, EnregistrerModule);
    krnsc.set(offsets::KrnSCDesenregistrerModule, DesenregistrerModule);

    install_creations(*this, std::make_integer_sequence<int, 45>{});
    install_pairs(*this, std::make_index_sequence<layouts::kPairCount>{});
}

}  // namespace standin
