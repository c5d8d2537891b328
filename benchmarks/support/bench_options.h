// What every benchmark program shares: the smoke run (a few iterations of
// every benchmark, so that none can rot; CTest runs it, no timing asserted)
// and the registration of benchmarks with a fixed number of iterations.
#ifndef KOV_BENCHMARKS_SUPPORT_BENCH_OPTIONS_H
#define KOV_BENCHMARKS_SUPPORT_BENCH_OPTIONS_H

#include <benchmark/benchmark.h>

#include <string>
#include <utility>

namespace kov::bench {

// Takes the project's own flags out of argv, before benchmark::Initialize:
//   --kov_smoke          every benchmark runs a few iterations
//   --kov_iterations=N   every benchmark runs N iterations (for a profile)
// When KOV_BENCH_MAPS names a file, the process's memory map is written
// there at exit (benchmarks/tools/tb_profile.py reads it).
void take_own_flags(int& argc, char** argv);
bool smoke();
bool profiling();  // --kov_iterations given
benchmark::IterationCount iterations(benchmark::IterationCount full);

// Registers a benchmark whose every repetition makes `iterations` calls (a
// few in the smoke run), so that each repetition does the same work and the
// two sides of a pair do the same number of calls.
template <typename Function>
benchmark::internal::Benchmark* add(const std::string& name, benchmark::IterationCount iterations,
                                    Function function) {
    return benchmark::RegisterBenchmark(name.c_str(), std::move(function))
        ->Iterations(kov::bench::iterations(iterations))
        ->Unit(benchmark::kMicrosecond);
}

}  // namespace kov::bench

#endif
