#!/bin/sh
# Installs what is missing, builds the native and the Windows program and runs every test of
# both (the Windows tests under Wine), then the fuzz targets for a fixed number of inputs.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)

echo "== native build and tests"
cmake --preset release
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"

echo "== native tests under address and undefined-behaviour sanitizers"
cmake --preset debug
cmake --build --preset debug -j "$jobs"
ctest --preset debug -j "$jobs"

# --- diagnostics: the logger under ThreadSanitizer (many threads on one logger) ---
echo "== logger under ThreadSanitizer"
cmake --preset tsan
cmake --build --preset tsan -j "$jobs" --target CommonUtils_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" build/tsan/tests/CommonUtils_tests
# --- end of the diagnostics block ---

echo "== Windows build and tests under Wine"
export WINEPREFIX="${TMPDIR:-/tmp}/stampra-wineprefix-$(id -u)"
cmake --preset windows
cmake --build --preset windows -j "$jobs"
ctest --preset windows

if [ -d fuzz ] && ls fuzz/*.cpp >/dev/null 2>&1; then
  echo "== fuzz targets"
  cmake --preset fuzz
  cmake --build --preset fuzz -j "$jobs"
  for t in build/fuzz/fuzz/*_fuzz; do
    [ -x "$t" ] || continue
    corpus="fuzz/corpus/$(basename "$t" _fuzz)"
    mkdir -p "build/fuzz/work-$(basename "$t")"
    # The whole-program target is slower per input than the reader's.
    runs=200000
    [ "$(basename "$t")" = args_fuzz ] && runs=50000
    "$t" -runs=$runs -seed=1 "build/fuzz/work-$(basename "$t")" $( [ -d "$corpus" ] && echo "$corpus" )
  done
fi
echo "== all tests passed"
