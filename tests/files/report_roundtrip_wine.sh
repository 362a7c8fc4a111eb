#!/bin/sh
# End to end on Windows under Wine, in a UTF-8 locale: a .BAT report of a tree with names that
# a batch file could misread (ü, ß, ñ among them) and awkward dates, every date changed, the
# report run with cmd, every date back to the millisecond; the option variable of the restoring
# run does not apply; one entry removed makes cmd end with a non-zero exit code.
# Usage: report_roundtrip_wine.sh <wine runner> <stampra.exe>
set -eu
. "$(dirname "$0")/roundtrip_common.sh"
runner=$1
case $runner in */*) runner=$(cd "$(dirname "$runner")" && pwd)/$(basename "$runner") ;; esac
prog=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
export TZ=Europe/Berlin LANG=C.UTF-8 LC_ALL=C.UTF-8
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
unset STAMPRA || true
tree="$work/tree"

# 02:30 occurs twice in Berlin on 30 October 2016 (00:30 and 01:30 UTC).
{ shared_rows; cat <<'EOF'; } > "$work/table"
f|\303\274ber.txt|2016-10-30 00:30:00.250 UTC|2016-10-30 01:30:00.750 UTC
f|Stra\303\237e.txt|2016-10-30 01:30:00.250 UTC|2016-10-30 00:30:00.750 UTC
f|a\303\261o.txt|1965-05-05 10:11:12.345|1999-12-31 23:59:59.999
f|later.txt|2250-06-01 12:00:00.125|2038-02-01 12:00:00.000
f|%PATH%x|2007-07-07 07:07:07.007|2007-07-08 07:07:07.007
f|semi;colon&amp|2006-06-06 06:06:06.006|2006-06-07 06:06:06.006
f|caret^x|2005-05-05 05:05:05.005|2005-05-06 05:05:05.005
EOF
make_tree "$tree" "$work/table"
set_dates "$tree"
expected=$(snapshot "$tree")

(cd "$tree" && "$runner" "$prog" -R -ALL -IGNORE= -REPORT > "$work/restore.bat" 2> "$work/report.err") ||
    fail "report run ended with $?: $(cat "$work/report.err")"
[ "$(head -n 1 "$work/restore.bat" | tr -d '\r')" = "@echo off" ] || fail "the report is no batch file"
# ü in the OEM code page (437 or 850 in this locale), not in the ANSI one (0xFC).
grep -q "$(printf '\201ber')" "$work/restore.bat" || fail "names are not in the OEM code page"
grep -q -- "-UTC " "$work/restore.bat" || fail "the second 02:30 is not written in UTC"
cp "$work/restore.bat" "$tree/restore.bat"

restore() {  # restore <what>: every date changed, then cmd; sets rc
    set_dates "$tree" '2001-01-01 00:00:00' '2001-01-01 00:00:00'
    rc=0
    (cd "$tree" && "$runner" cmd /c restore.bat) > "$work/restore.out" 2>&1 || rc=$?
}
restore "plain"
[ "$rc" = 0 ] || fail "plain: cmd ended with $rc: $(cat "$work/restore.out")"
check_same "$expected" "$(snapshot "$tree")" "plain"
STAMPRA='-P -R -DATEFORMAT=Y/M/D' restore "option variable"
[ "$rc" = 0 ] || fail "option variable: cmd ended with $rc: $(cat "$work/restore.out")"
check_same "$expected" "$(snapshot "$tree")" "option variable"

rm "$tree/a.txt"
expected=$(snapshot "$tree")
restore "entry removed"
[ "$rc" != 0 ] || fail "cmd ended with 0 although an entry is missing"
check_same "$expected" "$(snapshot "$tree")" "entry removed"
check_not_run "$work" "every run"

# The program does not restore a .BAT report itself yet: it refuses (its message, to run it
# with cmd, goes to the console) and touches nothing.
set_dates "$tree" '2001-01-01 00:00:00' '2001-01-01 00:00:00'
before=$(snapshot "$tree")
rc=0
(cd "$tree" && "$runner" "$prog" -RESTORE=restore.bat) > "$work/restore.out" 2>&1 || rc=$?
[ "$rc" = 1 ] || fail "-RESTORE= of a .BAT report: $rc $(cat "$work/restore.out")"
check_same "$before" "$(snapshot "$tree")" "-RESTORE= of a .BAT report"
echo "round trip ok"
