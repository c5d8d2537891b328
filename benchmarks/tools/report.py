#!/usr/bin/env python3
"""One table of ratios from the benchmark programs' JSON output.

Each benchmark is named "<measure>/<side>": the module's side ("module",
"bridge") is set against the side it is compared with ("bare", "jni",
"jni cached"). For each pair the table gives both sides' median time, the
ratio of the two and its spread: the k-th repetition of one side is divided by
the k-th of the other (Google Benchmark interleaves the repetitions of all
benchmarks at random, so that load drift hits both sides alike), and the
median and the range of those ratios are shown. The concurrent-client runs
also give calls per second and the data of the plot.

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


def load(paths):
    """Per benchmark name, its repetitions' times in microseconds, in the order they ran."""
    runs = collections.OrderedDict()
    for path in paths:
        with open(path) as f:
            data = json.load(f)
        for b in data.get("benchmarks", []):
            if b.get("run_type") != "iteration" or b.get("error_occurred"):
                continue
            name = SUFFIXES.sub("", b["run_name"])
            runs.setdefault(name, []).append(b["real_time"] * UNIT_TO_US[b["time_unit"]])
    return runs


def split(name):
    measure, _, side = name.rpartition("/")
    return measure, side


def target_of(measure, compared):
    for pattern, side, target in TARGETS:
        if side == compared and pattern.search(measure):
            return target
    return None


def ratio_spread(numerator, denominator):
    n = min(len(numerator), len(denominator))
    ratios = [numerator[k] / denominator[k] for k in range(n) if denominator[k] > 0]
    if not ratios:
        return None
    return statistics.median(ratios), min(ratios), max(ratios)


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


def table(runs):
    lines = ["| measure | module / bridge, µs | compared with | its time, µs | ratio (median) "
             "| range over repetitions | target |",
             "|---|---:|---|---:|---:|---|---|"]
    for measure, module_side, compared in pair_rows(runs):
        a, b = runs[f"{measure}/{module_side}"], runs[f"{measure}/{compared}"]
        spread = ratio_spread(a, b)
        if spread is None:
            continue
        median, low, high = spread
        target = target_of(measure, compared)
        if target is None:
            verdict = "reported" if compared == "jni cached" else ""
        else:
            verdict = f"≤ {target}: {'met' if median <= target else 'not met'}"
        lines.append(f"| {measure} | {micro(statistics.median(a))} | {compared} | {micro(statistics.median(b))} "
                     f"| {median:.3f} | {low:.3f} – {high:.3f} | {verdict} |")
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


def clients_table(rows):
    lines = ["| concurrent clients | module host: µs per call | calls/s | bare host: µs per call | calls/s "
             "| module / bare per-call time (median, range) |",
             "|---:|---:|---:|---:|---:|---|"]
    for n, hosts in rows.items():
        if "module" not in hosts or "bare" not in hosts:
            continue
        m, b = hosts["module"], hosts["bare"]
        spread = ratio_spread(m[4], b[4])
        ratio = f"{spread[0]:.3f} ({spread[1]:.3f} – {spread[2]:.3f})" if spread else ""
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
    runs = load(args.results)
    rows = clients(runs)
    text = "\n".join(table(runs) + [""] + clients_table(rows)) + "\n"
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
