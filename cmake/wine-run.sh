#!/bin/sh
# Runs a cross-built program under Wine with a private, quiet prefix.
: "${WINEPREFIX:=${TMPDIR:-/tmp}/stampra-wineprefix}"
export WINEPREFIX
export WINEDEBUG=-all
exec wine "$@"
