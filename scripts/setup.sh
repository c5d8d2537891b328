#!/usr/bin/env bash
# Installs what the build needs on a Debian 12 machine (run as root).
# Packages already present are left alone, so a second run is quick.
set -euo pipefail

packages=(
  cmake make g++ g++-multilib python3 python3-pytest
  omniidl libomniorb4-dev:i386 libomnithread4-dev:i386 omniorb
  openjdk-17-jdk-headless:i386
  googletest libbenchmark-dev:i386
  lib32asan8 lib32ubsan1
  qemu-user file
)
# The Java test fixtures are compiled by the machine's own javac: where i386
# programs run only under emulation, an emulated javac can stall for minutes.
native_arch=$(dpkg --print-architecture)
if [ "$native_arch" != i386 ]; then
  packages+=("openjdk-17-jdk-headless:$native_arch")
fi

missing=()
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  missing=("${packages[@]}")
else
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# 32-bit x86 programs must run. Some kernels here are built without 32-bit
# execution; there a user-mode emulator runs them, registered for i386 ELF
# files through binfmt_misc.
probe_dir=$(mktemp -d)
trap 'rm -rf "$probe_dir"' EXIT
printf 'int main(void){return 0;}\n' > "$probe_dir/probe.c"
gcc -m32 "$probe_dir/probe.c" -o "$probe_dir/probe"
if ! "$probe_dir/probe" 2>/dev/null; then
  if [ ! -e /proc/sys/fs/binfmt_misc/register ]; then
    mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
  fi
  if [ ! -e /proc/sys/fs/binfmt_misc/qemu-i386 ]; then
    echo "setup: this kernel does not run i386 programs; registering qemu-i386 to run them under emulation"
    printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386:' \
      > /proc/sys/fs/binfmt_misc/register
  fi
  "$probe_dir/probe" || { echo "setup: i386 programs still do not run" >&2; exit 1; }
fi
