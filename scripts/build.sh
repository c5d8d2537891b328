#!/usr/bin/env bash
# Configures and builds everything (libraries, stand-in runtime, host, demo, tests).
#   build.sh             into build/
#   build.sh --sanitize  into build-sanitize/, with AddressSanitizer and
#                        UndefinedBehaviorSanitizer
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
folder=build
options=()
if [ "${1:-}" = --sanitize ]; then
  folder=build-sanitize
  options=(-DKOV_SANITIZE=ON)
fi
cmake -S "$root" -B "$root/$folder" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
cmake --build "$root/$folder" -j "$(nproc)"
