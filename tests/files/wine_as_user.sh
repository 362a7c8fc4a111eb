#!/bin/sh
# The Windows file-system tests and the whole runs with faults under Wine as an ordinary user,
# where Wine refuses even the attribute-only open of a read-only file: its times must still be
# set and its bit kept.
# Usage: wine_as_user.sh <files_tests.exe> <emulator>
exec sh "$(dirname "$0")/../support/as_user.sh" "$1" 'Win32FileSystem.*:RunFaults.*' "$2"
