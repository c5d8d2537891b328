/*
 * Times several ways of doing one job against each other in alternating blocks and reports the
 * results as counters of one benchmark. add_alternating keeps each registered measure for the
 * program's lifetime and registers a benchmark that calibrates the block size on its first run.
 * Each iteration then runs a repetition of rounds, whose blocks timed_block warms and times
 * through the measure's work callback. Repetition reduces the blocks to median times per call,
 * ratios of the first side to each other side, their spread and the share of time spent waiting
 * for a processor. In profiling mode each side instead gets its own benchmark that makes one call
 * per iteration.
 */
#include "alternating_blocks.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <utility>

#include "bench_options.h"
#include "placement.h"

namespace kov::bench {
namespace {

using Clock = std::chrono::steady_clock;

// A measure as registered, with its calls per block once calibrated.
struct Measure {
    AlternatingBlocks blocks;
    // Zero until calibrate has run; the benchmark checks it so that calibration happens only on
    // the first run.
    long calls = 0;
};

constexpr double kBlockSeconds = 0.004;
constexpr int kRounds = 24;

// A quarter of the timed calls, at least one: 16 calls warm with 4, 3 calls with 1.
long warm_calls(long calls) { return std::max(1L, calls / 4); }

double seconds_since(Clock::time_point started) {
    return std::chrono::duration<double>(Clock::now() - started).count();
}

// Sums the processor-wait time of the processes the side names, or of this process when it names
// none.
long long waited_ns(const Measure& measure, size_t side) {
    const std::vector<pid_t> processes =
        measure.blocks.processes ? measure.blocks.processes(side) : std::vector<pid_t>{getpid()};
    long long total = 0;
    for (pid_t pid : processes) total += kov::bench::waited_ns(pid);
    return total;
}

// A block: untimed warming calls, then `calls` timed ones.
bool timed_block(Measure& measure, size_t side, long calls, double& seconds, long long& waited) {
    if (!measure.blocks.work(side, warm_calls(calls))) return false;
    const long long waited_before = waited_ns(measure, side);
    const auto started = Clock::now();
    const bool made = measure.blocks.work(side, calls);
    seconds = seconds_since(started);
    // A drop in the wait counter is counted as no wait.
    waited = std::max(0LL, waited_ns(measure, side) - waited_before);
    return made;
}

// Calls per block: enough for a block to last kBlockSeconds at the fastest
// pace any side showed in three probes of a block's length each (a probe
// slowed by the machine's other work would make blocks too short), and no
// fewer than kMinCalls.
constexpr long kMinCalls = 16;

bool calibrate(Measure& measure) {
    if (smoke()) {
        measure.calls = 2;
        return true;
    }
    // One second per call is the starting upper bound; any probe lowers it.
    double fastest = 1.0;  // seconds per call
    for (size_t side = 0; side < measure.blocks.sides.size(); ++side) {
        long calls = 4;
        double seconds = 0;
        long long waited = 0;
        for (int probe = 0; probe < 3; ++probe) {
            for (;;) {
                if (!timed_block(measure, side, calls, seconds, waited)) return false;
                // Calls double from 4 until a block reaches kBlockSeconds, or 2^20 calls caps a
                // very fast side.
                if (seconds >= kBlockSeconds || calls >= (1L << 20)) break;
                calls *= 2;
            }
            fastest = std::min(fastest, seconds / calls);
        }
    }
    // At a fastest pace of 2 µs per call, ceil(0.004 / 2e-6) gives 2000 calls per block.
    measure.calls = std::max(kMinCalls, static_cast<long>(std::ceil(kBlockSeconds / fastest)));
    return true;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // An even count averages the two middle values: {1, 2, 3, 4} gives 2.5.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Repetition {
    std::vector<double> per_call_us;   // per side: median time per call over its blocks
    std::vector<double> ratio;         // per side compared: median of the rounds' ratios
    std::vector<double> round_spread;  // per side compared: half the rounds' interquartile range, over their median
    double waited_share = 0;           // waits for a processor over the time measured
};

bool repetition(Measure& measure, Repetition& result) {
    const size_t sides = measure.blocks.sides.size();
    std::vector<std::vector<double>> per_call(sides), ratios(sides);
    std::vector<double> seconds(sides);
    double measured = 0;
    long long waited = 0;
    const int rounds = smoke() ? 2 : kRounds;
    for (int round = 0; round < rounds; ++round) {
        for (size_t k = 0; k < sides; ++k) {
            // Even rounds run the sides first to last and odd rounds last to first, so no side
            // always follows the same one.
            const size_t side = round % 2 == 0 ? k : sides - 1 - k;
            long long block_waited = 0;
            if (!timed_block(measure, side, measure.calls, seconds[side], block_waited)) return false;
            measured += seconds[side];
            waited += block_waited;
            per_call[side].push_back(seconds[side] / measure.calls);
        }
        // Every side ran the same number of calls this round, so this ratio of block times is the
        // ratio of times per call; above 1 means side 0 was slower.
        for (size_t side = 1; side < sides; ++side) ratios[side].push_back(seconds[0] / seconds[side]);
    }
    result.per_call_us.assign(sides, 0);
    result.ratio.assign(sides, 0);
    result.round_spread.assign(sides, 0);
    for (size_t side = 0; side < sides; ++side) {
        result.per_call_us[side] = median(per_call[side]) * 1e6;
        if (side == 0) continue;
        std::vector<double>& r = ratios[side];
        result.ratio[side] = median(r);
        std::sort(r.begin(), r.end());
        const size_t n = r.size();
        // With 24 rounds this takes sorted ratios 18 and 6, halves their difference and divides it
        // by the median.
        result.round_spread[side] = (r[(3 * n) / 4] - r[n / 4]) / 2 / result.ratio[side];
    }
    // The measured time is multiplied by blocks.chains before the waited time is divided by it.
    result.waited_share = static_cast<double>(waited) / 1e9 / (measured * measure.blocks.chains);
    return true;
}

// Every measure lives as long as the program: its benchmark refers to it.
std::vector<std::unique_ptr<Measure>> measures;

// A non-null reason from prepare skips the benchmark with that reason.
bool prepared(Measure& measure, benchmark::State& state) {
    const char* why_not = measure.blocks.prepare ? measure.blocks.prepare() : nullptr;
    if (why_not != nullptr) state.SkipWithError(why_not);
    return why_not == nullptr;
}

void add_profiled_sides(const std::string& name, Measure& measure) {
    for (size_t side = 0; side < measure.blocks.sides.size(); ++side) {
        // Each side gets a benchmark named name/side that makes one call per iteration, without
        // alternation or calibration.
        add(name + "/" + measure.blocks.sides[side], 1, [&measure, side](benchmark::State& state) {
            if (!prepared(measure, state)) return;
            for (auto _ : state) {
                if (!measure.blocks.work(side, 1)) {
                    state.SkipWithError("a call failed");
                    break;
                }
            }
        });
    }
}

}  // namespace

void add_alternating(const std::string& name, AlternatingBlocks blocks) {
    // The unique_ptr keeps the Measure's address fixed as the vector grows, which the lambdas'
    // captured references rely on.
    measures.push_back(std::make_unique<Measure>());
    Measure& measure = *measures.back();
    measure.blocks = std::move(blocks);
    if (profiling()) {
        add_profiled_sides(name, measure);
        return;
    }
    add(name, 1, [&measure](benchmark::State& state) {
        if (!prepared(measure, state)) return;
        if (measure.calls == 0 && !calibrate(measure)) {
            state.SkipWithError("a call failed");
            return;
        }
        const std::vector<std::string>& sides = measure.blocks.sides;
        for (auto _ : state) {
            Repetition r;
            if (!repetition(measure, r)) {
                state.SkipWithError("a call failed");
                break;
            }
            // The reported time is side 0's time per call; the other sides appear only in the
            // counters.
            state.SetIterationTime(r.per_call_us[0] / 1e6);
            for (size_t side = 0; side < sides.size(); ++side) {
                state.counters[sides[side] + "_us"] = r.per_call_us[side];
                if (side == 0) continue;
                state.counters[sides[side] + "_ratio"] = r.ratio[side];
                state.counters[sides[side] + "_round_spread"] = r.round_spread[side];
            }
            state.counters["waited_share"] = r.waited_share;
            state.counters["calls_per_block"] = static_cast<double>(measure.calls);
        }
    })->UseManualTime();
}

}  // namespace kov::bench
