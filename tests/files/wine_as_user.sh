#!/bin/sh
# The Windows file-system tests under Wine as an ordinary user, where Wine refuses even the
# attribute-only open of a read-only file: its times must still be set and its bit kept.
# Usage: wine_as_user.sh <files_tests.exe> <emulator>
exe=$1; emulator=$2
user=stampra-test
if [ "$(id -u)" -ne 0 ] || ! id "$user" >/dev/null 2>&1; then
    echo "left out: needs root and the user $user (scripts/install-deps.sh makes it)"
    exit 0
fi
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
cp "$exe" "$work/files_tests.exe"
cp "$emulator" "$work/run.sh"
chown -R "$user" "$work"
cd "$work" || exit 1
runuser -u "$user" -- env HOME="$work" WINEPREFIX="$work/prefix" sh ./run.sh ./files_tests.exe \
    --gtest_filter='Win32FileSystem.*'
