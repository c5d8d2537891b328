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


def paired(name, ratios, waited=0.0, spread=0.05):
    """The repetitions of a benchmark that measured both hosts: the bare host 100 µs."""
    return [{"name": name, "run_name": f"{name}/iterations:1/manual_time", "run_type": "iteration",
             "real_time": 100.0 * r, "time_unit": "us", "module_us": 100.0 * r, "bare_us": 100.0,
             "ratio": r, "round_spread": spread, "waited_share": waited}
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


# (measure, ratios, waits, rounds' spread, range column, target column)
CASES = [
    ("remote/get Estado", STEADY, 0.0, 0.05, "0.900 – 1.100 (±10%)", "≤ 1.05: met"),
    # 1.25 is 25% off the median: still steady.
    ("remote/get Estado", [0.75, 1.00, 1.00, 1.00, 1.25], 0.0, 0.05, "0.750 – 1.250 (±25%)", "≤ 1.05: met"),
    ("remote/get Tarifa", [1.06, 1.06, 1.06, 1.06, 1.10], 0.0, 0.05, "1.060 – 1.100 (±4%)", "≤ 1.05: not met"),
    ("remote/get Estado", [0.60, 1.00, 1.00, 1.00, 1.00], 0.30, 0.05,
     "not steady (1 of 5 beyond ±25%): they waited for a processor up to 30% of the time, "
     "the machine's other work", "≤ 1.05: met by the median, not steady"),
    ("remote/get Categoria", [1.10, 1.10, 1.10, 1.50, 1.60], 0.01, 0.40,
     "not steady (2 of 5 beyond ±25%), with little wait for a processor (at most 1%): "
     "their rounds differ by ±40% among themselves", "≤ 1.05: not met by the median, not steady"),
    ("remote/set Estado", [0.60, 1.00, 1.00, 1.00, 1.00], 0.30, 0.05,
     "not steady (1 of 5 beyond ±25%): they waited for a processor up to 30% of the time, "
     "the machine's other work", ""),
]


@pytest.mark.parametrize("measure, ratios, waited, spread, range_text, verdict", CASES,
                         ids=[f"{c[0]}-{c[4][:10]}" for c in CASES])
def test_remote_ratio(tmp_path, measure, ratios, waited, spread, range_text, verdict):
    cells = row(report(tmp_path, paired(measure, ratios, waited, spread)), f"| {measure} |")
    median = sorted(ratios)[len(ratios) // 2]
    assert cells == [measure, f"{100 * median:.2f}" if 100 * median < 100 else f"{100 * median:.0f}",
                     "bare", "100", f"{median:.3f}", range_text, verdict]


def test_clients_line_gives_both_hosts_and_the_reason(tmp_path):
    lines = report(tmp_path, paired("clients/4", [0.50, 1.00, 1.00, 1.00, 1.00], waited=0.40))
    cells = row(lines, "| 4 |")
    assert cells == ["4", "100", "40,000", "100", "40,000",
                     "1.000 (not steady (1 of 5 beyond ±25%): they waited for a processor up to 40% "
                     "of the time, the machine's other work)"]
