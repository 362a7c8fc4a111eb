#!/bin/sh
# The built program on a disk that fills while it writes its default log: the line that the
# disk cut short is never glued to the next one, and the fallback line names the write that
# failed. Needs a 64 KiB tmpfs, so root; skipped with a message where it cannot be mounted.
# Usage: tornlines_e2e.sh <stampra>
set -u
prog=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
mkdir -m 700 "$work/disk" "$work/tmp" "$work/run"
trap 'umount "$work/disk" 2>/dev/null; rm -rf "$work"' EXIT
if ! mount -t tmpfs -o size=64k,mode=700 tmpfs "$work/disk" 2>/dev/null; then
    echo "SKIP: cannot mount a tmpfs here (it needs root)"
    exit 0
fi
log="$work/disk/Vantorelle/Stampra/logs/vantorelle.log"
critical="$work/tmp/vantorelle_logger_critical_stampra.log"
failed=0
fail() { echo "FAIL: $*"; failed=1; }
start() {
    (cd "$work/run" && env -i PATH=/usr/bin:/bin HOME="$work/run" TMPDIR="$work/tmp" XDG_STATE_HOME="$work/disk" \
        "$prog" -QUIET </dev/null >/dev/null 2>&1) || fail "a start ended with $?"
}

start
# Fill the disk: from now on only the rest of the log's last page takes bytes, and a line
# that does not fit there is cut short. Where the lines happen to end exactly at the end of the
# page nothing is cut: then a line of another length moves the end, and the disk fills again.
attempt=0
while :; do
    dd if=/dev/zero of="$work/disk/fill" bs=1k 2>/dev/null
    i=0
    while [ $i -lt 20 ]; do start; i=$((i + 1)); done
    [ "$(tail -c 1 "$log" | od -An -c | tr -d ' ')" = '\n' ] || break
    attempt=$((attempt + 1))
    if [ $attempt -ge 3 ]; then fail "no line was cut short; the test shows nothing"; break; fi
    rm "$work/disk/fill"
    printf 'padding %*s\r\n' $((attempt * 37)) x >>"$log"
done
grep -q 'critical error: <Cannot write to file ".*vantorelle.log". No space left on device> while logging message: <' \
    "$critical" || { fail "the fallback line does not name the failed write:"; grep -m1 "critical error" "$critical"; }
rm "$work/disk/fill"
start

# The line cut short stays alone: no line holds the start of a second message.
glued=$(tr -d '\r' <"$log" | grep -E '.(None|Error|Warn|Info|Debug|FullDebug) \[[0-9]')
[ -z "$glued" ] || fail "a message glued to the end of the line cut short: $glued"
[ "$(tail -c 2 "$log" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "the log does not end with a line end"
[ "$failed" -eq 0 ] && echo "torn lines as expected"
exit $failed
