#!/usr/bin/env bash
# The demo: sets up what is missing, builds, starts the ORB host on the
# stand-in runtime, runs a client in another process over IIOP on the loopback
# address, then stops the host cleanly.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"

build="$root/build"
mkdir -p "$build"
build_log="$build/demo-build.log"
echo "== building the libraries, the stand-in runtime, the host and the client"
echo "   (about 3 minutes on a fresh machine; the build's output goes to $build_log)"
if ! bash "$root/scripts/build.sh" > "$build_log" 2>&1; then
  echo "demo: the build failed; the end of $build_log:" >&2
  tail -n 40 "$build_log" >&2
  exit 1
fi

work=$(mktemp -d)
host_pid=
cleanup() {
  [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

echo "== starting the ORB host on the stand-in runtime (KOV_HOME=$build/kovhome), tracing on"
echo "   lines 'runtime | ...' are the calls the module makes into the stand-in runtime"
KOV_HOME="$build/kovhome" KOV_STANDIN_TRACE=1 "$build/kovbizsc_host" --ior-file "$work/module.ior" &
host_pid=$!
for _ in $(seq 1 300); do
  [ -s "$work/module.ior" ] && break
  kill -0 "$host_pid" 2>/dev/null || { echo "demo: the host stopped early" >&2; exit 1; }
  sleep 0.2
done
[ -s "$work/module.ior" ] || { echo "demo: no reference from the host" >&2; exit 1; }

echo "== client: reaching IKovBiz and working with business objects"
echo "   ObjetKov is the servant's address inside the host: a 32-bit pointer widened with its sign to"
echo "   the interface's 64-bit long long, so an address above 2 GiB shows as 0xffffffff then the address"
"$build/kovbiz_demo_client" "$(cat "$work/module.ior")"

echo "== stopping the host"
kill -TERM "$host_pid"
status=0
wait "$host_pid" || status=$?
host_pid=
echo "host exit status: $status"
exit "$status"
