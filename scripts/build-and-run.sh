#!/bin/sh
# Builds the native program alone (installing only the compiler, CMake and Ninja when they
# are missing; no tests) and runs it with the given arguments.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
sh "$root/scripts/install-packages.sh" "$root/scripts/run-packages.txt" >&2
cmake -S "$root" --preset run >/dev/null
cmake --build "$root/build/run" --target stampra >/dev/null
exec "$root/build/run/stampra" "$@"
