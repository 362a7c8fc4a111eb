#!/bin/sh
# The mistakes users make, on real files: each row's console text and standard output exactly,
# its exit code, and which files got which dates. POSIX: the shared rows, then those that use
# several file specifications, the locale's date order, standard input and permissions.
# Usage: mistakes_e2e.sh <stampra>
S=$1
case $S in /*) ;; *) S=$(pwd)/$S ;; esac
. "$(dirname "$0")/mistakes_common.sh"

# run_rows: reads table rows on standard input and checks each.
run_rows() {
    while IFS='|' read -r name setup args input code console output dates; do
        [ -n "$name" ] || continue
        fresh
        (cd t && eval "$setup") || fail "$name: set-up failed"
        start=$(date +%s)
        case $input in
            pipe:*) (cd t && printf '%b' "${input#pipe:}" | eval "\"\$S\" $args" >../out 2>../err) ;;
            *) (cd t && eval "\"\$S\" $args" </dev/null >../out 2>../err) ;;
        esac
        rc=$?
        [ "$rc" -eq "$code" ] || fail "$name: exit code $rc, expected $code"
        printf '%b\n' "$console" >want
        sed '1,2d' err >got
        cmp -s want got || { fail "$name: console text"; diff want got; }
        if [ "$output" != '*' ]; then
            if [ -n "$output" ]; then printf '%b\n' "$output" >want; else : >want; fi
            cmp -s want out || { fail "$name: standard output"; diff want out; }
        fi
        dates_as "$name" "$dates" "$start"
    done
}

{ shared_rows; cat <<'ROWS'
31 June beside 31 July|touch -d '2020-07-15 12:00:00' b.txt|-DATEFORMAT=D/M/Y day=31 a.txt b.txt||1|Changing date format to D/M/Y\nError with TzSpecificLocalTimeToSystemTime - Invalid argument\n  ./a.txt: no such date 31/06/2020: the modified date was kept\nEntries: 1 changed, 0 passed over, 1 failed\nDone|Setting Day=31\n./a.txt\n./b.txt|b.txt=2020-07-31T12:00:00
two dates of a date that does not exist||-DATEFORMAT=D/M/Y MODIFIED= LASTACCESS= d=31/02/2015 a.txt||1|Changing date format to D/M/Y\nDate: Modified\nDate: Last Access\nError with TzSpecificLocalTimeToSystemTime - Invalid argument\n  ./a.txt: no such date 31/02/2015: the modified date was kept\nError with TzSpecificLocalTimeToSystemTime - Invalid argument\n  ./a.txt: no such date 31/02/2015: the last access date was kept\nEntries: 0 changed, 0 passed over, 1 failed\nDone|Setting Day=31\nSetting Month=2\nSetting Year=2015\n./a.txt|
day first under the locale's month-first order||d=25/12/2015 a.txt||1|Month value 25 is outside the valid range of 1..12\nThe date order in force is MM/DD/YY, month first: to give the day first, put -DATEFORMAT=D/M/Y before d=25/12/2015||
a read-only file among others||hour=1 a.txt ro.txt b.txt||0|./ro.txt-Skipped - read-only - use option '-readonly' to change\nEntries: 2 changed, 1 passed over (1 read-only), 0 failed\nDone|Setting Hour=1\n./a.txt\n./ro.txt\n./b.txt|a.txt=2020-06-15T01:00:00 b.txt=2020-06-15T01:00:00
a name that matches nothing beside one that does||hour=1 missing.txt a.txt||1|No entry matches missing.txt\nEntries: 1 changed, 0 passed over, 1 failed\nDone|Setting Hour=1\n./a.txt|a.txt=2020-06-15T01:00:00
changed, same date and read-only together|touch -d '2020-06-15 10:00:00' b.txt|hour=10 a.txt b.txt ro.txt||0|./ro.txt-Skipped - read-only - use option '-readonly' to change\nEntries: 1 changed, 2 passed over (1 read-only, 1 same date), 0 failed\nDone|Setting Hour=10\n./a.txt\n./b.txt\n./ro.txt|a.txt=2020-06-15T10:00:00 b.txt=2020-06-15T10:00:00
a pipe beside a name: the name wins||hour=3 a.txt|pipe:b.txt\n|0|Entries: 1 changed, 0 passed over, 0 failed\nDone|Setting Hour=3\n./a.txt|a.txt=2020-06-15T03:00:00
an empty pipe beside a name||hour=3 a.txt|pipe:|0|Entries: 1 changed, 0 passed over, 0 failed\nDone|Setting Hour=3\n./a.txt|a.txt=2020-06-15T03:00:00
a pipe and - as the name||hour=3 -|pipe:b.txt\n|0|Entries: 1 changed, 0 passed over, 0 failed\nDone|Setting Hour=3\n./b.txt|b.txt=2020-06-15T03:00:00
a pipe and no name||hour=3|pipe:b.txt\n|0|Entries: 1 changed, 0 passed over, 0 failed\nDone|Setting Hour=3\n./b.txt|b.txt=2020-06-15T03:00:00
ROWS
} | run_rows

# A loop fed by a listing: each run changes its own file once and leaves the loop's input alone.
case="a loop over a listing"; fresh
(cd t && printf 'a.txt\nb.txt\n' | while read -r f; do "$S" -QUIET day=-1 "$f" >/dev/null 2>&1 || echo "rc $?"; done) >loop
[ -s loop ] && fail "$case: $(cat loop)"
dates_as "$case" "a.txt=2020-06-14T12:00:00 b.txt=2020-06-14T12:00:00" 0

# -C shows the dates on the console before it asks, so the question can be answered with
# standard output redirected.
if command -v script >/dev/null 2>&1; then
    case="confirmation shows the dates"; fresh
    (sleep 1; printf y; sleep 1) |
        script -qec "cd t && '$S' -C -DATEFORMAT=D/M/Y hour=1 a.txt >../out" /dev/null | tr -d '\r' >con
    printf '%s\n' "  modified    15/06/2020 12:00:00.000 -> 15/06/2020 01:00:00.000" \
        "Change? Y/N/A for all/Esc: Yes" >want
    grep -xF -f want con >got
    cmp -s want got || { fail "$case: console text"; cat con; }
    dates_as "$case" "a.txt=2020-06-15T01:00:00" 0
fi

# Permissions: an ordinary user on files of others; the console says who may change them.
if [ "$(id -u)" -eq 0 ] && id stampra-test >/dev/null 2>&1 && id nobody >/dev/null 2>&1; then
    case="files of other users"
    chmod 755 "$work"; mkdir u; cp "$S" u/stampra
    : >u/roots.txt; : >u/theirs.txt
    touch -d '2020-06-15 12:00:00' u/roots.txt u/theirs.txt; chmod 666 u/roots.txt u/theirs.txt
    chown nobody u/theirs.txt; chown stampra-test u
    (cd u && runuser -u stampra-test -- env HOME="$work/u" TMPDIR="$work/u" XDG_STATE_HOME="$work/u" \
        ./stampra hour=1 roots.txt theirs.txt </dev/null >../out 2>../err); rc=$?
    [ "$rc" -eq 1 ] || fail "$case: exit code $rc, expected 1"
    printf '%s\n' "Error with SetFileTime - Operation not permitted" \
        "  ./roots.txt: only root may change its dates: the dates were kept" \
        "Error with SetFileTime - Operation not permitted" \
        "  ./theirs.txt: only its owner (nobody) or root may change its dates: the dates were kept" \
        "Entries: 0 changed, 0 passed over, 2 failed" Done >want
    sed '1,2d' err >got
    cmp -s want got || { fail "$case: console text"; diff want got; }
    for f in roots.txt theirs.txt; do
        [ "$(date -u -r "u/$f" +%FT%T)" = "$kept" ] || fail "$case: $f changed"
    done
else
    echo "left out: the permission case needs root and the users stampra-test and nobody"
fi

exit "$failed"
