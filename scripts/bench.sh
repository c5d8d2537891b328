#!/usr/bin/env bash
# Runs every benchmark and prints one table: each measure of the module (or
# of the Java bridge) beside a bare ORB servant (or hand-written JNI), as a
# ratio with its median and range over repetitions, and the concurrent-client
# figures, whose plot it draws.
#   bench.sh [--repetitions N] [--update-docs]
#     --repetitions N  repetitions of every benchmark (12); the repetitions of
#                      all benchmarks of a program run interleaved in a random
#                      order (the remote, concurrent-client and Java ones
#                      also interleave their sides inside each repetition)
#     --update-docs    also writes the table, the machine's description and
#                      the plot into docs/benchmarks.md and docs/benchmarks-clients.png
# Installs what is missing (scripts/setup.sh, and gnuplot for the plot), builds
# into build/, and leaves every output in build/bench/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
repetitions=12
update_docs=0
while [ $# -gt 0 ]; do
  case "$1" in
    --repetitions) repetitions=$2; shift 2 ;;
    --update-docs) update_docs=1; shift ;;
    *) echo "usage: bench.sh [--repetitions N] [--update-docs]" >&2; exit 2 ;;
  esac
done

bash "$root/scripts/setup.sh"
if ! command -v gnuplot >/dev/null; then
  echo "bench: installing gnuplot-nox for the plot"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends gnuplot-nox
fi
mkdir -p "$root/build"
bash "$root/scripts/build.sh" > "$root/build/bench-build.log" 2>&1 || {
  echo "bench: the build failed; see build/bench-build.log" >&2
  exit 1
}

out="$root/build/bench"
rm -rf "$out"
mkdir -p "$out"
emulated=no
if bash "$root/scripts/i386_emulated.sh" "$root/build"; then emulated=yes; fi
{
  echo "- processor: $(lscpu | sed -n 's/^Model name: *//p' | head -1), $(nproc) cores, $(free -g | awk '/^Mem:/ {print $2}') GiB of memory"
  echo "- system: $(uname -sr) ($(uname -m)), $(. /etc/os-release && echo "$PRETTY_NAME")"
  if [ "$emulated" = yes ]; then
    echo "- i386 programs: run under $(qemu-i386 --version | head -1) user-mode emulation (this kernel cannot run them); figures are not comparable with native ones"
  else
    echo "- i386 programs: run natively"
  fi
  echo "- load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "- command: scripts/bench.sh --repetitions $repetitions ($(date -u +%Y-%m-%d))"
} > "$out/machine.md"
cat "$out/machine.md"

for program in bench_in_process bench_remote bench_java_bridge; do
  echo "bench: $program ($repetitions repetitions)"
  "$root/build/benchmarks/$program" --benchmark_repetitions="$repetitions" \
    --benchmark_enable_random_interleaving=true \
    --benchmark_out="$out/$program.json" --benchmark_out_format=json > "$out/$program.txt" 2>&1 || {
    echo "bench: $program failed; see build/bench/$program.txt" >&2
    exit 1
  }
done

echo "- load average at the end: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)" >> "$out/machine.md"
tail -1 "$out/machine.md"

docs=()
if [ "$update_docs" = 1 ]; then
  docs=(--update-doc "$root/docs/benchmarks.md" --machine "$out/machine.md")
fi
python3 "$root/benchmarks/tools/report.py" "$out"/*.json --markdown "$out/table.md" \
  --plot-data "$out/clients.dat" "${docs[@]}"
machine="i386 natively"
if [ "$emulated" = yes ]; then machine="i386 under qemu-i386 user-mode emulation: not comparable with native figures"; fi
gnuplot -e "datafile='$out/clients.dat'; outfile='$out/clients.png'; machine='$machine'" "$root/benchmarks/tools/clients.gp"
if [ "$update_docs" = 1 ]; then cp "$out/clients.png" "$root/docs/benchmarks-clients.png"; fi
if [ "$emulated" = yes ]; then
  echo "bench: every figure above was measured under user-mode emulation of i386; it is not comparable with a native run"
fi
echo "bench: table in build/bench/table.md, plot in build/bench/clients.png"
