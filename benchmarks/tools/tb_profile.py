#!/usr/bin/env python3
"""Guest instructions per call, by function, of one benchmark under qemu-i386.

Where i386 programs run under user-mode emulation, perf sees only the
emulator and valgrind cannot run. The emulator itself can say which
translated blocks of the program it runs (-d in_asm,exec,nochain): this tool
runs one benchmark twice with two iteration counts, counts the guest
instructions executed in each function (each block's instructions times the
times it ran), and prints the difference divided by the difference in
iterations: the instructions one call costs, function by function, without
what starting and stopping the program costs. Instruction counts do not
depend on the emulator's speed or on the machine's load.

usage: tb_profile.py BENCHMARK-PROGRAM FILTER [--iterations A B] [--top N]
                     [--scratch DIR] [-- extra program arguments]
"""
import argparse
import bisect
import collections
import os
import re
import subprocess
import sys

TRACE = re.compile(r"^Trace \d+: \S+ \[[0-9a-f]+/([0-9a-f]+)/")
INSN = re.compile(r"^0x([0-9a-f]+):\s")


def run_traced(program, benchmark_filter, iterations, scratch, extra):
    """Runs the program under qemu with block tracing; returns the log and map paths."""
    log = os.path.join(scratch, f"trace-{iterations}.log")
    maps = os.path.join(scratch, f"maps-{iterations}.txt")
    env = dict(os.environ, KOV_BENCH_MAPS=maps)
    command = ["qemu-i386", "-d", "in_asm,exec,nochain", "-D", log, program,
               f"--benchmark_filter={benchmark_filter}", f"--kov_iterations={iterations}"] + extra
    subprocess.run(command, env=env, check=True, stdout=subprocess.DEVNULL)
    return log, maps


def executed_instructions(log):
    """Guest instructions executed, by block start address."""
    block_size = {}
    runs = collections.Counter()
    current = None
    with open(log, errors="replace") as lines:
        for line in lines:
            if line.startswith("Trace"):
                m = TRACE.match(line)
                if m:
                    runs[int(m.group(1), 16)] += 1
                current = None
            elif line.startswith("IN:"):
                current = None
            elif line.startswith("0x"):
                m = INSN.match(line)
                if not m:
                    continue
                if current is None:
                    current = int(m.group(1), 16)
                    block_size[current] = 0
                block_size[current] += 1
    return {pc: count * block_size.get(pc, 1) for pc, count in runs.items()}


class Symbols:
    """Guest addresses to 'library: function', through the guest's memory map."""

    def __init__(self, maps_path):
        self.mappings = []  # (start, end, offset, path)
        with open(maps_path) as maps:
            for line in maps:
                fields = line.split()
                if len(fields) < 6 or not fields[5].startswith("/"):
                    continue
                start, end = (int(x, 16) for x in fields[0].split("-"))
                self.mappings.append((start, end, int(fields[2], 16), fields[5]))
        self.mappings.sort()
        self.starts = [m[0] for m in self.mappings]
        self.files = {}

    def _file(self, path):
        if path not in self.files:
            segments = []
            out = subprocess.run(["readelf", "-lW", path], capture_output=True, text=True).stdout
            for line in out.splitlines():
                fields = line.split()
                if fields and fields[0] == "LOAD":
                    segments.append((int(fields[1], 16), int(fields[2], 16), int(fields[4], 16)))
            symbols = {}
            for flags in (["-D"], []):
                out = subprocess.run(["nm", "-C", "--defined-only"] + flags + [path],
                                     capture_output=True, text=True).stdout
                for line in out.splitlines():
                    parts = line.split(" ", 2)
                    if len(parts) == 3 and parts[1] in "TtWwi":
                        symbols.setdefault(int(parts[0], 16), parts[2])
            addresses = sorted(symbols)
            self.files[path] = (segments, addresses, [symbols[a] for a in addresses])
        return self.files[path]

    def name(self, pc):
        k = bisect.bisect_right(self.starts, pc) - 1
        if k < 0 or pc >= self.mappings[k][1]:
            return "?", "?"
        start, _, offset, path = self.mappings[k]
        file_offset = pc - start + offset
        segments, addresses, names = self._file(path)
        vaddr = file_offset
        for seg_offset, seg_vaddr, seg_size in segments:
            if seg_offset <= file_offset < seg_offset + seg_size:
                vaddr = file_offset - seg_offset + seg_vaddr
        j = bisect.bisect_right(addresses, vaddr) - 1
        library = os.path.basename(path)
        return library, names[j] if j >= 0 else "?"


def by_function(log, maps):
    symbols = Symbols(maps)
    totals = collections.Counter()
    for pc, instructions in executed_instructions(log).items():
        totals[symbols.name(pc)] += instructions
    return totals


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program")
    parser.add_argument("filter")
    parser.add_argument("--iterations", nargs=2, type=int, default=[200, 1200])
    parser.add_argument("--top", type=int, default=40)
    parser.add_argument("--scratch", default=".")
    parser.add_argument("extra", nargs="*")
    args = parser.parse_args()
    low, high = args.iterations
    profiles = []
    for iterations in (low, high):
        log, maps = run_traced(args.program, args.filter, iterations, args.scratch, args.extra)
        profiles.append(by_function(log, maps))
        os.remove(log)
        os.remove(maps)
    calls = high - low
    per_call = {key: (profiles[1][key] - profiles[0].get(key, 0)) / calls for key in profiles[1]}
    per_call = {key: value for key, value in per_call.items() if value >= 0.5}
    total = sum(per_call.values())
    by_library = collections.Counter()
    for (library, _), value in per_call.items():
        by_library[library] += value
    print(f"{args.filter}: {total:.0f} guest instructions per call")
    print("\nby library:")
    for library, value in by_library.most_common():
        print(f"  {value:8.0f}  {100 * value / total:5.1f}%  {library}")
    print(f"\nby function (top {args.top}):")
    for (library, function), value in sorted(per_call.items(), key=lambda kv: -kv[1])[:args.top]:
        print(f"  {value:8.1f}  {library}: {function[:110]}")


if __name__ == "__main__":
    sys.exit(main())
