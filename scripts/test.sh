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
# What a pass leaves out on this machine, one line each, said again at the end.
left_out=()

# Runs ctest in FOLDER with the given arguments; a pass that finds no test
# fails. Where the machine allows it (root, mount namespaces) and the checkout
# does not lie under /tmp (which the tests' own /tmp would hide), the tests
# see a /tmp of their own, an empty folder of the build: the last test's check
# of /tmp then sees only what the tests left, not what other programs of the
# machine make there meanwhile.
run_tests() {
  local folder=$1
  shift
  local private_tmp="$folder/test-tmp"
  rm -rf "$private_tmp" && mkdir -p "$private_tmp" && chmod 1777 "$private_tmp"
  local isolate=()
  local why_shared=""
  case "$(cd "$folder" && pwd -P)/" in
    /tmp/*) why_shared="the checkout lies under /tmp, which a /tmp of their own would hide" ;;
    *)
      if unshare --mount --propagation private -- mount --bind "$private_tmp" "$private_tmp" 2>/dev/null; then
        isolate=(unshare --mount --propagation private --
                 bash -c 'mount --bind "$1" /tmp && shift && exec "$@"' private-tmp "$private_tmp")
      else
        why_shared="no mount namespace here"
      fi
      ;;
  esac
  if [ -n "$why_shared" ] && [ "$private_tmp_noted" = no ]; then
    private_tmp_noted=yes
    left_out+=("a /tmp of the tests' own: $why_shared, so the check of /tmp also sees other programs' new entries")
  fi
  (cd "$folder" && "${isolate[@]}" env "${sanitizer_env[@]}" ctest --no-tests=error "$@") 2>&1 | tee "$folder/ctest-output.txt"
  local result=$?
  rm -rf "$private_tmp"
  # ctest's own count: "100% tests passed, 0 tests failed out of 1381".
  local counts
  counts=$(sed -n 's/.*tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\).*/\1 \2/p' "$folder/ctest-output.txt" | tail -1)
  if [ -n "$counts" ]; then
    failed_total=$((failed_total + ${counts% *}))
    passed_total=$((passed_total + ${counts#* } - ${counts% *}))
  fi
  return "$result"
}
private_tmp_noted=no
sanitizer_env=()
passed_total=0
failed_total=0

echo "== build and tests (build/)"
if bash "$root/scripts/build.sh"; then
  run_tests "$root/build" --output-on-failure -j "$jobs" --timeout 300 || status=1
else
  status=1
fi

echo "== build and tests under AddressSanitizer and UndefinedBehaviorSanitizer (build-sanitize/)"
# AddressSanitizer's reports of every process land in one folder, which the
# run's last test checks. UndefinedBehaviorSanitizer, built into the same
# runtime, writes its report to the process's standard error whatever the
# options say, and ends the process with a failure.
reports="$root/build-sanitize/sanitizer-reports"
excluded=()
# Under user-mode emulation the JVM cannot run under AddressSanitizer (it dies
# in the sanitizer's shadow bookkeeping on one of its own threads): the tests
# that start a JVM are left out of this pass there.
if bash "$root/scripts/build.sh" --sanitize; then
  if bash "$root/scripts/i386_emulated.sh" "$root/build-sanitize"; then
    left_out+=("the tests that start a JVM (label jvm), in the sanitizer pass: i386 runs under emulation here, where the JVM dies under AddressSanitizer")
    excluded=(-LE '^jvm$')
  fi
  if grep -q '^KOV_LEAK_CHECK_WORKS:INTERNAL=OFF' "$root/build-sanitize/CMakeCache.txt"; then
    left_out+=("leak detection, in the sanitizer pass: LeakSanitizer needs ptrace, which this machine does not offer (user-mode emulation)")
  fi
  sanitizer_env=("ASAN_OPTIONS=log_path=$reports/asan:log_exe_name=1")
  run_tests "$root/build-sanitize" --output-on-failure -j "$jobs" --timeout 600 "${excluded[@]}" || status=1
  sanitizer_env=()
else
  status=1
fi

# The dependency checks ask the loader too where it can load an i386 library.
if grep -qs 'checked by the symbol tables only' "$root/build/Testing/Temporary/LastTest.log"; then
  left_out+=("the loader's own answer (ldd -u -r) in the linking checks: ldd cannot load an i386 library here (emulation); the libraries' symbol tables were checked instead")
fi

echo "== left out on this machine"
if [ ${#left_out[@]} -eq 0 ]; then
  echo "   nothing: every test and check ran in both passes"
else
  printf '   %s\n' "${left_out[@]}"
fi
echo "tests: $passed_total passed, $failed_total failed"
exit "$status"
