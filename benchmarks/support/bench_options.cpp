/*
 * Strips the project's flags from argv into two file-local settings, which smoke, profiling and
 * iterations then read; take_own_flags must run before those and before benchmark::Initialize sees
 * argv.
 */
#include "bench_options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace kov::bench {
namespace {

bool smoke_run = false;
benchmark::IterationCount forced_iterations = 0;

void write_memory_map() {
    const char* path = std::getenv("KOV_BENCH_MAPS");
    if (path == nullptr) return;
    std::ifstream maps("/proc/self/maps");
    std::ofstream out(path);
    out << maps.rdbuf();
}

}  // namespace

void take_own_flags(int& argc, char** argv) {
    constexpr char kIterations[] = "--kov_iterations=";
    int kept = 1;
    // Compacts argv in place: kept starts at 1 so argv[0] stays, and each unrecognised argument
    // slides down over removed ones; text after "=" that atol cannot read gives 0, leaving
    // profiling off.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--kov_smoke") == 0)
            smoke_run = true;
        else if (std::strncmp(argv[i], kIterations, sizeof kIterations - 1) == 0)
            forced_iterations = std::atol(argv[i] + sizeof kIterations - 1);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    std::atexit(write_memory_map);
}

bool smoke() { return smoke_run; }

bool profiling() { return forced_iterations > 0; }

benchmark::IterationCount iterations(benchmark::IterationCount full) {
    // A forced count wins over the smoke run's 2, which wins over `full`.
    if (forced_iterations > 0) return forced_iterations;
    return smoke_run ? 2 : full;
}

}  // namespace kov::bench
