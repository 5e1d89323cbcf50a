#!/bin/sh
# Two starts of the program on one book folder: the second hands over to the first and ends at once,
# and the first goes on. Once with the user's runtime folder, once without one, when the programs
# meet in a folder of the user's own in the temporary folder.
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
mkdir -m 700 "$home/run" "$home/tmp"
export XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" TMPDIR="$home/tmp" QT_QPA_PLATFORM=offscreen
unset DBUS_SESSION_BUS_ADDRESS

# Leaves the first start running.
start_twice() {
  export NUBRELO_HOME="$home/book-$1"
  "$binary" &
  first=$!
  # The first takes the folder before it makes the new book. No wait here has a limit of its own,
  # so that a busy machine cannot fail the test; the test's timeout ends a start that hangs.
  until [ -f "$NUBRELO_HOME/data.mdb" ]; do
    kill -0 "$first" 2>/dev/null || fail "$1: the first start ended"
    sleep 0.1
  done

  "$binary"
  code=$?
  [ "$code" -eq 0 ] || fail "$1: the second start exited with $code"
  kill -0 "$first" 2>/dev/null || fail "$1: the first start ended after the second"
}

# The first start's socket is in folder, which only the user can enter.
socket_in() {
  [ "$(stat -c %a "$1")" = 700 ] || fail "$1 is open to others"
  find "$1" -maxdepth 1 -type s -name 'nubrelo-*' | grep -q . || fail "no socket in $1"
}

stop_first() {
  kill "$first"
  wait "$first" 2>/dev/null
  first=
}

export XDG_RUNTIME_DIR="$home/run"
start_twice runtime
socket_in "$home/run"
stop_first
unset XDG_RUNTIME_DIR
start_twice temporary
socket_in "$home/tmp/nubrelo-$(id -u)"
find "$home/tmp" -maxdepth 1 -type s | grep -q . && fail "a socket in the temporary folder itself"
echo "ok"
