#!/bin/sh
# Runs a test program as an ordinary user, natively or under Wine, from a folder that user owns:
# what root may do (write a read-only file, open it for writing) an ordinary user may not.
# Usage: as_user.sh <test program> <gtest filter> [emulator]
exe=$1; filter=$2; emulator=$3
user=stampra-test
if [ "$(id -u)" -ne 0 ] || ! id "$user" >/dev/null 2>&1; then
    echo "left out: needs root and the user $user (scripts/install-deps.sh makes it)"
    exit 0
fi
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
name=$(basename "$exe")
cp "$exe" "$work/$name"
if [ -n "$emulator" ]; then cp "$emulator" "$work/run.sh"; fi
chown -R "$user" "$work"
cd "$work" || exit 1
if [ -n "$emulator" ]; then
    runuser -u "$user" -- env HOME="$work" WINEPREFIX="$work/prefix" TMPDIR="$work" sh ./run.sh "./$name" \
        --gtest_filter="$filter"
else
    runuser -u "$user" -- env HOME="$work" TMPDIR="$work" "./$name" --gtest_filter="$filter"
fi
