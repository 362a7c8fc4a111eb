#!/bin/sh
# Start-up cost of the program: `stampra -QUIET` with nothing to change against `touch` of one
# file, measured in the same run, printed as a ratio. The date report runs the program once per
# restored date, so this is the figure that decides how fast a report is replayed.
# Usage: bench/startup.sh [path to stampra]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
exe=${1:-$root/build/release/stampra}
if [ ! -x "$exe" ]; then
    cmake -S "$root" --preset release >/dev/null
    cmake --build "$root/build/release" --target stampra >/dev/null
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
touch "$work/file"
cd "$work"
# No default parameters or option variable of the user's may change what is measured.
export XDG_CONFIG_HOME="$work"
unset STAMPRA 2>/dev/null || true
hyperfine -N --warmup 20 --runs "${RUNS:-300}" --export-csv times.csv \
    -n stampra "$exe -QUIET" -n touch "touch $work/file" >/dev/null 2>&1
awk -F, 'NR > 1 { mean[$1] = $2 }
    END { printf "stampra -QUIET: %.3f ms, touch: %.3f ms, ratio %.2f\n",
                 mean["stampra"] * 1000, mean["touch"] * 1000, mean["stampra"] / mean["touch"] }' times.csv
