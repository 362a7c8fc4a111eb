#!/bin/sh
# Checks the unhandled-error report of the probe program: its lines and its exit code.
# Usage: errtrap-check.sh <probe> [emulator...]
probe=$1; shift
# Under the address sanitizer the probe's own handlers must get the fatal signals.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}allow_user_segv_handler=1"
export ASAN_OPTIONS
out=$(mktemp); trap 'rm -f "$out"' EXIT
failed=0

expect() {  # mode, expected exit code, expected program line, stack overflow line yes/no, extra args
    mode=$1 code=$2 program=$3 overflow=$4; shift 4
    "$@" "$probe" "$mode" "a b" >"$out" 2>/dev/null </dev/null
    rc=$?
    tr -d '\r' <"$out" >"$out.lf"; mv "$out.lf" "$out"
    if [ "$rc" -ne "$code" ]; then echo "FAIL $mode: exit code $rc, expected $code"; failed=1; fi
    [ "$code" -eq 0 ] && { [ -s "$out" ] && { echo "FAIL $mode: a normal end printed:"; cat "$out"; failed=1; }; return; }
    want="*** An error occurred ***"
    [ "$overflow" = yes ] && want="$want
Stack overflow error"
    want="$want

Please email the following information and a description of what you
were doing to support@vantorelle.com

$program
Command line: PROBE $mode a b
Error number $code"
    got=$(sed -e '7s/^Command line: [^ ]*/Command line: PROBE/' -e '8s/^Command line: [^ ]*/Command line: PROBE/' "$out")
    if [ "$got" != "$want" ]; then
        echo "FAIL $mode: report differs. Expected:"; echo "$want"; echo "Got:"; cat "$out"; failed=1
    fi
}

expect normal 0 "" no "$@"
expect throw 217 "Program: Stampra  Version: 6.5" no "$@"
expect stampra-error 217 "Program: Stampra  Version: 6.5" no "$@"
expect rethrow 217 "Program: Stampra  Version: 6.5" no "$@"
expect early 217 "Program:   Version: " no "$@"
expect segv 216 "Program: Stampra  Version: 6.5" no "$@"
expect overflow 202 "Program: Stampra  Version: 6.5" yes "$@"
exit $failed
