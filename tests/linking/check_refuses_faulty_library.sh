#!/usr/bin/env bash
# The dependency check must fail a library that names a library it does not
# use and uses a symbol no library defines, whatever kind of machine runs it.
#   check_refuses_faulty_library.sh COMPILER BUILD_DIR SOURCE_DIR
set -uo pipefail
compiler=$1
build_dir=$2
source_dir=$3
scratch=$(mktemp -d "${TEST_TMPDIR:-$build_dir}/faulty-library.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
printf 'extern "C" int defined_nowhere();\nextern "C" int f() { return defined_nowhere(); }\n' > "$scratch/faulty.cpp"
"$compiler" -m32 -shared -fPIC "$scratch/faulty.cpp" -o "$scratch/libfaulty.so" -Wl,--no-as-needed -lm || exit 2
report=$(bash "$source_dir/tests/linking/library_dependencies.sh" "$scratch/libfaulty.so" "$build_dir" "$source_dir")
status=$?
printf '%s\n' "$report"
failed=0
[ "$status" -ne 0 ] || { echo "the check passed a faulty library"; failed=1; }
printf '%s\n' "$report" | grep -q 'names libm.so.6 but uses none' || { echo "the unused libm went unseen"; failed=1; }
printf '%s\n' "$report" | grep -q '^  defined_nowhere$' || { echo "the undefined symbol went unseen"; failed=1; }
exit "$failed"
