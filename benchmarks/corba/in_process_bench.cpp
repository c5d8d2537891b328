// Benchmarks in one process: the module started by the stand-in runtime in
// quiet mode, as the virtual machine starts it, and the bare servants, both
// served by the process's ORB on the loopback address.
//
// - collocated calls: a client in the same process calls an attribute of an
//   IKovBizIImpuestos object (enumeration Estado, double Tarifa, object
//   Categoria) through its object reference, on the module's servant and on a
//   bare one; and a creation (ICategoria1) through the module object and
//   through the bare factory;
// - the same getter without the ORB (diagnostic): the servant's method
//   called straight on the module's servant and on the bare one, and the
//   five runtime calls of a getter made by hand in the protocol's order, the
//   floor of any servant that follows the protocol;
// - module start (the 45 classes registered, the module servant activated)
//   and stop, each timed alone; between two iterations the benchmark does
//   what the runtime's CORBA bridge does after stop (it deactivates and
//   releases the module servant) and starts the module again, so that the
//   module is started whenever another benchmark runs.
#include <benchmark/benchmark.h>
#include <omniORB4/CORBA.h>

#include <setjmp.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "BareFabrica.hh"
#include "KovBiz.hh"
#include "reads_back.h"
#include "bare_servants.h"
#include "bench_options.h"
#include "servants/module_servant.h"
#include "shell/module.h"
#include "shell/units.h"
#include "standin/crb/references.h"
#include "standin/offsets.h"
#include "standin/runtime.h"

namespace {

using kov::bench::add;
using Clock = std::chrono::steady_clock;

standin::Runtime& rt() { return standin::runtime(); }

// The module object of the module servant now started.
IKovBiz_ptr module_object() { return IKovBiz::_unchecked_narrow(KovBizSCModule->ObjetCorba()); }

bool start_module() {
    rt().set_start_word(1);
    return (rt().start() & 0xFFFF) != 0 && KovBizSCModule != nullptr;
}

// What the CORBA bridge does with the module servant that stop hands it: the
// servant leaves its adapter and goes.
void release_module_servant(CKovBiz* servant) {
    if (servant == nullptr) return;
    // The servant's own reference, not duplicated: its destructor releases it.
    CORBA::Object_ptr reference = servant->ObjetCorba();
    try {
        PortableServer::ObjectId_var id = standin::root_adapter()->reference_to_id(reference);
        standin::root_adapter()->deactivate_object(id.in());
    } catch (const CORBA::Exception&) {
    }
    servant->ObjetServant()->_remove_ref();
}

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void register_start_and_stop() {
    add("module/start", 300, [](benchmark::State& state) {
        for (auto _ : state) {
            CKovBiz* previous = KovBizSCModule;
            rt().stop();
            release_module_servant(previous);
            const auto started = Clock::now();
            const bool ok = start_module();
            state.SetIterationTime(seconds_since(started));
            if (!ok) state.SkipWithError("the module did not start");
        }
    })->UseManualTime();
    add("module/stop", 300, [](benchmark::State& state) {
        for (auto _ : state) {
            CKovBiz* previous = KovBizSCModule;
            const auto stopped = Clock::now();
            rt().stop();
            state.SetIterationTime(seconds_since(stopped));
            release_module_servant(previous);
            if (!start_module()) state.SkipWithError("the module did not start again");
        }
    })->UseManualTime();
}

// One side of a pair: an object of its own to call, a category to set, and
// the object that creates categories.
struct Side {
    std::string name;  // "module" or "bare"
    IKovBizIImpuestos_var impuestos;
    IKovBizICategoria_var categoria;
    IKovBiz_var module;   // the module side's: the module object now started
    BareFabrica_var bare;  // the bare side's factory

    IKovBizICategoria_ptr create_category() {
        return CORBA::is_nil(bare) ? module->ICategoria1() : bare->ICategoria1();
    }
    // Before a run: start and stop make a new module object.
    void prepare() {
        if (CORBA::is_nil(bare)) module = module_object();
    }
};

using Call = void (*)(Side&, benchmark::State&);

// Each pair: a name and the call made at each iteration, on either side.
struct Pair {
    const char* name;
    Call call;
    // Calls of each repetition; a creation leaves its servant active, so
    // creations are fewer.
    benchmark::IterationCount calls = 20000;
};

const Pair kPairs[] = {
    {"get Estado", [](Side& s, benchmark::State&) { benchmark::DoNotOptimize(s.impuestos->Estado()); }},
    {"set Estado",
     [](Side& s, benchmark::State& state) {
         s.impuestos->Estado(static_cast<CORBA::UShort>(state.iterations() & 0xFF));
     }},
    {"get Tarifa", [](Side& s, benchmark::State&) { benchmark::DoNotOptimize(s.impuestos->Tarifa()); }},
    {"set Tarifa",
     [](Side& s, benchmark::State& state) { s.impuestos->Tarifa(static_cast<double>(state.iterations())); }},
    {"get Categoria",
     [](Side& s, benchmark::State&) {
         IKovBizICategoria_var categoria = s.impuestos->Categoria();
         benchmark::DoNotOptimize(categoria.in());
     }},
    {"set Categoria", [](Side& s, benchmark::State&) { s.impuestos->Categoria(s.categoria.in()); }},
    {"create ICategoria1",
     [](Side& s, benchmark::State&) {
         IKovBizICategoria_var made = s.create_category();
         benchmark::DoNotOptimize(made.in());
     },
     1000},
};

void register_pairs(Side& module_side, Side& bare_side) {
    for (const Pair& pair : kPairs) {
        for (Side* side : {&module_side, &bare_side}) {
            add(std::string("collocated/") + pair.name + "/" + side->name, pair.calls,
                [side, call = pair.call](benchmark::State& state) {
                    side->prepare();
                    for (auto _ : state) call(*side, state);
                });
        }
    }
}


// ---------------------------------------------------------------- without the ORB

// The servant behind a reference of this process.
template <class Servant>
Servant* servant_of(CORBA::Object_ptr reference) {
    PortableServer::ServantBase* servant = standin::root_adapter()->reference_to_servant(reference);
    servant->_remove_ref();  // the adapter keeps it
    return dynamic_cast<Servant*>(servant);
}

// The runtime calls of an enumeration getter, taken from the stand-in's
// tables, made in the protocol's order with nothing else around them.
struct RuntimeCalls {
    void* (*contexte_courant)();
    void* (*creer_contexte)();
    struct __jmp_buf_tag* (*empiler)(void*);
    void (*depiler)(void*);
    void (*objet_vers_valeur)(KovVmValeur*, void*);
    uint32_t (*getter)(void*, KovVmValeur*);
    CORBA::Object_ptr self;

    CORBA::UShort get() {
        void* volatile ctx = contexte_courant();
        if (ctx == nullptr) ctx = creer_contexte();
        if (_setjmp(empiler(ctx)) != 0) return 0;
        KovVmValeur self_value{};
        objet_vers_valeur(&self_value, self);
        const CORBA::UShort value = getter(ctx, &self_value) & 0xFF;
        depiler(ctx);
        return value;
    }
};

template <class Fn>
Fn table_function(standin::RuntimeTable& table, uint32_t offset) {
    return reinterpret_cast<Fn>(table.word(offset));
}

void register_without_orb(Side& module_side, Side& bare_side) {
    static POA_IKovBizIImpuestos* module_servant = servant_of<POA_IKovBizIImpuestos>(module_side.impuestos);
    static POA_IKovBizIImpuestos* bare_servant = servant_of<POA_IKovBizIImpuestos>(bare_side.impuestos);
    static RuntimeCalls calls;
    standin::Runtime& r = rt();
    calls.contexte_courant = table_function<void* (*)()>(r.module("KovOms", 1).table, standin::offsets::OmsContexteCourant);
    calls.creer_contexte = table_function<void* (*)()>(r.module("KovOms", 1).table, standin::offsets::OmsCreerContexte);
    calls.empiler = table_function<struct __jmp_buf_tag* (*)(void*)>(r.module("KovKrn", 1).table,
                                                                      standin::offsets::KrnEmpilerCadreErreur);
    calls.depiler = table_function<void (*)(void*)>(r.module("KovKrn", 1).table, standin::offsets::KrnDepilerCadreErreur);
    calls.objet_vers_valeur = table_function<void (*)(KovVmValeur*, void*)>(r.module("KovCrb", 2).table,
                                                                            standin::offsets::CrbObjetVersValeur);
    calls.getter = table_function<uint32_t (*)(void*, KovVmValeur*)>(*r.class_tables[0], 140);  // Estado's
    calls.self = module_side.impuestos.in();
    if (module_servant == nullptr || bare_servant == nullptr) return;
    add("direct/get Estado/module", 100000, [](benchmark::State& state) {
        for (auto _ : state) benchmark::DoNotOptimize(module_servant->Estado());
    });
    add("direct/get Estado/bare", 100000, [](benchmark::State& state) {
        for (auto _ : state) benchmark::DoNotOptimize(bare_servant->Estado());
    });
    add("direct/get Estado/runtime calls", 100000, [](benchmark::State& state) {
        for (auto _ : state) benchmark::DoNotOptimize(calls.get());
    });
}

}  // namespace

int main(int argc, char** argv) {
    kov::bench::take_own_flags(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;

    int orb_argc = 3;
    char arg0[] = "bench_in_process", arg1[] = "-ORBendPoint", arg2[] = "giop:tcp:127.0.0.1:";
    char* orb_argv[] = {arg0, arg1, arg2, nullptr};
    CORBA::ORB_var orb = CORBA::ORB_init(orb_argc, orb_argv);
    PortableServer::POAManager_var manager = standin::root_adapter()->the_POAManager();
    manager->activate();

    // The module, started as the virtual machine starts it.
    rt().make_quiet();
    if (rt().load(KovBizSCDemarrerModule, 3) == nullptr) return std::fprintf(stderr, "no descriptor\n"), 1;
    rt().bind_all_data();
    rt().set_phase(3);
    if (!start_module()) return std::fprintf(stderr, "the module did not start\n"), 1;

    auto* factory = new kov::bench::BareFabricaServant;
    BareFabrica_var bare = factory->_this();
    factory->_remove_ref();

    Side module_side;
    module_side.name = "module";
    module_side.prepare();
    module_side.impuestos = module_side.module->IImpuestos1();
    module_side.categoria = module_side.module->ICategoria1();
    Side bare_side;
    bare_side.name = "bare";
    bare_side.bare = BareFabrica::_duplicate(bare);
    bare_side.impuestos = bare->IImpuestos1();
    bare_side.categoria = bare->ICategoria1();
    for (Side* side : {&module_side, &bare_side}) {
        if (CORBA::is_nil(side->impuestos) || CORBA::is_nil(side->categoria))
            return std::fprintf(stderr, "the %s side made no objects\n", side->name.c_str()), 1;
        if (!kov::bench::reads_back(side->impuestos, side->categoria))
            return std::fprintf(stderr, "the %s side does not read back what it was given\n", side->name.c_str()), 1;
    }

    register_pairs(module_side, bare_side);
    register_without_orb(module_side, bare_side);
    register_start_and_stop();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const bool clean = standin::trapped_slots().empty() && rt().log.error_count() == 0;
    if (!clean) std::fprintf(stderr, "bench_in_process: the stand-in saw faults or a trap fired\n");
    return clean ? 0 : 1;
}
