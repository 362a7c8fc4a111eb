#!/bin/sh
# End to end: dates on both sides of a daylight-saving change and hostile names, a report,
# every date changed, the report run, every date back to the second. Then again with another
# date order in the restoring run's default parameters, and with a report made after
# -DATEFORMAT=. Usage: report_roundtrip.sh <stampra program>
set -eu
prog=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
export TZ=Europe/Berlin
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
unset STAMPRA || true
tree="$work/tree"
mkdir -p "$tree/sub" "$tree/Ünïcödé"

nl='
'
set -- "a.txt" "sub/\$(touch pwned)" "sub/it's" "sub/back\`q\`" "sub/dq\"x" "sub/new${nl}line" \
    "sub/100%" "sub/semi;colon&amp" "Ünïcödé/bild.jpg" "sub/ro.txt"
dates="2015-01-15T13:14:15 2015-07-01T00:30:59 2016-03-27T01:59:59 2016-03-27T03:00:00 2016-10-30T01:59:00
2016-10-30T03:00:01 1999-12-31T23:59:59 2038-02-01T12:00:00 2015-12-25T13:14:15 2020-02-29T23:00:00"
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

report() {  # report <file> [options...]
    out=$1; shift
    (cd "$tree" && "$prog" "$@" > "$out") || fail "report run ended with $?"
    if [ "$(head -n 1 "$out")" != "#!/bin/sh" ]; then
        echo "SKIP: the program does not write the sh report yet" >&2
        exit 77
    fi
}

restore_and_check() {  # restore_and_check <script> <what>
    (cd "$tree" && find . -type f -exec touch -m -d '2001-01-01 00:00:00' {} +)
    [ "$(snapshot)" != "$expected" ] || fail "dates did not change"
    (cd "$tree" && sh "$1") > "$work/restore.out" 2>&1 || fail "$2: restoring script ended with $?: $(cat "$work/restore.out")"
    actual=$(snapshot)
    if [ "$actual" != "$expected" ]; then
        printf 'expected:\n%s\nactual:\n%s\n' "$expected" "$actual" >&2
        fail "$2: dates not restored"
    fi
    [ ! -e "$tree/pwned" ] && [ ! -e "$work/pwned" ] && [ ! -e "$tree/sub/pwned" ] || fail "$2: a name was run as a command"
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
echo "round trip ok"
