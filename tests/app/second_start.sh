#!/bin/sh
# Two starts of the program on one book folder: the second hands over to the first and ends at once,
# and the first goes on.
set -u
binary=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

home=$(mktemp -d)
first=
cleanup() {
  [ -n "$first" ] && kill "$first" 2>/dev/null && wait "$first" 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT
mkdir -m 700 "$home/run"
export NUBRELO_HOME="$home/book" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run" QT_QPA_PLATFORM=offscreen
unset DBUS_SESSION_BUS_ADDRESS

"$binary" &
first=$!
# The first takes the folder before it makes the new book.
tries=0
until [ -f "$NUBRELO_HOME/data.mdb" ]; do
  kill -0 "$first" 2>/dev/null || fail "the first start ended"
  tries=$((tries + 1))
  [ "$tries" -lt 600 ] || fail "the first start made no book"
  sleep 0.1
done

timeout 60 "$binary"
code=$?
[ "$code" -eq 0 ] || fail "the second start exited with $code"
kill -0 "$first" 2>/dev/null || fail "the first start ended after the second"
echo "ok"
