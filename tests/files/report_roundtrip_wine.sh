#!/bin/sh
# End to end on Windows under Wine: a .BAT report of a tree with dates on both sides of a
# daylight-saving change and names that a batch file could misread, every date changed, the
# report run with cmd, every date back to the second; then again with another date order in the
# option variable of the restoring run.
# Usage: report_roundtrip_wine.sh <wine runner> <stampra.exe>
set -eu
. "$(dirname "$0")/roundtrip_common.sh"
runner=$1
case $runner in */*) runner=$(cd "$(dirname "$runner")" && pwd)/$(basename "$runner") ;; esac
prog=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
export TZ=Europe/Berlin
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
unset STAMPRA || true
tree="$work/tree"
make_tree "$tree" "a.txt" "sub/\$(touch pwned)" "sub/it's" "sub/back\`q\`" "sub/100%" "sub/%PATH%x" \
    "sub/semi;colon&amp" "sub/caret^x" "sub/ro.txt"
expected=$(snapshot "$tree")

(cd "$tree" && "$runner" "$prog" -R -READONLY -REPORT > "$work/restore.bat") || fail "report run ended with $?"
[ "$(head -n 1 "$work/restore.bat" | tr -d '\r')" = "@echo off" ] || fail "the report is no batch file"
cp "$work/restore.bat" "$tree/restore.bat"

restore_and_check() {  # restore_and_check <what>
    scramble "$tree"
    (cd "$tree" && "$runner" cmd /c restore.bat) > "$work/restore.out" 2>&1 || fail "$1: cmd ended with $?"
    check_restored "$tree" "$expected" "$1"
}
restore_and_check "plain"
STAMPRA='-DATEFORMAT=Y/M/D' restore_and_check "other date order"
echo "round trip ok"
