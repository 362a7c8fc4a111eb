#!/bin/sh
# Builds the native program (installing what is missing) and runs it with the given arguments.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" >&2
cmake -S "$root" --preset release >/dev/null
cmake --build "$root/build/release" --target stampra >/dev/null
exec "$root/build/release/stampra" "$@"
