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
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BareFabrica.hh"
#include "KovBiz.hh"
#include "reads_back.h"
#include "bench_options.h"
#include "child_process.h"
#include "placement.h"

namespace {

using kov::bench::add;
using kov::bench::ChildProcess;
using Clock = std::chrono::steady_clock;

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

// Every measure compares the two hosts inside one benchmark. A repetition is
// a number of rounds; a round makes a block of calls on one host, then the
// same block on the other, the order alternating from round to round
// (module, bare, bare, module, module, ...), so that a change of the
// machine's load hits both hosts alike. Before each block, untimed calls of
// the same kind go to the same host, so that both come to every block warmed
// alike: the host's thread awake, its code translated (under emulation), its
// connection busy. A block lasts about the same time on any machine: its
// number of calls is calibrated once per measure. A repetition reports each
// host's median time per call over its blocks, the median of the rounds'
// ratios (module block over bare block of the same round), how far those
// ratios spread, and the share of the time its processes waited for a
// processor (the machine's other work).
//
// While the remote calls run, this process and both hosts share one
// processor. With n concurrent clients, the c-th client of either host runs
// on the same processor, and both hosts on the n processors of the clients.
// The waits for a processor then include, for the remote calls, the client's
// and the host's waits for each other, alike on both sides.

bool pin_processes = true;  // --kov_no_pin leaves every process where the system puts it

struct Measure {
    // Makes `calls` calls (per client) on the host; false if one failed.
    std::function<bool(Host&, long calls)> work;
    // The processes whose waits count: this one or the clients, and the host.
    std::function<std::vector<pid_t>(Host&)> processes;
    // Before each repetition: the clients started, every process placed;
    // false if a client did not start.
    std::function<bool(std::vector<Host>&)> prepare;
    double block_seconds;
    int rounds;
    int chains;     // calls under way at once (clients), to share the waits among
    long calls = 0;  // per block, once calibrated
};

long warm_calls(long calls) { return std::max(1L, calls / 4); }

double seconds_since(Clock::time_point started) {
    return std::chrono::duration<double>(Clock::now() - started).count();
}

long long waited_ns(const std::vector<pid_t>& processes) {
    long long total = 0;
    for (pid_t pid : processes) total += kov::bench::waited_ns(pid);
    return total;
}

// A block: untimed warming calls, then `calls` timed ones.
bool timed_block(Measure& measure, Host& host, long calls, double& seconds, long long& waited) {
    if (!measure.work(host, warm_calls(calls))) return false;
    const std::vector<pid_t> processes = measure.processes(host);
    const long long waited_before = waited_ns(processes);
    const auto started = Clock::now();
    const bool made = measure.work(host, calls);
    seconds = seconds_since(started);
    waited = std::max(0LL, waited_ns(processes) - waited_before);
    return made;
}

// Calls per block: enough for a block to last block_seconds at the fastest
// pace either host showed in three probes of a block's length each (a probe
// slowed by the machine's other work would make blocks too short), and no
// fewer than kMinCalls.
constexpr long kMinCalls = 16;

bool calibrate(Measure& measure, std::vector<Host>& hosts) {
    if (kov::bench::smoke()) {
        measure.calls = 2;
        return true;
    }
    double fastest = 1.0;  // seconds per call
    for (Host& host : hosts) {
        long calls = 4;
        double seconds = 0;
        long long waited = 0;
        for (int probe = 0; probe < 3; ++probe) {
            for (;;) {
                if (!timed_block(measure, host, calls, seconds, waited)) return false;
                if (seconds >= measure.block_seconds || calls >= (1L << 20)) break;
                calls *= 2;
            }
            fastest = std::min(fastest, seconds / calls);
        }
    }
    measure.calls = std::max(kMinCalls, static_cast<long>(std::ceil(measure.block_seconds / fastest)));
    return true;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Repetition {
    double module_us, bare_us;  // median time per call over the blocks
    double ratio;               // median of the rounds' ratios
    double round_spread;        // half the rounds' interquartile range, over their median
    double waited_share;        // waits for a processor over the time measured
};

bool repetition(Measure& measure, std::vector<Host>& hosts, Repetition& result) {
    std::vector<double> per_call[2], ratios;
    double measured = 0;
    long long waited = 0;
    const int rounds = kov::bench::smoke() ? 2 : measure.rounds;
    for (int round = 0; round < rounds; ++round) {
        double seconds[2];
        for (int k = 0; k < 2; ++k) {
            const int side = round % 2 == 0 ? k : 1 - k;
            long long block_waited = 0;
            if (!timed_block(measure, hosts[side], measure.calls, seconds[side], block_waited)) return false;
            measured += seconds[side];
            waited += block_waited;
            per_call[side].push_back(seconds[side] / measure.calls);
        }
        ratios.push_back(seconds[0] / seconds[1]);
    }
    result.module_us = median(per_call[0]) * 1e6;
    result.bare_us = median(per_call[1]) * 1e6;
    result.ratio = median(ratios);
    std::sort(ratios.begin(), ratios.end());
    const size_t n = ratios.size();
    result.round_spread = (ratios[(3 * n) / 4] - ratios[n / 4]) / 2 / result.ratio;
    result.waited_share = static_cast<double>(waited) / 1e9 / (measured * measure.chains);
    return true;
}

std::vector<std::unique_ptr<Measure>> measures;

void register_measure(const std::string& name, std::unique_ptr<Measure> owned, std::vector<Host>& hosts) {
    Measure& measure = *owned;
    measures.push_back(std::move(owned));
    add(name, 1, [&measure, &hosts](benchmark::State& state) {
        if (!measure.prepare(hosts)) {
            state.SkipWithError("a client did not start");
            return;
        }
        if (measure.calls == 0 && !calibrate(measure, hosts)) {
            state.SkipWithError("a call failed");
            return;
        }
        for (auto _ : state) {
            Repetition r{};
            if (!repetition(measure, hosts, r)) {
                state.SkipWithError("a call failed");
                break;
            }
            state.SetIterationTime(r.module_us / 1e6);
            state.counters["module_us"] = r.module_us;
            state.counters["bare_us"] = r.bare_us;
            state.counters["ratio"] = r.ratio;
            state.counters["round_spread"] = r.round_spread;
            state.counters["waited_share"] = r.waited_share;
            state.counters["calls_per_block"] = static_cast<double>(measure.calls);
        }
    })->UseManualTime();
}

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

constexpr double kPairBlockSeconds = 0.004;
constexpr int kPairRounds = 24;
constexpr double kClientsBlockSeconds = 0.004;
constexpr int kClientsRounds = 24;

void register_pairs(std::vector<Host>& hosts) {
    for (const Pair& pair : kPairs) {
        auto measure = std::make_unique<Measure>();
        measure->work = [call = pair.call, n = 0L](Host& host, long calls) mutable {
            try {
                for (long k = 0; k < calls; ++k) call(host.objects, n++);
                return true;
            } catch (const CORBA::Exception& e) {
                std::fprintf(stderr, "bench_remote: %s on the %s host\n", e._name(), host.name.c_str());
                return false;
            }
        };
        measure->processes = [](Host& host) { return std::vector<pid_t>{getpid(), host.process->pid()}; };
        measure->prepare = place_for_pairs;
        measure->block_seconds = kPairBlockSeconds;
        measure->rounds = kPairRounds;
        measure->chains = 1;
        register_measure(std::string("remote/") + pair.name, std::move(measure), hosts);
    }
}

// A block: every client makes `calls` calls of the mix at once; its time per
// call is the block's time over `calls`, the time of one call as a client
// sees it.
void register_concurrent_clients(std::vector<Host>& hosts) {
    for (int clients : {1, 2, 4, kMaxClients}) {
        auto measure = std::make_unique<Measure>();
        measure->work = [clients](Host& host, long calls) {
            for (int c = 0; c < clients; ++c) host.clients[c]->write_line("go " + std::to_string(calls));
            bool all_done = true;
            for (int c = 0; c < clients; ++c)
                all_done = host.clients[c]->read_line(kStartTimeout) == "done" && all_done;
            return all_done;
        };
        measure->processes = [clients](Host& host) {
            std::vector<pid_t> processes{host.process->pid()};
            for (int c = 0; c < clients; ++c) processes.push_back(host.clients[c]->pid());
            return processes;
        };
        measure->prepare = [clients](std::vector<Host>& all) { return place_for_clients(all, clients); };
        measure->block_seconds = kClientsBlockSeconds;
        measure->rounds = kClientsRounds;
        measure->chains = clients;
        register_measure("clients/" + std::to_string(clients), std::move(measure), hosts);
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
