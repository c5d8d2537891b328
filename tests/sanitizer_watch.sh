#!/usr/bin/env bash
# Watches the sanitizer reports over a test run of the sanitizer build. The
# test command points the runtimes' log_path into REPORT_DIR, so that the
# reports of every process land there, those of programs a test starts too.
#   sanitizer_watch.sh clear REPORT_DIR   empties it before the tests
#   sanitizer_watch.sh check REPORT_DIR   fails, showing them, when any report was written
set -euo pipefail
mode=$1
dir=$2
case "$mode" in
  clear)
    rm -rf "$dir"
    mkdir -p "$dir"
    ;;
  check)
    reports=$(find "$dir" -type f 2>/dev/null | sort)
    [ -z "$reports" ] && exit 0
    echo "sanitizer reports were written during the run:"
    for report in $reports; do
      echo "---- $report"
      cat "$report"
    done
    exit 1
    ;;
  *)
    echo "usage: sanitizer_watch.sh clear|check REPORT_DIR" >&2
    exit 2
    ;;
esac
