#!/bin/sh
# The Windows program under Wine on the mistakes both platforms share: exit code, dates, standard
# output and the console text, read through a terminal because the console channel writes only
# to a console. Paths are .\ where POSIX writes ./; the system's texts differ, so the
# "Error with" lines are only counted.
# Usage: mistakes_wine.sh <stampra.exe> <emulator...>
exe=$1; shift
case $exe in /*) ;; *) exe=$(pwd)/$exe ;; esac
. "$(dirname "$0")/mistakes_common.sh"
command=""
for a in "$@" "$exe"; do command="$command '$a'"; done

# The text without the banner, empty lines and "Error with" lines.
console_lines() { sed -e '/^Stampra v/d' -e '/^$/d' -e '/^Error with /d' "$1"; }
windows_paths() { sed 's|\./|.\\|g'; }

shared_rows | while IFS='|' read -r name setup args input code console output dates; do
    [ -n "$name" ] || continue
    [ -z "$input" ] || { fail "$name: rows with standard input are POSIX's"; continue; }
    fresh
    (cd t && eval "$setup") || fail "$name: set-up failed"
    start=$(date +%s)
    # Wide enough that the Wine console does not wrap the longer lines.
    script -qec "stty cols 250 2>/dev/null; cd t && $command $args >../out" /dev/null </dev/null >raw 2>&1
    rc=$?
    [ "$rc" -eq "$code" ] || fail "$name: exit code $rc, expected $code"
    sed -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' -e 's/\r//g' raw >err
    printf '%b\n' "$console" | windows_paths >want
    console_lines want >want.lines; console_lines err >got.lines
    cmp -s want.lines got.lines || { fail "$name: console text"; diff want.lines got.lines; }
    [ "$(grep -c '^Error with ' want)" = "$(grep -c '^Error with ' err)" ] || fail "$name: Error with lines: $(cat err)"
    if [ "$output" != '*' ]; then
        if [ -n "$output" ]; then printf '%b\n' "$output" | windows_paths >want; else : >want; fi
        tr -d '\r' <out >got
        cmp -s want got || { fail "$name: standard output"; diff want got; }
    fi
    dates_as "$name" "$dates" "$start"
    [ "$failed" -eq 0 ] || echo "$failed" >failed
done
[ -e failed ] && failed=1

exit "$failed"
