#!/usr/bin/env bash
# Checks what a deliverable library carries for the dynamic loader:
#   library_dependencies.sh LIBRARY BUILD_DIR SOURCE_DIR
# - no search path (RPATH or RUNPATH) into the build or source tree;
# - every symbol it uses resolves against the libraries it names (and theirs);
# - every library it names is used (no needless dependency), and none of them
#   is the stand-in runtime's.
# The last two are read from the symbol tables (readelf, nm), which work on an
# i386 library whether or not this machine runs i386 programs natively. Where
# ldd can load the library (i386 runs natively), the loader's own answer
# (ldd -u -r) is asked as well; where it cannot, the output says so.
set -euo pipefail
library=$1
build_dir=$2
source_dir=$3
failed=0

dynamic=$(readelf -d "$library")
paths=$(printf '%s\n' "$dynamic" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]/\2/p')
for path in $(printf '%s' "$paths" | tr ':' ' '); do
  case "$path" in
    "$build_dir"*|"$source_dir"*|'$ORIGIN'*)
      echo "FAIL: $library searches $path for its dependencies"
      failed=1 ;;
  esac
done

needed_of() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }
needed=$(needed_of "$library")
for name in $needed; do
  case "$name" in
    *kovvtm*|*standin*|*fake*)
      echo "FAIL: $library depends on the stand-in's $name"
      failed=1 ;;
  esac
done

# ---------------------------------------------------------------- symbol tables

# Where the loader would find a library NAME needed by the library at PATH:
# that library's own search path, the build folder (as the host and the tests
# find the build's libraries), then the system's i386 folders.
system_folders=(/lib/i386-linux-gnu /usr/lib/i386-linux-gnu /lib32 /usr/lib32 /lib /usr/lib)
while read -r folder; do
  [ -n "$folder" ] && system_folders+=("$folder")
done < <(cat /etc/ld.so.conf.d/*.conf 2>/dev/null | grep '^/' || true)
locate_library() {
  local name=$1 requester=$2 folder candidates=()
  local search
  search=$(readelf -d "$requester" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]/\2/p' |
           sed "s|\$ORIGIN|$(dirname "$requester")|g" | tr ':' ' ')
  for folder in $search "$build_dir" "${system_folders[@]}"; do
    candidates+=("$folder/$name")
  done
  for candidate in "${candidates[@]}"; do
    if [ -f "$candidate" ] && readelf -h "$candidate" 2>/dev/null | grep -q 'Machine:.*80386'; then
      echo "$candidate"
      return 0
    fi
  done
  return 1
}

# Dynamic symbols without their version ("memcpy@GLIBC_2.0" -> "memcpy").
undefined_symbols() { nm -D --undefined-only "$1" | awk '$1 == "U" {print $2}' | sed 's/@.*//' | sort -u; }
imported_symbols() { nm -D --undefined-only "$1" | awk '{print $2}' | sed 's/@.*//' | sort -u; }
defined_symbols() { nm -D --defined-only "$1" | awk 'NF == 3 && $2 != "A" {print $3}' | sed 's/@.*//' | sort -u; }

scratch=$(mktemp -d "$build_dir/linking-check.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
imported_symbols "$library" > "$scratch/imported"
undefined_symbols "$library" > "$scratch/undefined"

# Every library the load brings in, breadth first from the direct ones.
: > "$scratch/all-defined"
declare -A seen=()
queue=()
for name in $needed; do
  if path=$(locate_library "$name" "$library"); then
    defined_symbols "$path" > "$scratch/direct-$name"
    if [ -z "$(comm -12 "$scratch/imported" "$scratch/direct-$name")" ]; then
      echo "FAIL: $library names $name but uses none of its symbols"
      failed=1
    fi
    queue+=("$path")
  else
    echo "FAIL: $library needs $name, which is found nowhere"
    failed=1
  fi
done
while [ ${#queue[@]} -gt 0 ]; do
  path=${queue[0]}
  queue=("${queue[@]:1}")
  [ -n "${seen[$path]:-}" ] && continue
  seen[$path]=1
  defined_symbols "$path" >> "$scratch/all-defined"
  for name in $(needed_of "$path"); do
    if dependency=$(locate_library "$name" "$path"); then queue+=("$dependency"); fi
  done
done
sort -u -o "$scratch/all-defined" "$scratch/all-defined"
unresolved=$(comm -23 "$scratch/undefined" "$scratch/all-defined")
if [ -n "$unresolved" ]; then
  echo "FAIL: $library uses symbols none of its libraries define:"
  printf '  %s\n' $unresolved
  failed=1
fi

# ---------------------------------------------------------------- the loader

# ldd runs the library's own loader. Where i386 runs under emulation it may
# print nothing for an i386 library, or describe the emulator instead: its
# answer counts only when it lists every library this one names.
listing=$(LD_LIBRARY_PATH="$build_dir" ldd "$library" 2>&1 || true)
ldd_sees_library=yes
for name in $needed; do
  printf '%s\n' "$listing" | grep -qF "$name => /" || ldd_sees_library=no
done
if [ "$ldd_sees_library" = yes ]; then
  report=$(LD_LIBRARY_PATH="$build_dir" ldd -u -r "$library" 2>&1 || true)
  if printf '%s\n' "$report" | grep -q 'undefined symbol'; then
    echo "FAIL: the loader finds symbols of $library that none of its libraries define:"
    printf '%s\n' "$report" | grep 'undefined symbol'
    failed=1
  fi
  if printf '%s\n' "$report" | grep -q 'Unused direct dependencies'; then
    echo "FAIL: the loader finds libraries that $library names and does not use:"
    printf '%s\n' "$report" | sed -n '/Unused direct dependencies/,$p'
    failed=1
  fi
  loader="checked by the symbol tables and by the loader (ldd -u -r)"
else
  loader="checked by the symbol tables only: ldd cannot load an i386 library here (i386 runs under emulation)"
fi

[ "$failed" = 0 ] && echo "$library: search path [${paths}], depends on: $(echo $needed); $loader"
exit "$failed"
