#!/usr/bin/env bash
# Sets up what is missing, then builds and runs the whole test suite twice:
# in build/, then in build-sanitize/ under AddressSanitizer and
# UndefinedBehaviorSanitizer, where any report fails the run (a leak too,
# where LeakSanitizer can run). Both passes run; either failing fails.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh" || exit 1
jobs=$(nproc)
status=0

echo "== build and tests (build/)"
if bash "$root/scripts/build.sh"; then
  (cd "$root/build" && ctest --output-on-failure -j "$jobs" --timeout 300) || status=1
else
  status=1
fi

echo "== build and tests under AddressSanitizer and UndefinedBehaviorSanitizer (build-sanitize/)"
# Every process's report lands in one folder, which the run's last test checks.
reports="$root/build-sanitize/sanitizer-reports"
excluded=()
# Under user-mode emulation the JVM cannot run under AddressSanitizer (it dies
# in the sanitizer's shadow bookkeeping on one of its own threads): the tests
# that start a JVM are left out of this pass there.
if bash "$root/scripts/build.sh" --sanitize; then
  if bash "$root/scripts/i386_emulated.sh" "$root/build-sanitize"; then
    echo "   i386 programs run under emulation here: the tests that start a JVM are left out of this pass"
    excluded=(-LE '^jvm$')
  fi
  if grep -q '^KOV_LEAK_CHECK_WORKS:INTERNAL=OFF' "$root/build-sanitize/CMakeCache.txt"; then
    echo "   LeakSanitizer cannot run here (it needs ptrace, which user-mode emulation lacks): leak detection is off in this pass"
  fi
  (cd "$root/build-sanitize" &&
    ASAN_OPTIONS="log_path=$reports/asan:log_exe_name=1" \
    UBSAN_OPTIONS="log_path=$reports/ubsan:log_exe_name=1" \
    ctest --output-on-failure -j "$jobs" --timeout 600 "${excluded[@]}") || status=1
else
  status=1
fi
exit "$status"
