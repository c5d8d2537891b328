#!/usr/bin/env bash
# Watches /tmp over a test run: the tests must leave nothing there.
#   tmp_watch.sh snapshot LIST   records what /tmp holds before the tests
#   tmp_watch.sh check LIST      fails, naming them, when entries were added
# Looked at: the entries of /tmp itself and of the JVM's hsperfdata_* folders,
# owned by this user. An entry that is gone a moment later belonged to some
# other program at work (a compiler's temporary file), not to a test.
set -euo pipefail
mode=$1
list=$2

# The compiler's own temporaries (ccXXXXXX.s and the like) belong to a build
# that may run beside the tests, never to a test.
entries() {
  find /tmp -mindepth 1 -maxdepth 1 -user "$(id -u)" -regextype posix-extended ! -regex '/tmp/cc[A-Za-z0-9]{6}(\.[a-z]+)+' 2>/dev/null
  find /tmp -mindepth 2 -maxdepth 2 -path '/tmp/hsperfdata_*/*' -user "$(id -u)" 2>/dev/null
}

case "$mode" in
  snapshot)
    mkdir -p "$(dirname "$list")"
    entries | sort > "$list"
    ;;
  check)
    added=$(comm -13 "$list" <(entries | sort))
    [ -z "$added" ] && exit 0
    sleep 2
    left=$(comm -12 <(printf '%s\n' "$added") <(entries | sort))
    if [ -n "$left" ]; then
      echo "the tests left these in /tmp:"
      printf '  %s\n' $left
      exit 1
    fi
    ;;
  *)
    echo "usage: tmp_watch.sh snapshot|check LIST" >&2
    exit 2
    ;;
esac
