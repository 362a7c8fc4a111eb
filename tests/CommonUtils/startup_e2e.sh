#!/bin/sh
# Runs the built program and checks what it leaves in the start-up log and the default log.
set -eu
prog=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/tmp" "$work/home" "$work/empty"
startup="$work/tmp/Vantorelle.log"
deflog="$work/home/.local/state/Vantorelle/Stampra/logs/vantorelle.log"
fail() { echo "FAIL: $*"; for f in "$startup" "$deflog" "$work/out"; do [ -f "$f" ] && { echo "== $f"; cat "$f"; }; done; exit 1; }
run() {
  (cd "$work/empty" && env -i PATH=/usr/bin:/bin HOME="$work/home" TMPDIR="$work/tmp" "$prog" "$@" >"$work/out" 2>"$work/err" </dev/null)
}
crlf() { printf '%s\r\n' "$@"; }

# An ordinary run: two lines per unit at start and at exit, in reverse at exit.
run -QUIET || fail "ordinary run ended with $?"
crlf "Simple logging initialized." \
  "DataFileLocator - init" "DataFileLocator - init - done" "VLApplication - init" "VLApplication - init - done" \
  "logging_c - init" "logging_c - init - done" \
  "UnitInitOrder_CommonUtils - init" "UnitInitOrder_CommonUtils - init - done" "logging - init" "logging - init - done" \
  "StdRegistry - init" "StdRegistry - init - done" "StdRegistry - finit" "StdRegistry - finit - done" \
  "logging - finit" "logging - finit - done" \
  "UnitInitOrder_CommonUtils - finit" "UnitInitOrder_CommonUtils - finit - done" "logging_c - finit" "logging_c - finit - done" \
  "VLApplication - finit" "VLApplication - finit - done" "DataFileLocator - finit" "DataFileLocator - finit - done" \
  "Simple logging finalized." >"$work/expected"
cmp -s "$startup" "$work/expected" || fail "start-up log of an ordinary run"
grep -q ") GetWindowsVersion = wv" "$deflog" && fail "the environment report at the default level"
grep -q ") Current loglevel is: Info" "$deflog" || fail "no level line"
[ "$(stat -c %a "$startup")" = 600 ] || fail "start-up log is not private"
[ "$(stat -c %a "$work/home/.local/state/Vantorelle/Stampra/logs")" = 700 ] || fail "log folder is not private"

# Showing the version or the usage text writes no log at all.
for info in --version --help; do
  rm -f "$startup" "$deflog"
  run "$info" || fail "$info ended with $?"
  [ -s "$work/out" ] || [ -s "$work/err" ] || fail "$info showed nothing"
  [ ! -e "$startup" ] && [ ! -e "$deflog" ] || fail "$info wrote a log"
done

# -loglevel=FullDebug: the level change, then the later units' lines as Debug lines.
rm -f "$startup" "$deflog"
run -loglevel=FullDebug -QUIET || fail "FullDebug run ended with $?"
grep -q ") Changed log level from Info to FullDebug" "$deflog" || fail "no level change"
grep -q ") Current loglevel is: FullDebug" "$deflog" || fail "no FullDebug level line"
grep -q "^Debug \[.*) GetWindowsVersion = wv" "$deflog" || fail "no environment report"
grep -q "^Debug \[.*) StdRegistry - init" "$deflog" || fail "start-up lines not forwarded"
cmp -s "$startup" "$work/expected" || fail "start-up log of a FullDebug run"

# -loglevel=verbose: the program does not start.
rm -f "$startup"
if run -loglevel=verbose; then fail "started with an invalid level"; fi
grep -qF 'Error during initialization of some unit LogLevel name "llverbose" is not valid.' "$startup" ||
  fail "no initialisation error in the start-up log"
grep -q "StdRegistry - init" "$startup" && fail "units after the failing one were started"
grep -q "An error occurred" "$work/out" || fail "no unhandled-error report on standard output"

# A link planted where the start-up log goes is never followed.
rm -f "$startup"
printf 'keep' >"$work/target"
ln -s "$work/target" "$startup"
run -QUIET || fail "run with a planted link ended with $?"
[ "$(cat "$work/target")" = keep ] || fail "the link's target was written"
echo "start-up logs as expected"
