#!/bin/sh
# End to end on Windows under Wine, in a UTF-8 locale: a .BAT report of a tree with names that
# a batch file could misread (ü, ß, ñ among them) and awkward dates, every date changed, the
# report run with cmd and read by the program with -RESTORE=: every date back to the millisecond,
# the same exit code and messages both ways; the option variable of the restoring run does not
# apply; one entry removed makes both end with a non-zero exit code; a tampered script is refused.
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
grep -q "^rem Or restore it in one run: stampra -RESTORE=<this file>$(printf '\r')\$" "$work/restore.bat" ||
    fail "the header does not say how to restore in one run"

# Runs a command in the tree on a wide terminal, as the console channel writes only to a console;
# leaves its console text, without control sequences, in $work/restore.out; sets rc.
on_console() {
    cmd=""
    for a in "$@"; do cmd="$cmd '$a'"; done
    rc=0
    (cd "$tree" && script -qec "stty cols 1000; $cmd" /dev/null) </dev/null > "$work/console.raw" 2>&1 || rc=$?
    sed -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' -e 's/\r//g' "$work/console.raw" > "$work/restore.out"
}

# The script run by cmd, or read by the program in one run (way=program).
restore() {  # restore <way>: every date changed, then the script; sets rc
    set_dates "$tree" '2001-01-01 00:00:00' '2001-01-01 00:00:00'
    [ "$(snapshot "$tree")" != "$expected" ] || fail "dates did not change"
    if [ "$1" = cmd ]; then on_console "$runner" cmd /c restore.bat
    else on_console "$runner" "$prog" -RESTORE=restore.bat; fi
}
# restore_both <what> <exit code>: both ways give the expected dates and this exit code, and
# say the same.
restore_both() {
    for way in cmd program; do
        restore "$way"
        [ "$rc" = "$2" ] || fail "$1 ($way): ended with $rc: $(cat "$work/restore.out")"
        check_same "$expected" "$(snapshot "$tree")" "$1 ($way)"
        cp "$work/restore.out" "$work/said.$way"
    done
    cmp -s "$work/said.cmd" "$work/said.program" ||
        fail "$1: the messages differ: cmd: $(cat "$work/said.cmd") program: $(cat "$work/said.program")"
}
restore_both "plain" 0
[ ! -s "$work/said.cmd" ] || fail "plain: restoring lines wrote: $(cat "$work/said.cmd")"
STAMPRA='-P -R -DATEFORMAT=Y/M/D' restore_both "option variable" 0

# One entry gone: its line names it, the script fails, every other entry is restored.
rm "$tree/a.txt"
expected=$(snapshot "$tree")
restore_both "entry removed" 1
grep -q 'Not restored: \.\\a\.txt' "$work/said.cmd" || fail "entry removed: the entry is not named: $(cat "$work/said.cmd")"
check_not_run "$work" "every run"

# A script changed after the report: the program refuses it whole, naming the line, nothing
# touched, exit 1.
restore_tampered() { on_console "$runner" "$prog" -RESTORE=restore.bat; }
check_tampered "$work/restore.bat" "$tree/restore.bat" "$work/restore.out" restore_tampered <<'EOF'
${first}s/STAMPRA_RC=1/STAMPRA_RC=1 \\& echo x> pwned3/|$first|does not end
${first}s/ <nul / <restore.bat /|$first|does not end
${first}s/\\r\$//|$first|CR LF
${first}s/\"\\.\\\\/\"%TEMP%\\\\/|$first|% that cmd reads
${first}s/-msec=\\([0-9]*\\)/-msec=\\10/|$first|-msec=
${last}s/.*/exit \\/b 0\\r/|$last|-REPORT writes
${last}s/\$/\\necho x> pwned4\\r/|$((last + 1))|after the script's last line
EOF
echo "round trip ok"
