#!/bin/sh
# End-to-end checks of the walk on real files: each entry is shifted once however it is reached,
# a folder swapped for a link during the walk leads nowhere outside the tree, and dates that the
# file system or a FILETIME cannot hold are errors that leave the entry as it was.
# Usage: walk_e2e.sh <stampra>
S=$1
work=$(mktemp -d); trap 'rm -rf "$work" "${shm:-}"' EXIT
cd "$work" || exit 1
failed=0
unset STAMPRA stampra Stampra
export XDG_CONFIG_HOME="$work/config" TZ=UTC

fail() { echo "FAIL $*"; failed=1; }
mtime() { stat -c %Y "$1"; }
T0=1577836800  # 2020-01-01 00:00:00 UTC

# shifted_once <name> <file>...: each file is exactly one hour after T0
shifted_once() {
    name=$1; shift
    for f in "$@"; do
        [ "$(mtime "$f")" -eq $((T0 + 3600)) ] || fail "$name: $f at $(mtime "$f"), not shifted exactly once"
    done
}
fresh() { rm -rf t && mkdir t; }
stamp() { for f in "$@"; do mkdir -p "$(dirname "$f")"; : > "$f"; touch -m -d @$T0 "$f"; done; }

# Several specifications and links reaching the same entries: each file is shifted once.
# <name>|<setup>|<arguments, run in t>|<files>
while IFS='|' read -r name setup args files; do
    [ -n "$name" ] || continue
    fresh
    (cd t && eval "$setup")
    (cd t && eval "\"$S\" -QUIET hour=+1 $args" </dev/null >/dev/null 2>"$work/err") || fail "$name: exit code $?: $(cat "$work/err")"
    (cd t && shifted_once "$name" $files)
done <<'EOF'
cases of letters|stamp a.jpg b.JPG|'*.jpg' '*.JPG'|a.jpg b.JPG
overlapping masks|stamp a.jpg b.jpg|'*.jpg' 'a*.jpg' '*.*'|a.jpg b.jpg
sub-folder named again|stamp a.jpg photos/p.jpg|-R '*.jpg' 'photos/*.jpg'|a.jpg photos/p.jpg
sub-folder first, then its parent|stamp a.jpg photos/p.jpg|-R 'photos/*.jpg' '*.jpg'|a.jpg photos/p.jpg
link to a sibling|stamp a/f; ln -s a l|-R|a/f
one name twice|stamp a.jpg|a.jpg a.jpg|a.jpg
a name, then a mask|stamp a.jpg b.jpg|a.jpg '*.jpg'|a.jpg b.jpg
chain of links|stamp d0/f; i=1; while [ $i -le 10 ]; do ln -s d$((i - 1)) d$i; i=$((i + 1)); done|-R|d0/f
EOF

# Each line of a standard-input list is a specification too.
fresh; (cd t && stamp a.jpg && printf '%s\n' '*.jpg' '*.JPG' 'a.jpg' | "$S" -QUIET hour=+1 >/dev/null 2>&1) ||
    fail "list: exit code $?"
(cd t && shifted_once list a.jpg)

# A link to the root holds the tree itself: it is not walked, and the run ends at once.
fresh; (cd t && stamp f && ln -s / root)
(cd t && timeout 20 "$S" -R -P hour=+1 </dev/null >"$work/out" 2>&1); rc=$?
[ $rc -eq 0 ] || fail "link to the root: exit code $rc"
grep -q '/root/' "$work/out" && fail "link to the root: walked: $(grep -m1 '/root/' "$work/out")"

# The swap race: while a large walk runs, the folders it walks are swapped for links to a
# folder outside the tree that holds the same names, again and again. The swaps begin once the
# walk is past the listing of the top folder, where a link listed as a link would be followed by
# design. Nothing outside may change.
fresh; mkdir outside
(cd outside && seq -f 'f%.0f' 0 999 | xargs touch -m -d @$T0)
i=0; while [ $i -lt 100 ]; do mkdir t/d$i; (cd t/d$i && seq -f 'f%.0f' 0 999 | xargs touch); i=$((i + 1)); done
python3 - "$S" "$work/t" <<'PY' || fail "swap race: the swapper failed"
import os, subprocess, sys, time
program, top = sys.argv[1], sys.argv[2]
for year in (2001, 2002):
    walker = subprocess.Popen([program, "-R", "-QUIET", f"year={year}"], cwd=top,
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(0.02)
    while walker.poll() is None:
        for i in range(100):
            d, x = f"{top}/d{i}", f"{top}/x{i}"
            os.rename(d, x)
            os.symlink("../outside", d)
            time.sleep(0.001)
            os.unlink(d)
            os.rename(x, d)
PY
changed=$(stat -c %Y outside/* | grep -vcx $T0)
[ "$changed" -eq 0 ] || fail "swap race: $changed files outside the tree were changed"

# A date this file system cannot hold (ext4 keeps nothing before 1901): an error for the entry,
# which keeps its date, and exit code 1.
fresh; : > t/f; touch -m -d '2020-06-15 12:00' t/f; before=$(mtime t/f)
if touch -m -d '1601-06-01' t/probe 2>/dev/null && [ "$(date -u -r t/probe +%Y)" != 1601 ]; then
    (cd t && "$S" -QUIET year=1601 f </dev/null >"$work/out" 2>"$work/err"); rc=$?
    [ $rc -eq 1 ] || fail "date not kept: exit code $rc"
    grep -q '^Error with ./f - the file system cannot hold the new date' "$work/err" || fail "date not kept: $(cat "$work/err")"
    [ "$(mtime t/f)" -eq "$before" ] || fail "date not kept: f left at $(date -u -r t/f)"
    # The same change that the file system can hold is written.
    (cd t && "$S" -QUIET year=1999 f </dev/null >/dev/null 2>&1) || fail "date kept: exit code $?"
    [ "$(date -u -r t/f +%Y)" = 1999 ] || fail "date kept: f at $(date -u -r t/f)"
else
    echo "skipped: this file system holds 1601"
fi

# Dates a FILETIME cannot hold, on a file system that holds them (tmpfs): an error for the
# entry, its dates untouched, exit code 1.
shm=$(mktemp -d /dev/shm/stampra-walk-XXXXXX 2>/dev/null) || shm=
if [ -n "$shm" ] && touch -m -d '1500-01-01' "$shm/old" 2>/dev/null && [ "$(date -u -r "$shm/old" +%Y)" = 1500 ] &&
    touch -m -d '40000-01-01' "$shm/new" 2>/dev/null; then
    stamp "$shm/ok"
    for f in old new; do
        before=$(stat -c '%X %Y' "$shm/$f")
        (cd "$shm" && "$S" -QUIET hour=+1 "$f" </dev/null >"$work/out" 2>"$work/err"); rc=$?
        [ $rc -eq 1 ] || fail "out of range $f: exit code $rc"
        grep -q "^Error with ./$f - a date lies before 1601 or after 30828" "$work/err" || fail "out of range $f: $(cat "$work/err")"
        [ "$(stat -c '%X %Y' "$shm/$f")" = "$before" ] || fail "out of range $f: dates changed"
    done
    # The entry beside them still gets its change.
    (cd "$shm" && "$S" -QUIET hour=+1 '*' </dev/null >/dev/null 2>&1); [ $? -eq 1 ] || fail "out of range: run over all not 1"
    shifted_once "out of range: the entry beside them" "$shm/ok"
else
    echo "skipped: no file system here holds dates before 1601 and after 30828"
fi

# A folder that is there but cannot be read is an error that names it, exit code 1; the rest of
# the tree still gets its change. Root reads every folder, so this runs as an ordinary user.
if [ "$(id -u)" -eq 0 ] && id stampra-test >/dev/null 2>&1; then
    u=$(mktemp -d); chmod 755 "$u"; cp "$S" "$u/stampra"
    mkdir -p "$u/t/closed" "$u/t/open"; : >"$u/t/closed/f"; : >"$u/t/open/f"; touch -m -d @$T0 "$u/t/open/f"
    chown -R stampra-test "$u"; chmod 000 "$u/t/closed"
    (cd "$u/t" && runuser -u stampra-test -- env HOME="$u" "$u/stampra" -QUIET -R hour=+1 </dev/null >/dev/null 2>"$work/err"); rc=$?
    [ $rc -eq 1 ] || fail "unreadable folder: exit code $rc"
    grep -q "^Error with FindFirstFile - ./closed/ - Permission denied" "$work/err" || fail "unreadable folder: $(cat "$work/err")"
    shifted_once "unreadable folder: the folder beside it" "$u/t/open/f"
    chmod 755 "$u/t/closed"; rm -rf "$u"
else
    echo "skipped: needs root and the user stampra-test"
fi

exit $failed
