#!/usr/bin/env bash
# The demo: sets up what is missing, builds, starts the ORB host on the
# stand-in runtime, runs a client in another process over IIOP on the loopback
# address, then stops the host cleanly.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" >/dev/null
build="$root/build"
work=$(mktemp -d)
host_pid=
cleanup() {
  [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

echo "== starting the ORB host on the stand-in runtime (KOV_HOME=$build/kovhome), tracing on"
KOV_HOME="$build/kovhome" KOV_STANDIN_TRACE=1 "$build/kovbizsc_host" --ior-file "$work/module.ior" &
host_pid=$!
for _ in $(seq 1 300); do
  [ -s "$work/module.ior" ] && break
  kill -0 "$host_pid" 2>/dev/null || { echo "demo: the host stopped early" >&2; exit 1; }
  sleep 0.2
done
[ -s "$work/module.ior" ] || { echo "demo: no reference from the host" >&2; exit 1; }

echo "== client: reaching IKovBiz and working with business objects"
"$build/kovbiz_demo_client" "$(cat "$work/module.ior")"

echo "== stopping the host"
kill -TERM "$host_pid"
status=0
wait "$host_pid" || status=$?
host_pid=
echo "host exit status: $status"
exit "$status"
