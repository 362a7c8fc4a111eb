#!/bin/sh
# End to end on real files: a tree of hostile names and awkward dates, -P and -REPORT leave
# every date as it was, every date changed, the report run with -R, -P, msec=500 and an ignore
# list in the default parameters, every date back to the millisecond; a planted command never
# runs; one entry removed makes the script fail, the others are restored all the same.
# Usage: report_roundtrip.sh <stampra program>
set -eu
. "$(dirname "$0")/roundtrip_common.sh"
prog=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
export TZ=Europe/Berlin
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
unset STAMPRA || true
tree="$work/tree"

# 02:30 occurs twice in Berlin on 30 October 2016 (00:30 and 01:30 UTC).
{ shared_rows; cat <<'EOF'; } > "$work/table"
f|A.TXT|2015-07-01 00:30:59.999|2015-08-01 10:00:00.001
f|\303\251|2016-10-30 00:30:00.250 UTC|2016-10-30 01:30:00.750 UTC
f|\303\211|2016-10-30 01:30:00.250 UTC|2016-10-30 00:30:00.750 UTC
f|b|1965-05-05 10:11:12.345|1999-12-31 23:59:59.999
f|b.|2250-06-01 12:00:00.125|2038-02-01 12:00:00.000
f|dq"x|2020-02-29 23:00:00.001|2020-03-01 00:00:00.002
f|new\nline|2010-10-10 10:10:10.010|2010-10-11 10:10:10.010
f|what?*.txt|2007-07-07 07:07:07.007|2007-07-08 07:07:07.007
f|\377invalid utf-8|2006-06-06 06:06:06.006|2006-06-07 06:06:06.006
f|esc\033[31mred|2005-05-05 05:05:05.005|2005-05-06 05:05:05.005
l|lnk|2002-02-02 02:02:02.002|2002-02-03 02:02:02.002
EOF
make_tree "$tree" "$work/table"
# The folders are made before their entries: their dates again, after the entries.
set_dates "$tree"
expected=$(snapshot "$tree")

# A run that changes nothing leaves every date as it was, last access included.
(cd "$tree" && "$prog" -R -P HOUR=+1 >/dev/null 2>&1 </dev/null) || fail "preview ended with $?"
check_same "$expected" "$(snapshot "$tree")" "-P"

report() {  # report <file> [options...]
    out=$1; shift
    (cd "$tree" && "$prog" "$@" > "$out" 2> "$work/report.err" </dev/null) || fail "report run ended with $?"
    [ "$(head -n 1 "$out")" = "#!/bin/sh" ] || fail "the report is no sh script"
    check_same "$expected" "$(snapshot "$tree")" "-REPORT"
}

restore() {  # restore <script> <what>: every date changed, then the script; sets rc
    set_dates "$tree" '2001-01-01 00:00:00' '2001-01-01 00:00:00'
    [ "$(snapshot "$tree")" != "$expected" ] || fail "dates did not change"
    rc=0
    (cd "$tree" && run_script "$1") > "$work/restore.out" 2>&1 || rc=$?
}

# The script run by sh, or read by the program in one run (way=program): the same results.
way=sh
run_script() {
    if [ "$way" = sh ]; then sh "$1"; else "$prog" -RESTORE="$1"; fi
}

restore_and_check() {  # restore_and_check <script> <what>
    restore "$1" "$2"
    [ "$rc" = 0 ] || fail "$2: restoring script ended with $rc: $(cat "$work/restore.out")"
    [ ! -s "$work/restore.out" ] || fail "$2: restoring lines wrote: $(cat "$work/restore.out")"
    check_same "$expected" "$(snapshot "$tree")" "$2"
    check_not_run "$work" "$2"
}

# -IGNORE= empties the ignore list: Thumbs.db is reported.
report "$work/restore.sh" -R -ALL -IGNORE= -REPORT
# Creation dates cannot be set here: no line for them, one console line that says why.
! grep -q 'CREATION=' "$work/restore.sh" || fail "creation lines written"
grep -q "Creation dates are left out" "$work/report.err" || fail "no word on the creation dates"
grep -q -- "-UTC " "$work/restore.sh" || fail "the second 02:30 is not written in UTC"

# A report written with a pattern of its own.
report "$work/restore2.sh" -R -ALL -IGNORE= -REPORT -DATEFORMAT=m-d-yy
grep -q -- '-DATEFORMAT=MM-DD-YYYY' "$work/restore2.sh" || fail "pattern not used"
# A pattern that puts the year first, then the day.
report "$work/restore3.sh" -R -ALL -IGNORE= -REPORT -DATEFORMAT=yyyy/dd/mm
grep -q -- '-DATEFORMAT=YYYY/DD/MM' "$work/restore3.sh" || fail "year-first pattern not used"

# What the defaults of the restoring user say does not apply to a line.
mkdir -p "$XDG_CONFIG_HOME/Vantorelle/Stampra"
printf '%s' '-R -P msec=500 -IGNORE=a.txt -DATEFORMAT=Y/M/D' > "$XDG_CONFIG_HOME/Vantorelle/Stampra/DefaultParams"
for way in sh program; do
    restore_and_check "$work/restore.sh" "plain ($way)"
    STAMPRA='-P -R' restore_and_check "$work/restore.sh" "option variable ($way)"
    restore_and_check "$work/restore2.sh" "report with -DATEFORMAT= ($way)"
    restore_and_check "$work/restore3.sh" "report with a year-first -DATEFORMAT= ($way)"
done
way=sh

# Fed to the shell through a pipe, every line still restores its own path: the program's
# standard input is the script itself there, and it must not take its specifications from it.
set_dates "$tree" '2001-01-01 00:00:00' '2001-01-01 00:00:00'
(cd "$tree" && cat "$work/restore.sh" | sh) > "$work/restore.out" 2>&1 || fail "piped script ended with $?"
check_same "$expected" "$(snapshot "$tree")" "script fed through a pipe"

# One entry gone: its line says so, the script fails, every other entry is restored; the
# program's own restore says and does the same.
rm "$tree/b"
expected=$(snapshot "$tree")
for way in sh program; do
    restore "$work/restore.sh" "entry removed ($way)"
    [ "$rc" != 0 ] || fail "$way: the script ended with 0 although an entry is missing"
    grep -q "\./b\b" "$work/restore.out" || fail "$way: the missing entry is not named: $(cat "$work/restore.out")"
    check_same "$expected" "$(snapshot "$tree")" "entry removed ($way)"
    check_not_run "$work" "entry removed ($way)"
    cp "$work/restore.out" "$work/removed.$way"
done
cmp -s "$work/removed.sh" "$work/removed.program" ||
    fail "the messages differ: sh: $(cat "$work/removed.sh") program: $(cat "$work/removed.program")"

# A script changed after the report: refused whole, naming the line, nothing touched, exit 1.
restore_tampered() {
    rc=0
    (cd "$tree" && "$prog" -RESTORE="$work/tampered.sh") > "$work/tampered.out" 2>&1 || rc=$?
}
check_tampered "$work/restore.sh" "$work/tampered.sh" "$work/tampered.out" restore_tampered <<'EOF'
${first}s/rc=1\$/rc=1; touch pwned3/|$first|does not end
${first}s/-RESTORING/-R -RESTORING/|$first|-RESTORING
${first}s/-time=\\([0-9]*\\):/-time=\\1./|$first|-time=
${first}s/-msec=\\([0-9]*\\)/-msec=\\10/|$first|-msec=
${first}s/-date=[0-9]*/-date=13/|$first|date
${first}s/ '\\.\\// .\\//|$first|quote
${first}s/MODIFIED=/modified=/|$first|names no date
${first}s/\$/\\r/|$first|does not end
${first}s/^/echo hi\\n/|$first|-REPORT writes
5s/.*/STAMPRA=-P; export STAMPRA/|5|header
${last}s/.*/exit 0/|$last|-REPORT writes
${last}s/\$/\\ntouch pwned4/|$((last + 1))|after the script's last line
${last}d|$((last - 1))|cut short
${first}s/rc=1/rc=1\\x00/|$first|NUL
EOF
# The date itself out of range: 30 February.
sed -e "${first}s/-DATEFORMAT=[^ ]* -date=[^ ]*/-DATEFORMAT=MM\\/DD\\/YYYY -date=02\\/30\\/2020/" "$work/restore.sh" > "$work/tampered.sh"
rc=0
(cd "$tree" && "$prog" -RESTORE="$work/tampered.sh") > "$work/tampered.out" 2>&1 || rc=$?
[ "$rc" = 1 ] && grep -q "^Line $first of .*does not exist" "$work/tampered.out" ||
    fail "30 February not refused: $rc $(cat "$work/tampered.out")"
echo "round trip ok"
