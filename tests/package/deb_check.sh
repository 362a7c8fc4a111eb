#!/bin/sh
# Builds the Debian package and checks it as a user gets it: its fields, lintian, and the
# program unpacked into a fresh root, changing a real file's date from there.
set -eu
build=$1 cpack=$2
. "$(dirname "$0")/common.sh"

deb=$(make_package "$build" "$cpack" DEB)
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = stampra ] || fail "package name $(field Package)"
[ "$(field Version)" = "$(version_of "$build/stampra")" ] || fail "package version $(field Version) is not the program's"
field Maintainer | grep -q '@' || fail "no maintainer"
field Depends | grep -q 'libc6 (>=' || fail "dependencies not computed: $(field Depends)"

lintian --fail-on error --suppress-tags-from-file /dev/null "$deb" >"$work/lintian.log" 2>&1 ||
    { cat "$work/lintian.log" >&2; fail "lintian"; }

dpkg -x "$deb" "$work/root"
for f in usr/bin/stampra usr/share/doc/stampra/readme.txt usr/share/doc/stampra/README.md \
    usr/share/doc/stampra/copyright usr/share/man/man1/stampra.1.gz \
    usr/share/bash-completion/completions/stampra usr/share/zsh/vendor-completions/_stampra; do
    [ -f "$work/root/$f" ] || fail "$f is not in the package"
done
if readelf -S "$work/root/usr/bin/stampra" | grep -q '\.debug_'; then fail "the program is not stripped"; fi
lexgrog "$work/root/usr/share/man/man1/stampra.1.gz" >/dev/null || fail "man page has no NAME section that whatis reads"
# The man page names where the package put the manual, not where the build would install it.
zcat "$work/root/usr/share/man/man1/stampra.1.gz" | grep -q '^\.I /usr/share/doc/stampra/readme\.txt$' ||
    fail "the man page does not name /usr/share/doc/stampra/readme.txt"
[ "$(version_of "$work/root/usr/bin/stampra")" = "$(field Version)" ] || fail "installed program's version"
check_runs "$work/root/usr/bin/stampra"
# The installed program finds its manual in the documentation folder; with no opener it writes it out.
mkdir -p "$work/nobin"
(cd "$work" && PATH="$work/nobin" "$work/root/usr/bin/stampra" -MANUAL </dev/null >"$work/manual" 2>/dev/null) ||
    fail "-MANUAL of the installed program"
cmp -s "$work/manual" "$work/root/usr/share/doc/stampra/readme.txt" || fail "-MANUAL did not show the installed manual"
echo "ok: $(basename "$deb")"
