#!/bin/sh
# End to end: dates on both sides of a daylight-saving change and hostile names, a report,
# every date changed, the report run, every date back to the second. Then again with another
# date order in the restoring run's default parameters, and with a report made after
# -DATEFORMAT=. Usage: report_roundtrip.sh <stampra program>
set -eu
. "$(dirname "$0")/roundtrip_common.sh"
prog=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
export TZ=Europe/Berlin
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
unset STAMPRA || true
tree="$work/tree"
nl='
'
make_tree "$tree" "a.txt" "sub/\$(touch pwned)" "sub/it's" "sub/back\`q\`" "sub/dq\"x" "sub/new${nl}line" \
    "sub/100%" "sub/semi;colon&amp" "Ünïcödé/bild.jpg" "sub/ro.txt" "sub/what?.txt"
expected=$(snapshot "$tree")

report() {  # report <file> [options...]
    out=$1; shift
    (cd "$tree" && "$prog" "$@" > "$out") || fail "report run ended with $?"
    [ "$(head -n 1 "$out")" = "#!/bin/sh" ] || fail "the report is no sh script"
}

restore_and_check() {  # restore_and_check <script> <what>
    scramble "$tree"
    [ "$(snapshot "$tree")" != "$expected" ] || fail "dates did not change"
    (cd "$tree" && sh "$1") > "$work/restore.out" 2>&1 || fail "$2: restoring script ended with $?: $(cat "$work/restore.out")"
    check_restored "$tree" "$expected" "$2"
    [ ! -e "$work/pwned" ] || fail "$2: a name was run as a command"
}

report "$work/restore.sh" -R -READONLY -REPORT
restore_and_check "$work/restore.sh" "plain"

# The restoring run reads dates with another order by default: the lines carry their own.
mkdir -p "$XDG_CONFIG_HOME/Vantorelle/Stampra"
printf '%s' '-DATEFORMAT=Y/M/D' > "$XDG_CONFIG_HOME/Vantorelle/Stampra/DefaultParams"
restore_and_check "$work/restore.sh" "other default order"

# A report written with a pattern of its own.
report "$work/restore2.sh" -R -READONLY -REPORT -DATEFORMAT=m-d-yy
grep -q -- '-DATEFORMAT=MM-DD-YYYY' "$work/restore2.sh" || fail "pattern not used"
restore_and_check "$work/restore2.sh" "report with -DATEFORMAT="
# Fed to the shell through a pipe, every line still restores its own path: the program's
# standard input is the script itself there, and it must not take its specifications from it.
scramble "$tree"
(cd "$tree" && cat "$work/restore.sh" | sh) > "$work/restore.out" 2>&1 || fail "piped script ended with $?"
check_restored "$tree" "$expected" "script fed through a pipe"
echo "round trip ok"
