#!/bin/sh
# The Windows program under Wine, with its console channel read through a terminal.
# Usage: wine-console.sh <stampra.exe> <probe.exe> <emulator...>
exe=$1; probe=$2; shift 2
failed=0
out=$(mktemp); trap 'rm -f "$out" "$out.raw" "$out.err"' EXIT

# Runs the program on a terminal; leaves its console text, without control sequences, in out.
console() {
    cmd=""
    for a in "$@" "$exe"; do cmd="$cmd '$a'"; done
    shift $#
    script -qec "$cmd $ARGS" /dev/null </dev/null >"$out.raw" 2>&1
    rc=$?
    sed -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' -e 's/\r//g' "$out.raw" >"$out"
}
has() {
    grep -qxF -- "$1" "$out" || { echo "FAIL $2: no line '$1' in:"; cat "$out"; failed=1; }
}

ARGS="-?" console "$@"
[ "$rc" -eq 0 ] || { echo "FAIL usage: exit code $rc"; failed=1; }
has "Synopsis:" usage
has "  -w        Display welcome/help screen" usage

ARGS="" console "$@"
[ "$rc" -eq 0 ] || { echo "FAIL no changes: exit code $rc"; failed=1; }
grep -q "^Stampra v6.5 x64  " "$out" || { echo "FAIL no changes: no banner"; cat "$out"; failed=1; }
has 'Folder .\*.*' "no changes"; has "** No changes specified - use stampra /? for help" "no changes"; has "Done" "no changes"

ARGS="-r \"-IGNORE=a b,c\" -QUIET" console "$@"
has "Processing subfolders" option; has "Ignoring files:a b,c" option; has "Quiet mode" option

# Standard output and standard error redirected: the results in the file, none of the console
# messages (the console channel writes only to a console, so the error file stays empty).
"$@" "$exe" -REPORT -W </dev/null >"$out.raw" 2>"$out.err"
printf '@echo off\r\nrem Generating Stampra Report\r\n' >"$out"
head -c 42 "$out.raw" | cmp -s - "$out" || { echo "FAIL report: standard output is"; od -c "$out.raw" | head; failed=1; }
grep -q "Stampra v\|Generating .BAT\|Type stampra" "$out.raw" && { echo "FAIL report: console text on standard output"; failed=1; }
[ -s "$out.err" ] && { echo "FAIL report: standard error holds"; cat "$out.err"; failed=1; }
"$@" "$exe" --version </dev/null >"$out.raw" 2>/dev/null
grep -q "^Stampra v6.5 x64  .*$(printf '\r')\$" "$out.raw" || { echo "FAIL version:"; od -c "$out.raw" | head -3; failed=1; }

# A start that fails in the diagnostic units (an invalid level name, a program file whose name
# is no product's) ends with the unhandled-error report and its error number.
cp "$exe" "$out.other.exe"
for start in "$exe -loglevel=verbose" "$out.other.exe -QUIET"; do
    # shellcheck disable=SC2086
    "$@" $start </dev/null >"$out.raw" 2>/dev/null
    rc=$?
    tr -d '\r' <"$out.raw" >"$out"
    [ "$rc" -eq 217 ] || { echo "FAIL start-up failure ($start): exit code $rc, expected 217"; failed=1; }
    has "*** An error occurred ***" "start-up failure ($start)"
    has "Error number 217" "start-up failure ($start)"
done
rm -f "$out.other.exe"

# Results written before a key is awaited reach their file at once: Ctrl+C at a prompt must
# not lose them. The probe writes each key's codes to standard output.
keys="$out.keys"; rm -f "$keys" "$keys.early"
cmd=""
for a in "$@" "$probe"; do cmd="$cmd '$a'"; done
( sleep 2; printf 'y'
  i=0; while [ $i -lt 40 ] && ! grep -q "121 0" "$keys" 2>/dev/null; do sleep 0.5; i=$((i+1)); done
  grep -q "121 0" "$keys" 2>/dev/null && : >"$keys.early"
  printf 'na'; sleep 2 ) | script -qec "$cmd keys >'$keys'" /dev/null >/dev/null 2>&1
[ -e "$keys.early" ] || { echo "FAIL keys: results held while a key was awaited"; od -c "$keys" | head -3; failed=1; }
rm -f "$keys" "$keys.early"
exit $failed
