#!/usr/bin/env bash
# Succeeds when i386 programs run under a user-mode emulator here rather than
# natively. The kernel names the emulator as the executable of such a
# process, whatever name its binfmt_misc entry has and whether or not that
# entry is visible (it is not inside a chroot).
#   i386_emulated.sh SCRATCH-FOLDER   (the probe is built and removed there)
set -uo pipefail
scratch=${1:?usage: i386_emulated.sh SCRATCH-FOLDER}
probe_dir=$(mktemp -d "$scratch/i386-probe.XXXXXX")
trap 'rm -rf "$probe_dir"' EXIT
printf '#include <unistd.h>\nint main(void){sleep(30);return 0;}\n' > "$probe_dir/probe.c"
gcc -m32 "$probe_dir/probe.c" -o "$probe_dir/probe" || exit 2
"$probe_dir/probe" &
pid=$!
executable=""
# Until the child has replaced the shell by the probe (or its emulator).
for _ in $(seq 100); do
  executable=$(readlink "/proc/$pid/exe" 2>/dev/null || true)
  case "$executable" in
    */bash|"") sleep 0.05 ;;
    *) break ;;
  esac
done
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
case "$executable" in
  *qemu*) exit 0 ;;
  *) exit 1 ;;
esac
