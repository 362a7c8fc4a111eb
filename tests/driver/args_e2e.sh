#!/bin/sh
# Which entries a run reaches, on real files: empty arguments, "--", joined and unknown options,
# NUL bytes in the list or the default parameters, the default parameters' line ends, and the
# standard channels closed or unreadable.
# Usage: args_e2e.sh <stampra>
S=$1
case $S in /*) ;; *) S=$(pwd)/$S ;; esac
. "$(dirname "$0")/args_common.sh"
export XDG_CONFIG_HOME="$work/config"
mkdir -p config/Vantorelle/Stampra
params=config/Vantorelle/Stampra/DefaultParams

# Empty arguments and "--": what each run changes.
# case | files | arguments ('!'-separated; an empty field is an empty argument) | changed
set -f
while IFS='|' read -r case files args want; do
    # shellcheck disable=SC2086
    fresh $files
    old=$IFS; IFS='!'
    # shellcheck disable=SC2086
    set -- $args
    IFS=$old
    go 0 "$S" "$@"
    # shellcheck disable=SC2086
    changed $want
done <<'EOF'
empty argument before a name|a.txt b.txt|hour=1!!a.txt|a.txt
empty arguments around a name|a.txt b.txt|!hour=1!!a.txt!|a.txt
names read as date parts after --|year=1999.jpg x.jpg b.txt|hour=10!--!year=1999.jpg!x.jpg|year=1999.jpg x.jpg
a name beginning with - after --|-x.txt b.txt|hour=1!--!-x.txt|-x.txt
a name beginning with - as ./-name|-x.txt b.txt|hour=1!./-x.txt|-x.txt
a second -- is a name|-- b.txt|hour=1!--!--|--
joined options: preview and recurse|a.txt sub/b.txt|-PR!hour=1!*.txt|
joined options: recurse and preview|a.txt sub/b.txt|-rp!hour=1!*.txt|
joined options: recurse alone walks|a.txt sub/b.txt|-R!hour=1!*.txt|a.txt sub/b.txt
logging switches pass|a.txt b.txt|-debug!-loglevel=Error!hour=1!a.txt|a.txt
a date part with a leading -|a.txt b.txt|-hour=1!a.txt|a.txt
EOF
set +f
# The year came from year=10 never: the JPEG named like a date part kept its year.
fresh 'year=1999.jpg'; case="name as date part"
go 0 "$S" hour=10 -- 'year=1999.jpg'
[ "$(date -r 't/year=1999.jpg' +%Y)" = 2001 ] || fail "$case: year changed to $(date -r 't/year=1999.jpg' +%Y)"

case="joined options: messages"; fresh a.txt
go 0 "$S" -PRC
said "** Preview mode **"; said "Processing subfolders"; said "Confirming each change individually"
case="joined options: -CR"; go 0 "$S" -CR
said "Confirming each change individually"; said "Processing subfolders"

# Arguments beginning with - that are no option: refused before anything is touched.
for bad in -X -PX -recurse -MODIFIED=x -hours=1 -? --help; do
    case="unknown option $bad"; fresh a.txt b.txt
    go 1 "$S" hour=1 a.txt "$bad" b.txt
    said "Unknown option $bad"; said "./$bad or after --"; changed
done
case="unknown option in the variable"; fresh a.txt
export STAMPRA="-R -Q"; go 1 "$S" hour=1 a.txt; unset STAMPRA
said "Unknown option -Q in the variable STAMPRA"; changed

# NUL bytes: in the list, and in the default parameters file.
case="NUL in the list"; fresh a.txt sub/b.txt sub/c.doc
printf 'a.txt\nsub/\000junk/*.txt\n' >list
in=$work/list; go 1 "$S" hour=1; in=
said "Line 2 of standard input holds a NUL character"; changed
rm list
case="NUL in the default parameters"; fresh a.txt
printf -- '-R\n-P x\000y\n' >$params
go 1 "$S" hour=1 a.txt
said "Line 2 of the default parameters file $work/$params holds a NUL character"; changed
rm $params

# The default parameters: one option per line, CR LF line ends, a UTF-8 byte-order mark.
for form in 'lf:-P\n-R\n' 'crlf:-P\r\n-R\r\n' 'bom:\357\273\277-P\n-R' 'bom one line:\357\273\277-P -R'; do
    case="default parameters ${form%%:*}"; fresh a.txt sub/b.txt
    # shellcheck disable=SC2059
    printf -- "${form#*:}" >$params
    go 0 "$S" hour=1 '*.txt'
    said "** Preview mode **"; said "Processing subfolders"; changed
done
rm $params

# Channels: a list that cannot be read, standard output closed or standard error closed.
case="unreadable list"; fresh a.txt
(cd t && "$S" hour=1 - <. >../out 2>../err); rc=$?
[ "$rc" -eq 1 ] || fail "$case: exit code $rc"
said "Couldn't read the file specifications from standard input (I/O error"; changed
grep -q "^Done" err && fail "$case: Done written"
case="report to a closed standard output"; fresh a.txt
(cd t && "$S" -REPORT a.txt </dev/null >&- 2>../err); rc=$?
[ "$rc" -eq 1 ] || fail "$case: exit code $rc"
said "standard output is closed"
case="results to a closed standard output"; fresh a.txt
(cd t && "$S" hour=1 a.txt </dev/null >&- 2>../err); rc=$?
[ "$rc" -eq 1 ] || fail "$case: exit code $rc"
said "standard output is closed"
case="quiet run with standard output closed"; fresh a.txt
(cd t && "$S" -QUIET hour=1 a.txt </dev/null >&- 2>../err); rc=$?
[ "$rc" -eq 0 ] || { fail "$case: exit code $rc"; cat err; }
changed a.txt
# Both closed: the logs opened at start-up must not take their descriptors and get the results.
case="both output channels closed"; fresh a.txt; mkdir -p state tmp
(cd t && XDG_STATE_HOME="$work/state" TMPDIR="$work/tmp" "$S" hour=1 a.txt </dev/null >&- 2>&-); rc=$?
[ "$rc" -eq 1 ] || fail "$case: exit code $rc"
grep -rl "Setting Hour" state tmp && fail "$case: results written into a log"
[ -n "$(find state tmp -type f)" ] || fail "$case: no log written, nothing checked"
case="standard error closed"; fresh a.txt
(cd t && "$S" hour=1 a.txt </dev/null >../out 2>&-); rc=$?
[ "$rc" -eq 0 ] || fail "$case: exit code $rc"
changed a.txt
grep -q "a.txt" out || fail "$case: no result line"
case="standard input closed"; fresh a.txt b.txt
(cd t && "$S" hour=1 a.txt <&- >../out 2>../err); rc=$?
[ "$rc" -eq 0 ] || fail "$case: exit code $rc"
changed a.txt

exit $failed
