#!/bin/sh
# The restore benchmark: lines of a report of a folder of 100,000 files, run by sh, against the
# same number of `touch` commands on the same files, in the same run; and the same lines in a
# folder of 10 files, to show that a line costs the same whatever the size of its folder.
#   cmake --preset release && cmake --build --preset release --target stampra
#   sh bench/restore/run.sh build/release/stampra [work folder]
# Prints hyperfine's tables, the time per line and the ratios of the means.
# The whole report of a tree, by sh and in one process: bench/restore/tree.sh.
set -eu
stampra=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=${2:-${TMPDIR:-/tmp}/stampra-restore-bench}
lines=200
export TZ=Europe/Berlin
unset STAMPRA || true
rm -rf "$work"
mkdir -p "$work/big" "$work/small"
(cd "$work/big" && seq -f 'file%06g.txt' 1 100000 | xargs touch)
(cd "$work/small" && seq -f 'file%06g.txt' 1 10 | xargs touch)

# The report of the big folder; a sample of its lines, spread over the folder.
(cd "$work/big" && "$stampra" -REPORT '*' > "$work/report.sh")
total=$(grep -c 'MODIFIED=' "$work/report.sh")
[ "$total" -eq 100000 ] || { echo "the report has $total lines, not 100000" >&2; exit 1; }
grep 'MODIFIED=' "$work/report.sh" | awk -v n="$lines" -v t="$total" 'NR % int(t / n) == 0' | head -n "$lines" > "$work/lines"
{ echo 'rc=0'; cat "$work/lines"; echo 'exit $rc'; } > "$work/restore.sh"
# The reference: one touch per line, on the same files with a date of the same kind.
sed -e "s|.*'\./\(file[0-9]*\.txt\)'.*|touch -m -d '2020-01-15 03:30:00.250' '\1'|" "$work/lines" > "$work/touch.sh"
# The same lines in the small folder: each names one of its 10 files.
sed -e "s|'\./file[0-9]*\([0-9]\)\.txt'|'./file00000\1.txt'|; s|file000000\.txt|file000010.txt|" "$work/lines" |
    { echo 'rc=0'; cat; echo 'exit $rc'; } > "$work/restore-small.sh"

hyperfine --warmup 1 --runs 5 --export-json "$work/restore.json" \
    -n restore-big "cd $work/big && sh $work/restore.sh" \
    -n touch-big "cd $work/big && sh $work/touch.sh" \
    -n restore-small "cd $work/small && sh $work/restore-small.sh"
python3 - "$work/restore.json" "$lines" <<'PY'
import json, sys
r = {x["command"]: x["mean"] for x in json.load(open(sys.argv[1]))["results"]}
n = int(sys.argv[2])
big, touch, small = r["restore-big"], r["touch-big"], r["restore-small"]
print(f"per line in a folder of 100,000 files: {big / n * 1000:.2f} ms; one touch: {touch / n * 1000:.2f} ms; "
      f"ratio {big / touch:.2f}")
print(f"per line in a folder of 10 files: {small / n * 1000:.2f} ms; big / small {big / small:.2f}")
print(f"the whole report of 100,000 lines: about {big / n * 100000:.0f} s")
PY
