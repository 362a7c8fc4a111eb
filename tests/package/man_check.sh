#!/bin/sh
# The man page renders without a warning from groff, and whatis can read its NAME line.
set -eu
page=$1
out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
[ -z "$out" ] || { echo "$out" >&2; echo "FAIL: man --warnings" >&2; exit 1; }
lexgrog "$page" | grep -q 'stampra - ' || { echo "FAIL: lexgrog finds no NAME line" >&2; exit 1; }
# Every placeholder was filled in when the page was configured.
if grep -n '@[A-Z_]*@' "$page"; then echo "FAIL: placeholder left" >&2; exit 1; fi
