#!/bin/sh
# What the Debian package is made from: debian/control makes it depend on a Japanese font, the
# copyright file and the changelog are there and well formed, the changelog's version is the
# project's, the build is hardened, and an install holds the files the metainfo and the menu name.
set -u
source_dir=$1
build_dir=$2
version=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
cd "$source_dir/debian" || fail "no debian/ folder"

# A field of the binary package's paragraph, continuation lines joined.
binary_field() {
  awk -v field="$1" '/^Package:/ { binary = 1 }
    /^[^ \t]/ { taken = binary && tolower($0) ~ "^" tolower(field) ":"; if (taken) sub(/^[^:]*:/, "") }
    taken { printf "%s ", $0 }' control
}
depends=$(binary_field Depends)
case $depends in *fonts-ipafont-gothic*|*fonts-noto-cjk*) ;; *) fail "Depends names no Japanese font: $depends" ;; esac
case $depends in *'${shlibs:Depends}'*) ;; *) fail "Depends lacks the libraries of the binary" ;; esac

head -1 copyright | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "debian/copyright is not in the machine-readable format"
grep -q '^Files: \*$' copyright || fail "debian/copyright has no paragraph for every file"
for licence in $(sed -n 's/^License: *//p' copyright | sort -u); do
  # Each licence named is spelled out in a paragraph of its own, with its text.
  awk -v name="$licence" '/^License: / && $2 == name { heading = 1; next }
    heading && /^ / { text = 1 } { heading = 0 } END { exit !text }' copyright ||
    fail "debian/copyright does not give the text of $licence"
done

first=$(head -1 changelog)
[ "$first" = "nubrelo ($version) unstable; urgency=medium" ] || fail "debian/changelog begins '$first'"
grep -qE '^ -- .+ <[^>]+>  [A-Z][a-z]{2}, [0-9]{2} [A-Z][a-z]{2} [0-9]{4} [0-9:]{8} [+-][0-9]{4}$' changelog ||
  fail "debian/changelog has no well-formed trailer line"
grep -q '^export DEB_BUILD_MAINT_OPTIONS = hardening=+all$' rules || fail "debian/rules does not harden the build"

staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
DESTDIR=$staging cmake --install "$build_dir" --prefix /usr >/dev/null || fail "cmake --install failed"
share=$staging/usr/share
for file in bin/nubrelo share/applications/io.github.nubrelo.Nubrelo.desktop \
  share/man/man1/nubrelo.1.gz share/man/ja/man1/nubrelo.1.gz share/icons/hicolor/scalable/apps/io.github.nubrelo.Nubrelo.svg; do
  [ -e "$staging/usr/$file" ] || fail "an install lacks /usr/$file"
done
pictures=$(grep -o '<image[^>]*>[^<]*/screenshots/[^<]*<' "$share/metainfo/io.github.nubrelo.Nubrelo.metainfo.xml" |
  sed 's#.*/screenshots/##; s#<$##')
[ -n "$pictures" ] || fail "the metainfo shows no screenshot"
for picture in $pictures; do
  [ -s "$share/nubrelo/screenshots/$picture" ] || fail "the screenshot $picture is not installed"
done
echo "ok"
