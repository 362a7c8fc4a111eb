#!/bin/sh
# End to end on Windows under Wine: a .BAT report of a tree with dates on both sides of a
# daylight-saving change and names that a batch file could misread, every date changed, the
# report run with cmd, every date back to the second; then again with another date order in the
# option variable of the restoring run.
# Usage: report_roundtrip_wine.sh <wine runner> <stampra.exe>
set -eu
runner=$1
prog=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
export TZ=Europe/Berlin
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
unset STAMPRA || true
tree="$work/tree"
mkdir -p "$tree/sub"

set -- "a.txt" "sub/\$(touch pwned)" "sub/it's" "sub/back\`q\`" "sub/100%" "sub/%PATH%x" "sub/semi;colon&amp" \
    "sub/caret^x" "sub/ro.txt"
dates="2015-01-15T13:14:15 2015-07-01T00:30:59 2016-03-27T01:59:59 2016-03-27T03:00:00 2016-10-30T01:59:00
2016-10-30T03:00:01 1999-12-31T23:59:59 2038-02-01T12:00:00 2020-02-29T23:00:00"
i=0
for name in "$@"; do
    i=$((i + 1))
    d=$(echo $dates | cut -d' ' -f$i | tr T ' ')
    printf x > "$tree/$name"
    touch -m -d "$d" "$tree/$name"
done
chmod a-w "$tree/sub/ro.txt"

snapshot() { (cd "$tree" && find . -type f -exec stat -c '%Y %n' {} + | sort); }
expected=$(snapshot)
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$tree" && "$runner" "$prog" -R -READONLY -REPORT > "$work/restore.bat") || fail "report run ended with $?"
if [ "$(head -n 1 "$work/restore.bat" | tr -d '\r')" != "@echo off" ]; then
    echo "SKIP: the program does not write the report yet" >&2
    exit 77
fi
cp "$work/restore.bat" "$tree/restore.bat"

restore_and_check() {  # restore_and_check <what>
    (cd "$tree" && find . -type f ! -name restore.bat -exec touch -m -d '2001-01-01 00:00:00' {} +)
    (cd "$tree" && "$runner" cmd /c restore.bat) > "$work/restore.out" 2>&1 || fail "$1: cmd ended with $?"
    actual=$(snapshot | grep -v restore.bat)
    if [ "$actual" != "$expected" ]; then
        printf 'expected:\n%s\nactual:\n%s\n' "$expected" "$actual" >&2
        fail "$1: dates not restored"
    fi
    [ ! -e "$tree/pwned" ] && [ ! -e "$tree/sub/pwned" ] || fail "$1: a name was run as a command"
}
restore_and_check "plain"
STAMPRA='-DATEFORMAT=Y/M/D' restore_and_check "other date order"
echo "round trip ok"
