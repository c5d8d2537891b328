"""report.py on small result files: a ratio that a benchmark measured on both
hosts is given with its range when every repetition lies within ±25% of the
median, and with the reason otherwise; the target's verdict follows the
median and says when it is not steady; the concurrent clients' line the same."""
import json
import pathlib
import subprocess
import sys

import pytest

REPORT = pathlib.Path(__file__).resolve().parents[1] / "report.py"


def paired(name, ratios, waited=0.0, spread=0.05, usual=0.0):
    """The repetitions of a benchmark that measured both hosts: the bare host 100 µs; the
    repetitions whose ratio is more than 25% off 1.0 (the median of every case) waited
    `waited` of their time and their rounds spread by `spread`, the others waited `usual`."""
    def stray(r):
        return abs(r - 1.0) > 0.25 + 1e-9
    return [{"name": name, "run_name": f"{name}/iterations:1/manual_time", "run_type": "iteration",
             "real_time": 100.0 * r, "time_unit": "us", "module_us": 100.0 * r, "bare_us": 100.0,
             "ratio": r, "round_spread": spread if stray(r) else 0.01,
             "waited_share": waited if stray(r) else usual}
            for r in ratios]


def report(tmp_path, benchmarks):
    results = tmp_path / "results.json"
    results.write_text(json.dumps({"benchmarks": benchmarks}))
    out = subprocess.run([sys.executable, str(REPORT), str(results)], check=True,
                         capture_output=True, text=True).stdout
    return out.splitlines()


def row(lines, prefix):
    found = [line for line in lines if line.startswith(prefix)]
    assert len(found) == 1, lines
    return [cell.strip() for cell in found[0].strip("|").split("|")]


STEADY = [0.90, 1.00, 1.00, 1.00, 1.10]
ONE_STRAY = [0.60, 1.00, 1.00, 1.00, 1.00]


# (measure, ratios, the strays' waits, the others' waits, the strays' rounds' spread,
#  range column, target column)
CASES = [
    ("remote/get Estado", STEADY, 0.0, 0.0, 0.05, "0.900 – 1.100 (±10%)", "≤ 1.05: met"),
    # 1.25 is 25% off the median: still steady.
    ("remote/get Estado", [0.75, 1.00, 1.00, 1.00, 1.25], 0.0, 0.0, 0.05, "0.750 – 1.250 (±25%)",
     "≤ 1.05: met"),
    ("remote/get Tarifa", [1.00, 1.00, 1.00, 1.00, 1.04], 0.0, 0.0, 0.05, "1.000 – 1.040 (±4%)",
     "≤ 1.05: met"),
    ("remote/get Estado", ONE_STRAY, 0.30, 0.0, 0.05,
     "not steady (1 of 5 beyond ±25%): they waited for a processor up to 30% of the time, "
     "against 0% in the median repetition: the machine's other work",
     "≤ 1.05: met by the median, not steady"),
    # Waits a measure makes by itself (0.50 in every repetition) are no reason.
    ("remote/get Categoria", [1.00, 1.00, 1.00, 1.50, 1.60], 0.52, 0.50, 0.40,
     "not steady (2 of 5 beyond ±25%), waiting for a processor no longer than the others "
     "(52% at most, 50% in the median): their rounds differ by ±40% among themselves",
     "≤ 1.05: met by the median, not steady"),
    ("remote/get Categoria", [1.00, 1.00, 1.00, 1.50, 1.60], 0.60, 0.50, 0.40,
     "not steady (2 of 5 beyond ±25%): they waited for a processor up to 60% of the time, "
     "against 50% in the median repetition: the machine's other work",
     "≤ 1.05: met by the median, not steady"),
    ("remote/set Estado", ONE_STRAY, 0.30, 0.0, 0.05,
     "not steady (1 of 5 beyond ±25%): they waited for a processor up to 30% of the time, "
     "against 0% in the median repetition: the machine's other work", ""),
]


@pytest.mark.parametrize("measure, ratios, waited, usual, spread, range_text, verdict", CASES,
                         ids=[f"{c[0]}-{k}" for k, c in enumerate(CASES)])
def test_remote_ratio(tmp_path, measure, ratios, waited, usual, spread, range_text, verdict):
    cells = row(report(tmp_path, paired(measure, ratios, waited, spread, usual)), f"| {measure} |")
    # Every case's median ratio is 1.0: the module's median time is the bare host's 100 µs.
    assert cells == [measure, "100", "bare", "100", "1.000", range_text, verdict]


def test_a_median_above_the_target_is_not_met(tmp_path):
    cells = row(report(tmp_path, paired("remote/get Tarifa", [1.06] * 5)), "| remote/get Tarifa |")
    assert cells[4:] == ["1.060", "1.060 – 1.060 (±0%)", "≤ 1.05: not met"]


def test_clients_line_gives_both_hosts_and_the_reason(tmp_path):
    lines = report(tmp_path, paired("clients/4", [0.50, 1.00, 1.00, 1.00, 1.00], waited=0.40))
    cells = row(lines, "| 4 |")
    assert cells == ["4", "100", "40,000", "100", "40,000",
                     "1.000 (not steady (1 of 5 beyond ±25%): they waited for a processor up to 40% "
                     "of the time, against 0% in the median repetition: the machine's other work)"]
