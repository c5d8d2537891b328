"""report.py on small result files: a ratio that a benchmark measured itself in
alternating blocks (the remote calls, the concurrent clients, the Java bridge)
is given with its range when every repetition lies within ±25% of the median,
and with the reason otherwise; the target's verdict follows the median and
says when it is not steady; the bridge is set against both hand-written JNI
sides, each with its own ratio; the concurrent clients' line the same; the
in-process measures divide the k-th repetition of one side by the k-th of the
other. And on the results of the smoke runs, where CTest gives them: every
remote and Java measure timed in blocks and made into its lines."""
import json
import os
import pathlib
import subprocess
import sys

import pytest

REPORT = pathlib.Path(__file__).resolve().parents[1] / "report.py"

# The sides a measure's benchmark times in blocks: the first, and each side it is compared
# with, by how many times that side is faster than the one whose ratio is given.
SIDES = {
    "remote/": ("module", {"bare": 1.0}),
    "clients/": ("module", {"bare": 1.0}),
    "java/": ("bridge", {"jni": 1.0, "jni cached": 2.0}),
}


def sides_of(measure):
    return next(sides for prefix, sides in SIDES.items() if measure.startswith(prefix))


def blocks(name, ratios, waited=0.0, spread=0.05, usual=0.0):
    """The repetitions of a benchmark that timed its sides in alternating blocks: the first side
    100 µs times the ratio, a side compared 100 µs over its factor, its ratio the ratio times its
    factor; the repetitions whose ratio is more than 25% off 1.0 (the median of every case) waited
    `waited` of their time and their rounds spread by `spread`, the others waited `usual`."""
    first, compared = sides_of(name)

    def stray(r):
        return abs(r - 1.0) > 0.25 + 1e-9

    repetitions = []
    for r in ratios:
        b = {"name": name, "run_name": f"{name}/iterations:1/manual_time", "run_type": "iteration",
             "real_time": 100.0 * r, "time_unit": "us", f"{first}_us": 100.0 * r,
             "waited_share": waited if stray(r) else usual, "calls_per_block": 1000}
        for side, factor in compared.items():
            b[f"{side}_us"] = 100.0 / factor
            b[f"{side}_ratio"] = r * factor
            b[f"{side}_round_spread"] = spread if stray(r) else 0.01
        repetitions.append(b)
    return repetitions


def separate(name, times):
    """The repetitions of a benchmark that timed one side alone, in µs."""
    return [{"name": name, "run_name": f"{name}/iterations:300", "run_type": "iteration",
             "real_time": t, "time_unit": "us"} for t in times]


def report(tmp_path, benchmarks):
    results = tmp_path / "results.json"
    results.write_text(json.dumps({"benchmarks": benchmarks}))
    out = subprocess.run([sys.executable, str(REPORT), str(results)], check=True,
                         capture_output=True, text=True).stdout
    return out.splitlines()


def row(lines, first, compared=None):
    """The cells of the one line whose first cell is `first` (and, for a pair, whose side
    compared is `compared`)."""
    found = []
    for line in lines:
        cells = [cell.strip() for cell in line.strip("|").split("|")]
        if cells[0] == first and (compared is None or cells[2] == compared):
            found.append(cells)
    assert len(found) == 1, lines
    return found[0]


STEADY = [0.90, 1.00, 1.00, 1.00, 1.10]
ONE_STRAY = [0.60, 1.00, 1.00, 1.00, 1.00]
OTHER_WORK = ("not steady (1 of 5 beyond ±25%): they waited for a processor up to 30% of the time, "
              "against 0% in the median repetition: the machine's other work")


# (measure, ratios, the strays' waits, the others' waits, the strays' rounds' spread,
#  range column, target column), each against the first side compared: bare, or jni
CASES = [
    ("remote/get Estado", STEADY, 0.0, 0.0, 0.05, "0.900 – 1.100 (±10%)", "≤ 1.05: met"),
    # 1.25 is 25% off the median: still steady.
    ("remote/get Estado", [0.75, 1.00, 1.00, 1.00, 1.25], 0.0, 0.0, 0.05, "0.750 – 1.250 (±25%)",
     "≤ 1.05: met"),
    ("remote/get Tarifa", [1.00, 1.00, 1.00, 1.00, 1.04], 0.0, 0.0, 0.05, "1.000 – 1.040 (±4%)",
     "≤ 1.05: met"),
    ("remote/get Estado", ONE_STRAY, 0.30, 0.0, 0.05, OTHER_WORK, "≤ 1.05: met by the median, not steady"),
    # Waits a measure makes by itself (0.50 in every repetition) are no reason.
    ("remote/get Categoria", [1.00, 1.00, 1.00, 1.50, 1.60], 0.52, 0.50, 0.40,
     "not steady (2 of 5 beyond ±25%), waiting for a processor no longer than the others "
     "(52% at most, 50% in the median): their rounds differ by ±40% among themselves",
     "≤ 1.05: met by the median, not steady"),
    ("remote/get Categoria", [1.00, 1.00, 1.00, 1.50, 1.60], 0.60, 0.50, 0.40,
     "not steady (2 of 5 beyond ±25%): they waited for a processor up to 60% of the time, "
     "against 50% in the median repetition: the machine's other work",
     "≤ 1.05: met by the median, not steady"),
    ("remote/set Estado", ONE_STRAY, 0.30, 0.0, 0.05, OTHER_WORK, ""),
    ("java/write IntBuffer", STEADY, 0.0, 0.0, 0.05, "0.900 – 1.100 (±10%)", "≤ 1.1: met"),
    ("java/read Date", ONE_STRAY, 0.30, 0.0, 0.05, OTHER_WORK, "≤ 1.1: met by the median, not steady"),
    ("java/write ArrayList<Integer>", [1.00, 1.00, 1.00, 1.50, 1.60], 0.0, 0.0, 0.40,
     "not steady (2 of 5 beyond ±25%), waiting for a processor no longer than the others "
     "(0% at most, 0% in the median): their rounds differ by ±40% among themselves",
     "≤ 1.1: met by the median, not steady"),
]


@pytest.mark.parametrize("measure, ratios, waited, usual, spread, range_text, verdict", CASES,
                         ids=[f"{c[0]}-{k}" for k, c in enumerate(CASES)])
def test_blocked_ratio(tmp_path, measure, ratios, waited, usual, spread, range_text, verdict):
    side = next(iter(sides_of(measure)[1]))
    cells = row(report(tmp_path, blocks(measure, ratios, waited, spread, usual)), measure, side)
    # Every case's median ratio is 1.0: the first side's median time is the other's 100 µs.
    assert cells == [measure, "100", side, "100", "1.000", range_text, verdict]


# The bridge beside JNI with its lookups cached, which is twice as fast as the other JNI side:
# its own ratios, its own time, reported without a target.
@pytest.mark.parametrize("ratios, waited, range_text", [
    (STEADY, 0.0, "1.800 – 2.200 (±10%)"),
    (ONE_STRAY, 0.30, OTHER_WORK),
])
def test_jni_cached_is_reported_with_its_own_ratio(tmp_path, ratios, waited, range_text):
    cells = row(report(tmp_path, blocks("java/read IntBuffer", ratios, waited)), "java/read IntBuffer",
                "jni cached")
    assert cells == ["java/read IntBuffer", "100", "jni cached", "50.00", "2.000", range_text, "reported"]


@pytest.mark.parametrize("measure, ratio, verdict", [
    ("remote/get Tarifa", 1.06, "≤ 1.05: not met"),
    ("java/write IntBuffer", 1.10, "≤ 1.1: met"),
    ("java/write IntBuffer", 1.11, "≤ 1.1: not met"),
])
def test_the_target_follows_the_median(tmp_path, measure, ratio, verdict):
    side = next(iter(sides_of(measure)[1]))
    cells = row(report(tmp_path, blocks(measure, [ratio] * 5)), measure, side)
    assert cells[4:] == [f"{ratio:.3f}", f"{ratio:.3f} – {ratio:.3f} (±0%)", verdict]


def test_clients_line_gives_both_hosts_and_the_reason(tmp_path):
    lines = report(tmp_path, blocks("clients/4", [0.50, 1.00, 1.00, 1.00, 1.00], waited=0.40))
    cells = row(lines, "4")
    assert cells == ["4", "100", "40,000", "100", "40,000",
                     "1.000 (not steady (1 of 5 beyond ±25%): they waited for a processor up to 40% "
                     "of the time, against 0% in the median repetition: the machine's other work)"]


def test_in_process_sides_pair_their_kth_repetitions(tmp_path):
    lines = report(tmp_path, separate("collocated/get Estado/module", [150, 160, 140])
                   + separate("collocated/get Estado/bare", [100, 100, 100]))
    cells = row(lines, "collocated/get Estado", "bare")
    assert cells == ["collocated/get Estado", "150", "bare", "100", "1.500", "1.400 – 1.600 (±7%)",
                     "≤ 1.5: met"]


# The folder of the benchmark programs' smoke-run results: CTest runs them first and names it.
SMOKE = os.environ.get("KOV_BENCH_SMOKE_RESULTS")

JAVA = [f"java/{way} {kind}" for kind in ("int[]", "ArrayList<Integer>", "IntBuffer", "Date", "BigDecimal")
        for way in ("read", "write")]
REMOTE = [f"remote/{call}" for call in ("get ObjetKov", "get Estado", "set Estado", "get Tarifa", "set Tarifa",
                                        "get Categoria", "set Categoria", "create ICategoria1")]
CLIENTS = [f"clients/{n}" for n in (1, 2, 4, 8)]


# (program, the measures it times in blocks, the lines each pair measure makes: the side
#  compared and what the target column starts with); CTest runs each case after the program's
#  smoke run, by the program's name.
SMOKE_CASES = [
    ("bench_java_bridge", JAVA, {"jni": "≤ 1.1: ", "jni cached": "reported"}),
    ("bench_remote", REMOTE + CLIENTS, {"bare": ""}),
]


@pytest.mark.skipif(SMOKE is None, reason="CTest gives the smoke runs' results")
@pytest.mark.parametrize("program, measures, lines", SMOKE_CASES, ids=[c[0] for c in SMOKE_CASES])
def test_the_smoke_run_times_every_measure_in_blocks(tmp_path, program, measures, lines):
    results = pathlib.Path(SMOKE) / f"{program}.json"
    benchmarks = [b for b in json.loads(results.read_text())["benchmarks"] if b["run_type"] == "iteration"]
    first, compared = sides_of(measures[0])
    counters = {f"{first}_us"} | {f"{side}_{counter}" for side in compared
                                  for counter in ("us", "ratio", "round_spread")}
    assert sorted(b["run_name"].split("/iterations:")[0] for b in benchmarks) == sorted(measures)
    for b in benchmarks:
        assert not b.get("error_occurred"), b
        assert counters | {"waited_share"} <= set(b), b
    table = report(tmp_path, benchmarks)
    for measure in measures:
        if measure.startswith("clients/"):
            row(table, measure.removeprefix("clients/"))
            continue
        for side, verdict in lines.items():
            assert row(table, measure, side)[6].startswith(verdict)
