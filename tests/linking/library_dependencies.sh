#!/usr/bin/env bash
# Checks what a deliverable library carries for the dynamic loader:
#   library_dependencies.sh LIBRARY BUILD_DIR SOURCE_DIR
# - no search path (RPATH or RUNPATH) into the build or source tree;
# - every symbol it uses resolves against the libraries it names;
# - every library it names is used (no needless dependency), and none of them
#   is the stand-in runtime's.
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

needed=$(printf '%s\n' "$dynamic" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
for name in $needed; do
  case "$name" in
    *kovvtm*|*standin*|*fake*)
      echo "FAIL: $library depends on the stand-in's $name"
      failed=1 ;;
  esac
done

# The build's own libraries are found the way the host and the tests find them.
report=$(LD_LIBRARY_PATH="$build_dir" ldd -u -r "$library" 2>&1 || true)
if printf '%s\n' "$report" | grep -q 'undefined symbol'; then
  echo "FAIL: $library uses symbols none of its libraries define:"
  printf '%s\n' "$report" | grep 'undefined symbol'
  failed=1
fi
if printf '%s\n' "$report" | grep -q 'Unused direct dependencies'; then
  echo "FAIL: $library names libraries it does not use:"
  printf '%s\n' "$report" | sed -n '/Unused direct dependencies/,$p'
  failed=1
fi

[ "$failed" = 0 ] && echo "$library: search path [${paths}], depends on: $(echo $needed)"
exit "$failed"
