// Two or more sides of one measure (the module's host and the bare host; the
// Java bridge and hand-written JNI) timed inside one benchmark, so that a
// change of the machine's load hits every side alike.
//
// A repetition is 24 rounds; a round makes a block of calls on each
// side in turn, the order reversed from round to round (for two sides: A, B,
// B, A, A, ...). Before each block, untimed calls of the same kind go to the
// same side, so that every side comes to every block warmed alike (a host's
// thread awake, code translated under emulation, caches filled). A block
// lasts about 4 ms on any machine: its number of calls is calibrated once
// per measure. A repetition reports each side's median time
// per call over its blocks, for each side the first is compared with the
// median of the rounds' ratios (the first side's block over that side's
// block of the same round) and how far those ratios spread, and the share of
// the time its processes waited for a processor (the machine's other work).
#ifndef KOV_BENCHMARKS_SUPPORT_ALTERNATING_BLOCKS_H
#define KOV_BENCHMARKS_SUPPORT_ALTERNATING_BLOCKS_H

#include <benchmark/benchmark.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace kov::bench {

struct AlternatingBlocks {
    // The sides' names: the first is set against each of the others.
    std::vector<std::string> sides;
    // Makes `calls` calls (per chain) on a side; false if one failed.
    std::function<bool(size_t side, long calls)> work;
    // The processes whose waits count while a side works (unset: this one).
    std::function<std::vector<pid_t>(size_t side)> processes;
    // Before each repetition (unset: nothing to do): null when ready, else
    // why the measure cannot run.
    std::function<const char*()> prepare;
    int chains = 1;  // calls under way at once (clients), to share the waits among
};

// Registers the benchmark `name`: one iteration a repetition, whose time is
// the first side's per call. Its counters: "<side>_us" for every side, and
// "<side>_ratio" and "<side>_round_spread" (half the rounds' interquartile
// range, over their median) for every side the first is compared with;
// "waited_share" (waits for a processor over the time measured) and
// "calls_per_block".
//
// A profile run (--kov_iterations) registers instead one benchmark per side,
// "<name>/<side>", making one call per iteration on that side alone, so that
// each side's instructions per call can be counted apart.
void add_alternating(const std::string& name, AlternatingBlocks measure);

}  // namespace kov::bench

#endif
