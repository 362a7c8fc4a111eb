#!/bin/sh
# The walk benchmarks: the program against the reference program on the same generated tree, in
# the same run, and peak memory at 1,000 against 100,000 files.
#   cmake --preset bench && cmake --build build/bench -j2 --target stampra walk_reference walk_driver
#   sh bench/walk/run.sh build/bench [work folder]
# Prints hyperfine's tables, the ratios of the mean wall and processor times for each job (on a
# loaded machine the processor time is the steadier figure) and the peak resident sizes.
# RUNS=n (default 15) sets the runs per command: the caches make single runs vary by 10 % or
# more here, and 5 runs gave ratios from 0.94 to 1.42 for the same binaries.
set -eu
build=$(cd "$1" && pwd)
work=${2:-${TMPDIR:-/tmp}/stampra-walk-bench}
stampra=$build/stampra
reference=$build/bench/walk_reference
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$work"
export TZ=Europe/Berlin STAMPRA=

sh "$here/make_tree.sh" "$work/big" 1000 100
sh "$here/make_tree.sh" "$work/small" 10 100

# The comparison means something only when the program does the whole job.
lines=$(cd "$work/big" && "$stampra" -R -REPORT | grep -c 'MODIFIED=' || true)
if [ "$lines" -lt 101000 ]; then
    echo "stampra -R -REPORT wrote $lines entry lines, not 101000: the program does not walk the tree yet" >&2
    exit 1
fi

# hyperfine runs one command's runs after the other's, and this machine's pace drifts by 10 % and
# more within a minute: the runs are made in ROUNDS rounds (default 5) of both commands, and each
# figure is the mean over all of a command's runs.
ratio() {  # ratio <name> <program command> <reference command> [prepare]
    name=$1
    rounds=${ROUNDS:-5}
    per=$(( (${RUNS:-15} + rounds - 1) / rounds ))
    r=0
    while [ "$r" -lt "$rounds" ]; do
        hyperfine --warmup 1 --runs "$per" ${4:+--prepare "$4"} --export-json "$work/$name.$r.json" \
            -n stampra "$2" -n reference "$3" >/dev/null
        r=$((r + 1))
    done
    python3 - "$name" "$work/$name".*.json <<'PY'
import json, sys
times = {}
for f in sys.argv[2:]:
    for x in json.load(open(f))["results"]:
        t = times.setdefault(x["command"], {"wall": [], "cpu": []})
        t["wall"] += x["times"]
        t["cpu"] += [x["user"] + x["system"]] * len(x["times"])  # hyperfine gives their means
mean = lambda v: sum(v) / len(v)
wall = {k: mean(t["wall"]) for k, t in times.items()}
cpu = {k: mean(t["cpu"]) for k, t in times.items()}
runs = len(times["stampra"]["wall"])
print(f"{sys.argv[1]}: stampra {wall['stampra']:.3f} s, reference {wall['reference']:.3f} s, ratio {wall['stampra'] / wall['reference']:.2f}; "
      f"user+system {cpu['stampra']:.3f} s against {cpu['reference']:.3f} s, ratio {cpu['stampra'] / cpu['reference']:.2f} (target <= 1.1; {runs} runs each)")
PY
}

# hour=10 changes every file once; the prepare step dates them back so every run has the work.
reset="find $work/big -type f -exec touch -m -d '2020-01-15 03:30:00' {} +"
cd "$work/big"
ratio hour10 "$stampra -R -QUIET hour=10" "$reference settime ." "$reset"
ratio report "$stampra -R -REPORT > /dev/null" "$reference report . > /dev/null"
ratio dirfix "$stampra -R -QUIET -DIRFIX" "$reference dirfix ."

peak() {  # peak <folder> <args...>: the peak resident size in KiB
    folder=$1; shift
    (cd "$folder" && /usr/bin/time -f %M "$stampra" "$@" 2>&1 >/dev/null | tail -n 1)
}
for job in "-R -QUIET hour=10" "-R -REPORT" "-R -QUIET -DIRFIX"; do
    small=$(peak "$work/small" $job)
    big=$(peak "$work/big" $job)
    echo "peak memory $job: 1,000 files $small KiB, 100,000 files $big KiB, difference $((big - small)) KiB (target < 1024)"
done
