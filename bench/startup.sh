#!/bin/sh
# Start-up cost: `stampra -QUIET` with nothing to change against
# `touch` of one file, measured in the same run, printed as a ratio (target: at most 3). Every
# start writes the start-up log and the default log's first lines, and the date report runs
# the program once per restored date.
# Usage: bench/startup.sh [stampra] [an older stampra to compare in the same run]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
exe=${1:-$root/build/release/stampra}
before=${2:-}
if [ ! -x "$exe" ]; then
    cmake -S "$root" --preset release >/dev/null
    cmake --build "$root/build/release" --target stampra >/dev/null
fi
abs() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
exe=$(abs "$exe")
[ -n "$before" ] && before=$(abs "$before")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/home" "$work/tmp" "$work/run"
touch "$work/run/file"
cd "$work/run"
# The logs go to a private home and temporary folder; nothing of the user's changes the run.
export HOME="$work/home" TMPDIR="$work/tmp" XDG_CONFIG_HOME="$work/home" XDG_STATE_HOME="$work/home/state"
unset STAMPRA LOCALAPPDATA APPDATA 2>/dev/null || true
set -- -n stampra "$exe -QUIET" -n touch "touch $work/run/file"
[ -n "$before" ] && set -- "$@" -n before "$before -QUIET"
hyperfine -N --warmup 20 --runs "${RUNS:-300}" --export-csv "$work/times.csv" "$@" >/dev/null 2>&1
awk -F, 'NR > 1 { mean[$1] = $2 }
    END {
        printf "stampra -QUIET: %.3f ms, touch: %.3f ms, ratio %.2f\n",
               mean["stampra"] * 1000, mean["touch"] * 1000, mean["stampra"] / mean["touch"]
        if ("before" in mean)
            printf "before: %.3f ms, ratio %.2f\n", mean["before"] * 1000, mean["before"] / mean["touch"]
    }' "$work/times.csv"
# The logs grow with every start until they are archived: show what the starts wrote.
printf 'start-up log after all runs: %s bytes\n' "$(wc -c <"$work/tmp/Vantorelle.log")"
