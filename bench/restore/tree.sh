#!/bin/sh
# Restoring the report of a tree (by default 100,000 files in 1,000 folders), in one hyperfine
# run:
#   report   stampra -R -REPORT > script     the run that writes the report
#   restore  stampra -RESTORE=script         the in-process restore (the row is left out while
#                                            the program does not know the option)
#   script   sh script                       one start of the program per line
# and the ratios restore/report (target <= 3), script/restore and script/report.
#   cmake --preset release && cmake --build --preset release --target stampra
#   sh bench/restore/tree.sh build/release/stampra [folders] [files per folder] [work folder]
# RUNS=n (default 3) sets the runs of the script; the report and restore rows take a second or
# less, and a few runs of them moved their ratio by 20 % here: QUICK_RUNS=n (default 15) sets
# theirs. Both hyperfine runs are in the same run of this script, one after the other.
# Size: the script costs one start per line, so its time grows in proportion to the lines; at
# the full size a run takes minutes. A smaller tree (10 folders of 100 files: seconds) gives the
# same time per line, and the whole 101,000 (and 1,010,000) lines are printed as that time per
# line times the count. The report and restore rows are worth reading only at the full size.
# Before each restore and script run every entry is dated back, so each line has a date to
# write; after the runs a new report must equal the restored one.
set -eu
stampra=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
folders=${2:-1000}
files=${3:-100}
work=${4:-${TMPDIR:-/tmp}/stampra-restore-tree}
here=$(cd "$(dirname "$0")" && pwd)
export TZ=Europe/Berlin
unset STAMPRA || true
mkdir -p "$work"
# The program's logs stay out of the user's own.
mkdir -p -m 700 "$work/home" "$work/tmp"
export HOME="$work/home" TMPDIR="$work/tmp" XDG_CONFIG_HOME="$work/home" XDG_STATE_HOME="$work/home/state"

sh "$here/../walk/make_tree.sh" "$work/tree" "$folders" "$files"
tree=$work/tree
script=$work/restore.sh
(cd "$tree" && "$stampra" -R -REPORT > "$script" 2>"$work/report.err") || { cat "$work/report.err" >&2; exit 1; }
lines=$(grep -c -e '-RESTORING' "$script" || true)
entries=$((folders * files + folders))
[ "$lines" -eq "$entries" ] || { echo "the report has $lines lines, not $entries" >&2; exit 1; }

# Every entry dated back: the files and folders, not the top folder, which is not in the report.
reset="find $tree -mindepth 1 -exec touch -h -m -t 200001010000 {} +"
set -- -n report "cd $tree && $stampra -R -REPORT > $work/report-again.sh"
if "$stampra" -RESTORE="$work/none.sh" </dev/null 2>&1 | grep -q 'Unknown option'; then
    echo "the program does not know -RESTORE= yet: its row is left out"
    restore=
else
    restore="cd $tree && $stampra -RESTORE=$script"
    set -- "$@" -n restore "$restore"
fi
# One prepare step for every command (hyperfine wants one or one each): dating back does not
# change what the report run does.
hyperfine --warmup 0 --runs "${QUICK_RUNS:-15}" --prepare "$reset" --export-json "$work/quick.json" "$@"
hyperfine --warmup 0 --runs "${RUNS:-3}" --prepare "$reset" --export-json "$work/times.json" \
    -n script "cd $tree && sh $script"

# The last run was the script's: the entries have their recorded dates again.
(cd "$tree" && "$stampra" -R -REPORT > "$work/report-after.sh" 2>/dev/null)
cmp -s "$script" "$work/report-after.sh" || { echo "the script did not restore every date" >&2; exit 1; }
if [ -n "$restore" ]; then
    sh -c "$reset"
    sh -c "$restore"
    (cd "$tree" && "$stampra" -R -REPORT > "$work/report-after.sh" 2>/dev/null)
    cmp -s "$script" "$work/report-after.sh" || { echo "-RESTORE= did not restore every date" >&2; exit 1; }
fi

python3 - "$work/quick.json" "$work/times.json" "$lines" <<'PY'
import json, sys
r = {x["command"]: x["mean"] for f in sys.argv[1:3] for x in json.load(open(f))["results"]}
n = int(sys.argv[3])
report, script = r["report"], r["script"]
print(f"{n} lines: report {report:.3f} s, script {script:.3f} s ({script / n * 1000:.3f} ms a line), "
      f"script/report {script / report:.1f}")
if "restore" in r:
    restore = r["restore"]
    print(f"restore {restore:.3f} s: restore/report {restore / report:.2f} (target <= 3), "
          f"script/restore {script / restore:.1f}")
print(f"the script at 101,000 lines: about {script / n * 101000:.0f} s; at 1,010,000 lines: about "
      f"{script / n * 1010000 / 60:.0f} min")
PY
