#!/bin/sh
# Start-up cost against `touch` of one file, measured in the same hyperfine run and printed as
# ratios (target: at most 1.2). Three starts that users wait for:
#   quiet      stampra -QUIET hour=10 file    one file changed, nothing on standard output
#   version    stampra --version
#   restoring  one line of a -REPORT script, as the report writes it (STAMPRA=-QUIET,
#              standard input from /dev/null): a restore script starts the program once per date
# Before every run the file is dated back, so that touch and both changing starts have a date
# to write each time. Mean wall time and user+system time are both printed: on a loaded machine
# the processor time is the steadier figure.
# Usage: sh bench/startup.sh [stampra] [an older stampra to compare in the same run]
#   RUNS=n (default 300) sets the runs per command, ROUNDS=n (default 10) the rounds they are made in.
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
file=$work/run/file
touch "$file"
cd "$work/run"
# The logs go to a private home and temporary folder; nothing of the user's changes the run.
export HOME="$work/home" TMPDIR="$work/tmp" XDG_CONFIG_HOME="$work/home" XDG_STATE_HOME="$work/home/state"
unset STAMPRA LOCALAPPDATA APPDATA 2>/dev/null || true

# The restoring line exactly as the report writes it, without its redirection and rc part
# (hyperfine gives every command /dev/null as standard input).
restoring() {  # restoring <program>
    touch -t 202001011000 "$file"
    "$1" -REPORT file 2>/dev/null | grep -e '-RESTORING' | head -n 1 | sed -e 's| </dev/null.*||'
}
line=$(restoring "$exe")
[ -n "$line" ] || { echo "$exe -REPORT wrote no -RESTORING line" >&2; exit 1; }
# The report's date is 10:00; the prepare step dates the file 03:00, so every run writes.
reset="touch -t 202001010300 $file"

set -- -n touch "touch $file" \
    -n quiet "$exe -QUIET hour=10 file" \
    -n version "$exe --version" \
    -n restoring "$line"
if [ -n "$before" ]; then
    set -- "$@" -n before-quiet "$before -QUIET hour=10 file" -n before-version "$before --version" \
        -n before-restoring "$(restoring "$before")"
fi
# The variable is what the report's header sets; -QUIET is harmless to the other commands.
# hyperfine runs one command's runs after the other's, and this machine's pace drifts by 10 %
# and more within a minute: the runs are made in ROUNDS rounds (default 10) of all commands, and
# each command's figure is the mean over all its runs.
rounds=${ROUNDS:-10}
per=$(( (${RUNS:-300} + rounds - 1) / rounds ))
: > "$work/times.csv"
r=0
while [ "$r" -lt "$rounds" ]; do
    STAMPRA=-QUIET hyperfine -N --warmup 5 --runs "$per" --prepare "$reset" \
        --export-csv "$work/round.csv" "$@" >/dev/null 2>&1
    if [ "$r" -eq 0 ]; then cat "$work/round.csv"; else tail -n +2 "$work/round.csv"; fi >> "$work/times.csv"
    r=$((r + 1))
done
[ "$(ls -l --time-style=+%H:%M "$file" | awk '{print $6}')" = "10:00" ] ||
    { echo "the restoring line did not restore the file's date" >&2; exit 1; }
# Means feel the machine's stalls (a run in a hundred takes several times as long); the median
# of each round's runs, averaged over the rounds, does not.
awk -F, 'NR > 1 { wall[$1] += $2; med[$1] += $5; cpu[$1] += $6 + $7; runs[$1]++ }
    END {
        for (k in wall) { wall[k] /= runs[k]; med[k] /= runs[k]; cpu[k] /= runs[k] }
        printf "touch: %.3f ms wall (median %.3f ms), %.3f ms user+system\n", wall["touch"] * 1000, med["touch"] * 1000,
               cpu["touch"] * 1000
        n = split("quiet version restoring before-quiet before-version before-restoring", names, " ")
        for (i = 1; i <= n; ++i) {
            k = names[i]
            if (!(k in wall)) continue
            printf "%-17s %.3f ms wall, ratio %.2f; median %.3f ms, ratio %.2f; %.3f ms user+system, ratio %.2f (target <= 1.2)\n",
                   k ":", wall[k] * 1000, wall[k] / wall["touch"], med[k] * 1000, med[k] / med["touch"], cpu[k] * 1000,
                   cpu[k] / cpu["touch"]
        }
    }' "$work/times.csv"
# The logs grow with every start until they are archived: show what the starts wrote.
starts=$(awk -F, 'NR > 1 { n[$1] = 1 } END { print length(n) }' "$work/times.csv")
printf 'log bytes after all runs (%s commands x %s runs + warm-ups, archives included): start-up log %s, others %s\n' \
    "$starts" "${RUNS:-300}" "$(find "$work/tmp" -maxdepth 1 -name 'Vantorelle*.log' -exec cat {} + | wc -c)" \
    "$(find "$work/home" "$work/tmp" -type f ! -name 'Vantorelle*.log' -exec cat {} + | wc -c)"
