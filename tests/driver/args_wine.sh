#!/bin/sh
# The Windows program under Wine, on real files: "--", joined and unknown options, a NUL byte in
# the list, a list that cannot be read and a closed standard output.
# Usage: args_wine.sh <stampra.exe> <emulator...>
exe=$1; shift
case $exe in /*) ;; *) exe=$(pwd)/$exe ;; esac
. "$(dirname "$0")/args_common.sh"

# The console channel writes only to a console, so the exit code and the files tell.
# Here the last file specification wins: x.jpg alone, and year=1999.jpg is no date part.
case="names as date parts after --"; fresh 'year=1999.jpg' x.jpg b.txt
go 0 "$@" "$exe" hour=10 -- year=1999.jpg x.jpg
changed x.jpg
[ "$(date -r t/x.jpg +%Y)" = 2001 ] || fail "$case: year changed to $(date -r t/x.jpg +%Y)"
case="a name beginning with - after --"; fresh -x.txt b.txt
go 0 "$@" "$exe" hour=1 -- -x.txt
changed -x.txt
case="joined options: preview and recurse"; fresh a.txt sub/b.txt
go 0 "$@" "$exe" -PR hour=1 '*.txt'
changed
case="unknown option"; fresh a.txt b.txt
go 1 "$@" "$exe" hour=1 a.txt -PX b.txt
changed
case="NUL in the list"; fresh a.txt sub/b.txt
printf 'a.txt\r\nsub\\\000junk\\*.txt\r\n' >list; in=$work/list
go 1 "$@" "$exe" hour=1
in=
changed
case="unreadable list"; fresh a.txt
in=.; go 1 "$@" "$exe" hour=1 a.txt
in=
changed
case="report to a closed standard output"; fresh a.txt
(cd t && "$@" "$exe" -REPORT a.txt </dev/null >&- 2>../err); rc=$?
[ "$rc" -eq 1 ] || fail "$case: exit code $rc"

exit $failed
