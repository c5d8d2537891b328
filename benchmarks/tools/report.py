#!/usr/bin/env python3
"""One table of ratios from the benchmark programs' JSON output.

Each pair sets the module's side ("module", "bridge") against the side it is
compared with ("bare", "jni", "jni cached"). For each pair the table gives
both sides' median time, the median of the ratio of the two over the
repetitions and its spread.

A benchmark that times its sides itself in alternating blocks (the remote
calls, the concurrent clients and the Java bridge: its name is the
measure's) gives its own ratio per repetition: its counters "<side>_us" give
each side's time per call, and for each side compared "<side>_ratio" and
"<side>_round_spread" the ratio and the spread of its rounds; "waited_share"
the share of its time its processes waited for a processor. Such a ratio is
called steady when every repetition's lies within ±25% of their median; when
one does not, the table says why instead of printing the range: the
machine's other work when the straying repetitions waited for a processor
clearly longer than the median repetition, else how far their own rounds
spread.

The other benchmarks are named "<measure>/<side>": the k-th repetition of one
side is divided by the k-th of the other (Google Benchmark interleaves the
repetitions of all benchmarks at random, so that load drift hits both sides
alike), and the range of those ratios is shown.
The concurrent-client runs also give calls per second and the data of the
plot.

usage: report.py RESULTS.json... [--markdown FILE] [--plot-data FILE]
                 [--update-doc DOC --machine FILE]
With --update-doc, the table and the machine's description replace what
stands between the markers "<!-- bench:table -->", "<!-- bench:machine -->"
and the next "<!-- bench:end -->" in DOC.
"""
import argparse
import collections
import json
import re
import statistics
import sys

SUFFIXES = re.compile(r"(/(iterations:\d+|real_time|manual_time|min_time:[\d.]+))+$")

# measure prefix, the module's side, the side it is compared with
PAIRS = [
    ("remote/", "module", "bare"),
    ("collocated/", "module", "bare"),
    ("direct/", "module", "runtime calls"),
    ("java/", "bridge", "jni"),
    ("java/", "bridge", "jni cached"),
]

# The targets: (measure pattern, compared side, target).
TARGETS = [
    (re.compile(r"^remote/get (?!ObjetKov)"), "bare", 1.05),
    (re.compile(r"^collocated/get "), "bare", 1.5),
    (re.compile(r"^java/"), "jni", 1.1),
]

UNIT_TO_US = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}

# A ratio is steady when every repetition's lies within this share of their median.
STEADY = 0.25
# A repetition whose processes waited for a processor this share of its time
# more than the measure's median repetition did was slowed by the machine's
# other work (the median includes the waits a measure makes by itself, such as
# a client and a host on one processor waiting for each other).
LOADED = 0.05


def load(paths):
    """Per benchmark name (or measure and side), its repetitions' times in microseconds, in the
    order they ran; and per measure timed in alternating blocks and side compared, its
    repetitions' ratio, spread of their rounds and waits for a processor."""
    runs = collections.OrderedDict()
    paired = collections.OrderedDict()
    for path in paths:
        with open(path) as f:
            data = json.load(f)
        for b in data.get("benchmarks", []):
            if b.get("run_type") != "iteration" or b.get("error_occurred"):
                continue
            name = SUFFIXES.sub("", b["run_name"])
            compared = [key[:-len("_ratio")] for key in b if key.endswith("_ratio")]
            if not compared:
                runs.setdefault(name, []).append(b["real_time"] * UNIT_TO_US[b["time_unit"]])
                continue
            for key in b:
                if key.endswith("_us"):
                    runs.setdefault(f"{name}/{key[:-len('_us')]}", []).append(b[key])
            for side in compared:
                paired.setdefault((name, side), []).append(
                    {"ratio": b[f"{side}_ratio"], "round_spread": b[f"{side}_round_spread"],
                     "waited_share": b["waited_share"]})
    return runs, paired


def split(name):
    measure, _, side = name.rpartition("/")
    return measure, side


def target_of(measure, compared):
    for pattern, side, target in TARGETS:
        if side == compared and pattern.search(measure):
            return target
    return None


def ratios_of(measure, compared, numerator, denominator, paired):
    """The ratio of each repetition: measured by the benchmark, or the k-th time of one side
    over the k-th of the other."""
    if (measure, compared) in paired:
        return [b["ratio"] for b in paired[(measure, compared)]]
    n = min(len(numerator), len(denominator))
    return [numerator[k] / denominator[k] for k in range(n) if denominator[k] > 0]


def unsteady(ratios, repetitions):
    """Why the ratios are not steady, or None when every one lies within ±STEADY of their median."""
    median = statistics.median(ratios)
    strays = [k for k, r in enumerate(ratios) if abs(r / median - 1) > STEADY]
    if not strays:
        return None
    waited = max(repetitions[k]["waited_share"] for k in strays)
    usual = statistics.median(b["waited_share"] for b in repetitions)
    spread = max(repetitions[k]["round_spread"] for k in strays)
    head = f"not steady ({len(strays)} of {len(ratios)} beyond ±{STEADY:.0%})"
    if waited - usual >= LOADED:
        return (f"{head}: they waited for a processor up to {waited:.0%} of the time, against {usual:.0%} "
                f"in the median repetition: the machine's other work")
    return (f"{head}, waiting for a processor no longer than the others ({waited:.0%} at most, "
            f"{usual:.0%} in the median): their rounds differ by ±{spread:.0%} among themselves")


def spread_text(measure, compared, ratios, paired):
    """The median and what stands for the range: the range with its largest deviation, or why
    there is none."""
    median = statistics.median(ratios)
    if (measure, compared) in paired:
        why = unsteady(ratios, paired[(measure, compared)])
        if why:
            return median, why, False
    deviation = max(abs(r / median - 1) for r in ratios)
    return median, f"{min(ratios):.3f} – {max(ratios):.3f} (±{deviation:.0%})", True


def micro(value):
    return f"{value:,.2f}" if value < 100 else f"{value:,.0f}"


def pair_rows(runs):
    """(measure, module side, compared side) for each pair found, by kind of measure."""
    rows = []
    for name in runs:
        measure, side = split(name)
        for order, (prefix, module_side, compared) in enumerate(PAIRS):
            if name.startswith(prefix) and side == module_side and f"{measure}/{compared}" in runs:
                rank = next(k for k, p in enumerate(PAIRS) if measure.startswith(p[0]))
                rows.append(((rank, measure, order), (measure, module_side, compared)))
    return [row for _, row in sorted(rows)]


def table(runs, paired):
    lines = ["| measure | module / bridge, µs | compared with | its time, µs | ratio (median) "
             "| range over repetitions | target |",
             "|---|---:|---|---:|---:|---|---|"]
    for measure, module_side, compared in pair_rows(runs):
        a, b = runs[f"{measure}/{module_side}"], runs[f"{measure}/{compared}"]
        ratios = ratios_of(measure, compared, a, b, paired)
        if not ratios:
            continue
        median, spread, steady = spread_text(measure, compared, ratios, paired)
        target = target_of(measure, compared)
        if target is None:
            verdict = "reported" if compared == "jni cached" else ""
        else:
            verdict = f"≤ {target}: {'met' if median <= target else 'not met'}"
            if not steady:
                verdict += " by the median, not steady"
        lines.append(f"| {measure} | {micro(statistics.median(a))} | {compared} | {micro(statistics.median(b))} "
                     f"| {median:.3f} | {spread} | {verdict} |")
    for name in ("module/start", "module/stop"):
        times = runs.get(name)
        if times:
            verdict = ""
            if name == "module/start":
                verdict = f"< 10,000 µs: {'met' if statistics.median(times) < 10000 else 'not met'}"
            lines.append(f"| {name} | {micro(statistics.median(times))} | (time alone) | | | "
                         f"{micro(min(times))} – {micro(max(times))} µs | {verdict} |")
    return lines


def clients(runs):
    """Per number of clients, each host's per-call time (median, min, max) and calls per second."""
    rows = collections.defaultdict(dict)
    for name, times in runs.items():
        if not name.startswith("clients/"):
            continue
        _, count, host = name.split("/")
        n = int(count)
        per_call = statistics.median(times)
        rows[n][host] = (per_call, min(times), max(times), n * 1e6 / per_call, times)
    return dict(sorted(rows.items()))


def clients_table(rows, paired):
    lines = ["| concurrent clients | module host: µs per call | calls/s | bare host: µs per call | calls/s "
             "| module / bare per-call time (median, range) |",
             "|---:|---:|---:|---:|---:|---|"]
    for n, hosts in rows.items():
        if "module" not in hosts or "bare" not in hosts:
            continue
        m, b = hosts["module"], hosts["bare"]
        ratios = ratios_of(f"clients/{n}", "bare", m[4], b[4], paired)
        ratio = ""
        if ratios:
            median, spread, _ = spread_text(f"clients/{n}", "bare", ratios, paired)
            ratio = f"{median:.3f} ({spread})"
        lines.append(f"| {n} | {micro(m[0])} | {m[3]:,.0f} | {micro(b[0])} | {b[3]:,.0f} | {ratio} |")
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("results", nargs="+")
    parser.add_argument("--markdown")
    parser.add_argument("--plot-data")
    parser.add_argument("--update-doc")
    parser.add_argument("--machine")
    args = parser.parse_args()
    runs, paired = load(args.results)
    rows = clients(runs)
    text = "\n".join(table(runs, paired) + [""] + clients_table(rows, paired)) + "\n"
    sys.stdout.write(text)
    if args.markdown:
        with open(args.markdown, "w") as f:
            f.write(text)
    if args.plot_data:
        with open(args.plot_data, "w") as f:
            f.write("# clients  module_median module_min module_max  bare_median bare_min bare_max  (µs per call)\n")
            for n, hosts in rows.items():
                if "module" in hosts and "bare" in hosts:
                    m, b = hosts["module"], hosts["bare"]
                    f.write(f"{n} {m[0]:.3f} {m[1]:.3f} {m[2]:.3f} {b[0]:.3f} {b[1]:.3f} {b[2]:.3f}\n")
    if args.update_doc:
        with open(args.update_doc) as f:
            doc = f.read()
        doc = replace_block(doc, "table", text)
        if args.machine:
            with open(args.machine) as f:
                doc = replace_block(doc, "machine", f.read())
        with open(args.update_doc, "w") as f:
            f.write(doc)
    return 0


def replace_block(doc, marker, content):
    start = f"<!-- bench:{marker} -->\n"
    end = "<!-- bench:end -->"
    head, found, rest = doc.partition(start)
    if not found:
        raise SystemExit(f"report.py: no marker {start.strip()} in the document")
    _, found, tail = rest.partition(end)
    if not found:
        raise SystemExit(f"report.py: no {end} after {start.strip()}")
    return head + start + content + end + tail


if __name__ == "__main__":
    sys.exit(main())
