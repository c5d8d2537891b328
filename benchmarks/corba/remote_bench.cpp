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
//   of those six calls at once; the time is that of one call as a client
//   sees it.
//
// Each benchmark measures both hosts (see "measures" below): its time is the
// module's, and its counters give both hosts' times per call and their ratio.
//
// usage: bench_remote [--kov_smoke] [--kov_no_pin] [benchmark flags]
//        bench_remote --client IOR-OF-A-FACTORY module|bare   (one client)
#include <benchmark/benchmark.h>
#include <omniORB4/CORBA.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BareFabrica.hh"
#include "KovBiz.hh"
#include "alternating_blocks.h"
#include "reads_back.h"
#include "bench_options.h"
#include "child_process.h"
#include "placement.h"

namespace {

using kov::bench::ChildProcess;

constexpr std::chrono::seconds kStartTimeout{600};  // ORB start under emulation
constexpr int kMaxClients = 8;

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

// ---------------------------------------------------------------- measures

// Every measure compares the two hosts inside one benchmark, in alternating
// blocks (alternating_blocks.h): module, bare, bare, module, module, ...; the
// untimed calls before each block keep both hosts warmed alike (the host's
// thread awake, its code translated under emulation, its connection busy).
// The waits for a processor counted are those of this process or the
// clients, and of the host.
//
// While the remote calls run, this process and both hosts share one
// processor. With n concurrent clients, the c-th client of either host runs
// on the same processor, and both hosts on the n processors of the clients.
// The waits for a processor then include, for the remote calls, the client's
// and the host's waits for each other, alike on both sides.

bool pin_processes = true;  // --kov_no_pin leaves every process where the system puts it

// ---------------------------------------------------------------- placement

// When the system refuses a placement, every process goes back to all the
// processors and the measures go on unplaced (said once on standard error).
bool placement_refused(std::vector<Host>& hosts) {
    std::fprintf(stderr, "bench_remote: the processes could not be placed; they run where the system puts them\n");
    pin_processes = false;
    const std::vector<int>& cpus = kov::bench::allowed_cpus();
    kov::bench::place(getpid(), cpus);
    for (Host& host : hosts) {
        kov::bench::place(host.process->pid(), cpus);
        for (auto& client : host.clients) kov::bench::place(client->pid(), cpus);
    }
    return true;
}

// This process and both hosts on the last processor it may use: a round
// trip is one call at a time, so on one processor it runs with no wake-up
// of another processor in it, and a change of that processor's load hits
// both hosts alike.
bool place_for_pairs(std::vector<Host>& hosts) {
    const std::vector<int>& cpus = kov::bench::allowed_cpus();
    if (!pin_processes || cpus.empty()) return true;
    bool placed = kov::bench::place(getpid(), {cpus.back()});
    for (Host& host : hosts) placed = kov::bench::place(host.process->pid(), {cpus.back()}) && placed;
    return placed || placement_refused(hosts);
}

// The first `clients` clients of each host started (false if one did not
// start); the c-th client of either host on the same processor, from the
// last down, and both hosts and this process on the processors the clients
// run on: n clients measure what n processors serve.
bool place_for_clients(std::vector<Host>& hosts, int clients) {
    for (Host& host : hosts)
        if (!host.clients_ready(clients)) return false;
    const std::vector<int>& cpus = kov::bench::allowed_cpus();
    if (!pin_processes || cpus.empty()) return true;
    const size_t taken = std::min(cpus.size(), static_cast<size_t>(clients));
    const std::vector<int> used(cpus.end() - taken, cpus.end());
    bool placed = kov::bench::place(getpid(), used);
    for (Host& host : hosts) {
        placed = kov::bench::place(host.process->pid(), used) && placed;
        for (size_t c = 0; c < host.clients.size(); ++c)
            placed = kov::bench::place(host.clients[c]->pid(), {cpus[cpus.size() - 1 - c % cpus.size()]}) && placed;
    }
    return placed || placement_refused(hosts);
}

// ---------------------------------------------------------------- benchmarks

using Call = void (*)(Objects&, long n);

struct Pair {
    const char* name;
    Call call;
};

const Pair kPairs[] = {
    {"get ObjetKov", [](Objects& o, long) { benchmark::DoNotOptimize(o.impuestos->ObjetKov()); }},
    {"get Estado", [](Objects& o, long) { benchmark::DoNotOptimize(o.impuestos->Estado()); }},
    {"set Estado", [](Objects& o, long n) { o.impuestos->Estado(static_cast<CORBA::UShort>(n & 0xFF)); }},
    {"get Tarifa", [](Objects& o, long) { benchmark::DoNotOptimize(o.impuestos->Tarifa()); }},
    {"set Tarifa", [](Objects& o, long n) { o.impuestos->Tarifa(static_cast<double>(n)); }},
    {"get Categoria",
     [](Objects& o, long) {
         IKovBizICategoria_var categoria = o.impuestos->Categoria();
         benchmark::DoNotOptimize(categoria.in());
     }},
    {"set Categoria", [](Objects& o, long) { o.impuestos->Categoria(o.categoria.in()); }},
    // A creation leaves its servant active on either host.
    {"create ICategoria1",
     [](Objects& o, long) {
         IKovBizICategoria_var made = o.create_category();
         benchmark::DoNotOptimize(made.in());
     }},
};

// A measure of both hosts, the module's first: each side's calls, and the
// processes whose waits count, on the host it stands for.
kov::bench::AlternatingBlocks on_hosts(std::vector<Host>& hosts, std::function<bool(Host&, long calls)> work,
                                       std::function<std::vector<pid_t>(Host&)> processes) {
    kov::bench::AlternatingBlocks measure;
    measure.sides = {hosts[0].name, hosts[1].name};
    measure.work = [&hosts, work](size_t side, long calls) { return work(hosts[side], calls); };
    measure.processes = [&hosts, processes](size_t side) { return processes(hosts[side]); };
    return measure;
}

void register_pairs(std::vector<Host>& hosts) {
    for (const Pair& pair : kPairs) {
        auto work = [call = pair.call, n = 0L](Host& host, long calls) mutable {
            try {
                for (long k = 0; k < calls; ++k) call(host.objects, n++);
                return true;
            } catch (const CORBA::Exception& e) {
                std::fprintf(stderr, "bench_remote: %s on the %s host\n", e._name(), host.name.c_str());
                return false;
            }
        };
        kov::bench::AlternatingBlocks measure = on_hosts(
            hosts, work, [](Host& host) { return std::vector<pid_t>{getpid(), host.process->pid()}; });
        measure.prepare = [&hosts] { return place_for_pairs(hosts) ? nullptr : "the processes could not be placed"; };
        kov::bench::add_alternating(std::string("remote/") + pair.name, std::move(measure));
    }
}

// A block: every client makes `calls` calls of the mix at once; its time per
// call is the block's time over `calls`, the time of one call as a client
// sees it.
void register_concurrent_clients(std::vector<Host>& hosts) {
    for (int clients : {1, 2, 4, kMaxClients}) {
        auto work = [clients](Host& host, long calls) {
            for (int c = 0; c < clients; ++c) host.clients[c]->write_line("go " + std::to_string(calls));
            bool all_done = true;
            for (int c = 0; c < clients; ++c)
                all_done = host.clients[c]->read_line(kStartTimeout) == "done" && all_done;
            return all_done;
        };
        kov::bench::AlternatingBlocks measure = on_hosts(hosts, work, [clients](Host& host) {
            std::vector<pid_t> processes{host.process->pid()};
            for (int c = 0; c < clients; ++c) processes.push_back(host.clients[c]->pid());
            return processes;
        });
        measure.prepare = [&hosts, clients] {
            return place_for_clients(hosts, clients) ? nullptr : "a client did not start";
        };
        measure.chains = clients;
        kov::bench::add_alternating("clients/" + std::to_string(clients), std::move(measure));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--client") return run_client(argv[2], argv[3]);
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) != "--kov_no_pin") continue;
        pin_processes = false;
        for (int j = i; j < argc; ++j) argv[j] = argv[j + 1];
        --argc;
        break;
    }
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
