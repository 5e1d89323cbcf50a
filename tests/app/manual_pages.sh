#!/bin/sh
# Both manual pages render without a troff warning at several widths, in a UTF-8 locale, and each
# names every option that --help lists, in English and in Japanese.
set -u
binary=$1
source_dir=$2
man=$3
fail() { echo "FAIL: $*" >&2; exit 1; }

for page in "$source_dir/man/nubrelo.1" "$source_dir/man/ja/nubrelo.1"; do
  for width in 60 80 132; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=$width "$man" --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page at $width columns: $warnings"
  done
done

english=$(env -i LANG=C.UTF-8 "$binary" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
japanese=$(env -i LANG=ja_JP.UTF-8 "$binary" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
[ -n "$english" ] || fail "--help lists no option"
[ "$english" = "$japanese" ] || fail "the Japanese --help lists '$japanese', the English '$english'"
for page in "$source_dir/man/nubrelo.1" "$source_dir/man/ja/nubrelo.1"; do
  text=$(sed 's/\\-/-/g' "$page")
  for option in $english; do
    case $text in *"$option"*) ;; *) fail "$page does not name $option" ;; esac
  done
done
echo "ok"
