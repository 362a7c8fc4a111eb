#!/bin/sh
# Builds the Windows zip, unpacks it as a user would and runs its stampra.exe under Wine.
set -eu
build=$1 cpack=$2 objdump=$3
shift 3
. "$(dirname "$0")/common.sh"

zip=$(make_package "$build" "$cpack" ZIP)
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
dir="$work/unpacked/$(basename "$zip" .zip)"
for f in stampra.exe readme.txt NOTICE.txt; do
    [ -f "$dir/$f" ] || fail "$f is not in the zip"
done
if "$objdump" -h "$dir/stampra.exe" | grep -q '\.debug_'; then fail "stampra.exe is not stripped"; fi

version=$(version_of "$@" "$dir/stampra.exe")
case "$zip" in *"-$version-win64.zip") ;; *) fail "zip $(basename "$zip") does not name version $version" ;; esac
check_runs "$@" "$dir/stampra.exe"
echo "ok: $(basename "$zip") ($(wc -c <"$dir/stampra.exe") bytes)"
