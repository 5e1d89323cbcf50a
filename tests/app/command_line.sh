#!/bin/sh
# The program with an empty environment, as from a shell without a desktop: --version and --help
# answer, and a plain start says in one line why no window can open instead of aborting.
set -u
binary=$1
version=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

out=$(env -i "$binary" --version 2>&1) || fail "--version exited with $?"
[ "$out" = "nubrelo $version" ] || fail "--version printed '$out'"

out=$(env -i "$binary" --help 2>&1) || fail "--help exited with $?"
case $out in *--version*) ;; *) fail "--help printed '$out'" ;; esac

# The first of LC_ALL, LC_MESSAGES and LANG that is set chooses the language of --help.
for case in "LANG=ja_JP.UTF-8:使い方: nubrelo [オプション]" "LC_MESSAGES=ja_JP.eucJP LANG=C:使い方:" \
  "LC_ALL=ja_JP.UTF-8 LANG=C:使い方:" "LC_ALL=C LANG=ja_JP.UTF-8:Usage: nubrelo [options]" "LANG=de_DE.UTF-8:Usage:"; do
  locale=${case%%:*}
  heading=${case#*:}
  out=$(env -i $locale "$binary" --help 2>&1) || fail "--help under $locale exited with $?"
  case $out in "$heading"*) ;; *) fail "--help under $locale printed '$out'" ;; esac
done

err=$(env -i "$binary" 2>&1 >/dev/null)
code=$?
[ "$code" -eq 1 ] || fail "a start without a display exited with $code: '$err'"
case $err in "nubrelo: no display found"*) ;; *) fail "a start without a display said '$err'" ;; esac
[ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "a start without a display said more than one line"

err=$(env -i "$binary" --no-such-option 2>&1 >/dev/null)
code=$?
[ "$code" -eq 1 ] || fail "an unknown option exited with $code"
case $err in *no-such-option*) ;; *) fail "an unknown option said '$err'" ;; esac
echo "ok"
