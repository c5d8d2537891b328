#!/usr/bin/env bash
# The soak: the load test's host on the stand-in runtime and 8 client
# processes, 100,000 calls each over IIOP on 127.0.0.1, with bad input thrown
# at the host meanwhile. Prints the calls per second and the host's resident
# memory after warm-up and after the run; fails when any answer was wrong,
# the host did not stop with status 0, or its memory grew by more than 2 MiB.
#   soak.sh [CALLS_PER_CLIENT]
# Builds into build/ first (run scripts/setup.sh once on a fresh machine).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
calls=${1:-100000}
mkdir -p "$root/build"
bash "$root/scripts/build.sh" > "$root/build/soak-build.log" 2>&1 || {
  echo "soak: the build failed; see build/soak-build.log" >&2
  exit 1
}
if bash "$root/scripts/i386_emulated.sh" "$root/build"; then
  echo "soak: i386 programs run under user-mode emulation here; the figures are not those of a native run"
fi
scratch="$root/build/test-scratch"
mkdir -p "$scratch"
TEST_TMPDIR="$scratch/" "$root/build/tests/load/load_driver" \
  --clients 8 --calls "$calls" --warm-up 2000 --max-growth-kib 2048
