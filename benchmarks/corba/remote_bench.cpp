// Benchmarks across processes, over IIOP on 127.0.0.1: this process is the
// client; the module's host (kovbizsc_host on the stand-in runtime in quiet
// mode) and the bare host (bench_bare_host) run beside it, each in a process
// of its own.
//
// - remote calls: an attribute of an IKovBizIImpuestos object (enumeration
//   Estado, double Tarifa, object Categoria) read and written, and a creation
//   (ICategoria1), on either host;
// - concurrent clients: 1, 2, 4 or 8 client processes (this program again,
//   started with --client), each on objects of its own, making the same mix
//   of those six calls at once; a benchmark's time is the time of one call as
//   a client sees it.
//
// usage: bench_remote [--kov_smoke] [benchmark flags]
//        bench_remote --client IOR-OF-A-FACTORY module|bare   (one client)
#include <benchmark/benchmark.h>
#include <omniORB4/CORBA.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BareFabrica.hh"
#include "KovBiz.hh"
#include "reads_back.h"
#include "bench_options.h"
#include "child_process.h"

namespace {

using kov::bench::add;
using kov::bench::ChildProcess;
using Clock = std::chrono::steady_clock;

constexpr std::chrono::seconds kStartTimeout{600};  // ORB start under emulation
constexpr int kMaxClients = 8;
constexpr long kCallsPerClient = 600;  // per iteration of a concurrent-clients benchmark

CORBA::ORB_var orb;

// The objects a client works on, on one host.
struct Objects {
    IKovBizIImpuestos_var impuestos;
    IKovBizICategoria_var categoria;
    IKovBiz_var module;
    BareFabrica_var bare;

    IKovBizICategoria_ptr create_category() {
        return CORBA::is_nil(bare) ? module->ICategoria1() : bare->ICategoria1();
    }
};


// The module host's object is IKovBiz, the bare host's BareFabrica.
bool reach(const std::string& ior, bool bare_host, Objects& objects) {
    CORBA::Object_var object = orb->string_to_object(ior.c_str());
    if (bare_host) {
        objects.bare = BareFabrica::_narrow(object);
        if (CORBA::is_nil(objects.bare)) return false;
        objects.impuestos = objects.bare->IImpuestos1();
        objects.categoria = objects.bare->ICategoria1();
    } else {
        objects.module = IKovBiz::_narrow(object);
        if (CORBA::is_nil(objects.module)) return false;
        objects.impuestos = objects.module->IImpuestos1();
        objects.categoria = objects.module->ICategoria1();
    }
    if (CORBA::is_nil(objects.impuestos) || CORBA::is_nil(objects.categoria)) return false;
    return kov::bench::reads_back(objects.impuestos, objects.categoria);
}

// ---------------------------------------------------------------- one client

// The mix the concurrent clients make: the six attribute calls in turn.
void one_call_of_the_mix(Objects& o, long n) {
    switch (n % 6) {
        case 0: o.impuestos->Estado(static_cast<CORBA::UShort>(n & 0xFF)); break;
        case 1: benchmark::DoNotOptimize(o.impuestos->Estado()); break;
        case 2: o.impuestos->Tarifa(static_cast<double>(n)); break;
        case 3: benchmark::DoNotOptimize(o.impuestos->Tarifa()); break;
        case 4: o.impuestos->Categoria(o.categoria.in()); break;
        default: {
            IKovBizICategoria_var categoria = o.impuestos->Categoria();
            benchmark::DoNotOptimize(categoria.in());
        }
    }
}

// Makes its objects, writes "ready", then for each line "go N" makes N calls
// of the mix and writes "done"; ends at the end of its input.
int run_client(const std::string& ior, const std::string& host) {
    signal(SIGPIPE, SIG_IGN);
    try {
        int argc = 1;
        char name[] = "bench_client";
        char* argv[] = {name, nullptr};
        orb = CORBA::ORB_init(argc, argv);
        Objects objects;
        if (!reach(ior, host == "bare", objects)) return std::fprintf(stderr, "client: no objects\n"), 1;
        std::printf("ready\n");
        std::fflush(stdout);
        char line[64];
        long made = 0;
        while (std::fgets(line, sizeof line, stdin)) {
            const long calls = std::atol(line + 3);
            for (long k = 0; k < calls; ++k) one_call_of_the_mix(objects, made++);
            std::printf("done\n");
            std::fflush(stdout);
        }
        orb->destroy();
    } catch (const CORBA::Exception& e) {
        std::fprintf(stderr, "client: %s\n", e._name());
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------- the hosts

struct Host {
    std::string name;  // "module" or "bare"
    std::unique_ptr<ChildProcess> process;
    std::string ior;
    Objects objects;
    std::vector<std::unique_ptr<ChildProcess>> clients;  // started when first needed, kept

    // The first n clients, each ready.
    bool clients_ready(int n) {
        while (static_cast<int>(clients.size()) < n) {
            clients.push_back(std::make_unique<ChildProcess>(
                std::vector<std::string>{kov::bench::own_executable(), "--client", ior, name}));
            if (clients.back()->read_line(kStartTimeout) != "ready") return false;
        }
        return true;
    }
};

bool start_host(Host& host, std::vector<std::string> argv, std::vector<std::string> environment) {
    host.process = std::make_unique<ChildProcess>(argv, environment);
    host.ior = host.process->read_line(kStartTimeout);
    if (host.ior.rfind("IOR:", 0) != 0) {
        std::fprintf(stderr, "bench_remote: the %s host wrote no reference\n", host.name.c_str());
        return false;
    }
    if (!reach(host.ior, host.name == "bare", host.objects)) {
        std::fprintf(stderr, "bench_remote: the %s host made no objects\n", host.name.c_str());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- benchmarks

using Call = void (*)(Objects&, benchmark::State&);

struct Pair {
    const char* name;
    Call call;
    // Calls of each repetition; a creation leaves its servant active, so
    // creations are fewer.
    benchmark::IterationCount calls = 2000;
};

const Pair kPairs[] = {
    {"get ObjetKov", [](Objects& o, benchmark::State&) { benchmark::DoNotOptimize(o.impuestos->ObjetKov()); }},
    {"get Estado", [](Objects& o, benchmark::State&) { benchmark::DoNotOptimize(o.impuestos->Estado()); }},
    {"set Estado",
     [](Objects& o, benchmark::State& state) {
         o.impuestos->Estado(static_cast<CORBA::UShort>(state.iterations() & 0xFF));
     }},
    {"get Tarifa", [](Objects& o, benchmark::State&) { benchmark::DoNotOptimize(o.impuestos->Tarifa()); }},
    {"set Tarifa",
     [](Objects& o, benchmark::State& state) { o.impuestos->Tarifa(static_cast<double>(state.iterations())); }},
    {"get Categoria",
     [](Objects& o, benchmark::State&) {
         IKovBizICategoria_var categoria = o.impuestos->Categoria();
         benchmark::DoNotOptimize(categoria.in());
     }},
    {"set Categoria", [](Objects& o, benchmark::State&) { o.impuestos->Categoria(o.categoria.in()); }},
    {"create ICategoria1",
     [](Objects& o, benchmark::State&) {
         IKovBizICategoria_var made = o.create_category();
         benchmark::DoNotOptimize(made.in());
     },
     1000},
};

void register_pairs(std::vector<Host>& hosts) {
    for (const Pair& pair : kPairs) {
        for (Host& host : hosts) {
            add(std::string("remote/") + pair.name + "/" + host.name, pair.calls,
                [&host, call = pair.call](benchmark::State& state) {
                    for (auto _ : state) call(host.objects, state);
                })
                ->UseRealTime();
        }
    }
}

// Each iteration: every client makes kCallsPerClient calls at once; the time
// of one iteration is the time a client takes for one call.
void register_concurrent_clients(std::vector<Host>& hosts) {
    for (int clients : {1, 2, 4, kMaxClients}) {
        for (Host& host : hosts) {
            add("clients/" + std::to_string(clients) + "/" + host.name, 10,
                [&host, clients](benchmark::State& state) {
                    if (!host.clients_ready(clients)) {
                        state.SkipWithError("a client did not start");
                        return;
                    }
                    const long calls = kov::bench::smoke() ? 6 : kCallsPerClient;
                    for (auto _ : state) {
                        const auto started = Clock::now();
                        for (int c = 0; c < clients; ++c) host.clients[c]->write_line("go " + std::to_string(calls));
                        bool all_done = true;
                        for (int c = 0; c < clients; ++c)
                            all_done = host.clients[c]->read_line(kStartTimeout) == "done" && all_done;
                        const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
                        state.SetIterationTime(seconds / calls);
                        if (!all_done) state.SkipWithError("a client failed");
                    }
                    state.counters["clients"] = clients;
                })
                ->UseManualTime();
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--client") return run_client(argv[2], argv[3]);
    kov::bench::take_own_flags(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    signal(SIGPIPE, SIG_IGN);

    int orb_argc = 1;
    char name[] = "bench_remote";
    char* orb_argv[] = {name, nullptr};
    orb = CORBA::ORB_init(orb_argc, orb_argv);

    std::vector<Host> hosts(2);
    hosts[0].name = "module";
    hosts[1].name = "bare";
    if (!start_host(hosts[0], {KOV_HOST}, {"KOV_HOME=" KOV_STANDIN_HOME, "KOV_STANDIN_QUIET=1"})) return 1;
    if (!start_host(hosts[1], {BARE_HOST}, {})) return 1;

    register_pairs(hosts);
    register_concurrent_clients(hosts);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    int status = 0;
    for (Host& host : hosts) {
        host.objects = Objects{};
        for (auto& client : host.clients)
            if (client->finish() != 0) status = 1;
        if (host.process->stop() != 0) {
            std::fprintf(stderr, "bench_remote: the %s host did not stop cleanly\n", host.name.c_str());
            status = 1;
        }
    }
    orb->destroy();
    return status;
}
