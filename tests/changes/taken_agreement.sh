#!/bin/sh
# The date taken against a reference reader, on real files: exiftool writes a date taken into
# files of every format it can write (photos: DateTimeOriginal, SubSecTimeOriginal and at
# times OffsetTimeOriginal; videos: the movie header's CreateDate) and reads it back; then
# `stampra -R MODIFIED= taken '*.*'` must give each file that date as its modified date: local
# time in the zone set here, or UTC where the photo names its offset and for every video.
# The start files are the fixtures built in test code; the dates differ from the ones they hold.
# Usage: taken_agreement.sh <changes_tests> [<stampra>]
#   Without <stampra>: makes and checks the files, prints what each must get, and ends there.
set -u
absolute() { case $1 in /*|'') echo "$1" ;; *) echo "$(pwd)/$1" ;; esac; }
tests=$(absolute "$1")
S=$(absolute "${2:-}")
command -v exiftool >/dev/null 2>&1 ||
    { echo "exiftool not found: install libimage-exiftool-perl (scripts/install-deps.sh does)"; exit 1; }
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
unset STAMPRA stampra Stampra
export XDG_CONFIG_HOME="$work/config" TZ=Europe/Berlin
failed=0
fail() { echo "FAIL $*"; failed=1; }
T0=1577836800  # 2020-01-01 00:00:00 UTC, every file's modified date before the run

mkdir "$work/start" "$work/lib"
STAMPRA_WRITE_MEDIA_FIXTURES="$work/start" "$tests" --gtest_filter=MediaFixtures.WriteWhenAsked >"$work/log" 2>&1 ||
    { cat "$work/log"; exit 1; }
# exiftool refuses to write a CR2 that has no raw image directory, as the fixture has none.
rm -f "$work/start"/*.expect "$work/start"/*.taken "$work/start"/*.cr2

# <folder>|<date>|<sub-seconds>|<offset>: every photo once per line; empty values are removed
# from the files. Winter and summer time, the night of a change back, an offset with minutes.
while IFS='|' read -r dir date sub offset; do
    mkdir "$work/lib/$dir"
    for f in "$work/start"/*; do
        case $f in *.mp4|*.mov|*.m4v|*.3gp) ;; *) cp "$f" "$work/lib/$dir/" ;; esac
    done
    exiftool -q -q -overwrite_original "-DateTimeOriginal=$date" "-SubSecTimeOriginal=$sub" \
        "-OffsetTimeOriginal=$offset" "$work/lib/$dir"/* || fail "exiftool could not write $date to the photos of $dir"
done <<'EOF'
winter|2016:01:15 08:09:10|5|
summer|2019:07:04 23:59:58|0725|
change-back|2021:10:31 01:15:00||
offset|2010:03:28 01:59:59|99|+05:45
EOF
while IFS='|' read -r dir date; do
    mkdir "$work/lib/$dir"
    for ext in mp4 mov m4v 3gp; do cp "$work/start"/*."$ext" "$work/lib/$dir/"; done
    exiftool -q -q -overwrite_original "-QuickTime:CreateDate=$date" "$work/lib/$dir"/* ||
        fail "exiftool could not write $date to the videos of $dir"
done <<'EOF'
video-summer|2018:08:09 10:11:12
video-winter|2003:02:01 00:00:01
EOF
# Passed over without a word: no image at all, and a video whose header holds no date.
printf 'notes\n' >"$work/lib/notes.txt"
cp "$work/start/3gp-zero-time.3gp" "$work/lib/zero-time.3gp"

# What exiftool reads back, as "<path>|<date>|<sub-seconds>|<offset>" and "<path>|<date>".
# (Files are named one by one above: given a folder, exiftool passes over names like .jfif.
# Its -m would pass over the Exif data of a WebP file whose EXIF chunk starts with "Exif".)
cd "$work/lib" || exit 1
exiftool -q -q -r -f -ext '*' --ext mp4 --ext mov --ext m4v --ext 3gp --ext txt \
    -p '$Directory/$FileName|$DateTimeOriginal|$SubSecTimeOriginal|$OffsetTimeOriginal' . >"$work/photos"
exiftool -q -q -r -f -ext mp4 -ext mov -ext m4v -ext 3gp -p '$Directory/$FileName|$QuickTime:CreateDate' . |
    grep -v '^./zero-time' >"$work/videos"

# expected <path>|<epoch with milliseconds>: one line per file that must get a date.
: >"$work/expected"
while IFS='|' read -r path date sub offset; do
    [ "$sub" = "-" ] && sub=""
    [ "$offset" = "-" ] && offset=""
    # The sub-seconds' first three digits, filled up on the right with zeros.
    ms=$(printf '%s000' "$sub" | cut -c1-3)
    case $ms in *[!0-9]*) ms=000 ;; esac
    day=$(echo "$date" | sed 's/^\([0-9]*\):\([0-9]*\):\([0-9]*\) /\1-\2-\3 /')
    epoch=$(date -d "$day.$ms${offset:+ $offset}" +%s.%3N) || { fail "$path: cannot convert '$date'"; continue; }
    echo "$path|$epoch" >>"$work/expected"
done <"$work/photos"
while IFS='|' read -r path date; do
    day=$(echo "$date" | sed 's/^\([0-9]*\):\([0-9]*\):\([0-9]*\) /\1-\2-\3 /')
    epoch=$(date -u -d "$day" +%s.000) || { fail "$path: cannot convert '$date'"; continue; }
    echo "$path|$epoch" >>"$work/expected"
done <"$work/videos"

# The preparation itself: exiftool read back a date for each photo and video it wrote.
photos=$(find . -type f ! -name '*.mp4' ! -name '*.mov' ! -name '*.m4v' ! -name '*.3gp' ! -name '*.txt' | wc -l)
videos=$(find ./video-* -type f | wc -l)
[ "$photos" -gt 0 ] && [ "$(wc -l <"$work/photos")" -eq "$photos" ] ||
    fail "exiftool read $(wc -l <"$work/photos") of $photos photos"
[ "$(wc -l <"$work/videos")" -eq "$videos" ] || fail "exiftool read $(wc -l <"$work/videos") of $videos videos"
missing=$(cat "$work/photos" "$work/videos" | awk -F'|' '$2 == "-" { print $1 }')
[ -z "$missing" ] || fail "exiftool reads no date from: $missing"

find . -type f -exec touch -m -d "@$T0" {} +
if [ -z "$S" ]; then
    sed 's/^/must get /' "$work/expected"
    [ $failed -eq 0 ] && echo "prepared $(wc -l <"$work/expected") files; no program given, so nothing run"
    exit $failed
fi

"$S" -QUIET -R MODIFIED= taken '*.*' </dev/null >"$work/out" 2>&1 || fail "exit code $?: $(cat "$work/out")"
while IFS='|' read -r path want; do
    got=$(stat -c %.3Y "$path")
    [ "$got" = "$want" ] ||
        fail "$path: modified $(date -d "@$got" '+%F %T.%3N %Z') ($got), exiftool reads $(date -d "@$want" '+%F %T.%3N %Z') ($want)"
done <"$work/expected"
for f in notes.txt zero-time.3gp; do
    [ "$(stat -c %Y "$f")" -eq $T0 ] || fail "$f: changed, though it holds no date taken"
done
grep -q 'notes\.txt' "$work/out" && fail "notes.txt: mentioned, though it is no photo: $(grep 'notes\.txt' "$work/out")"
[ $failed -eq 0 ] && echo "all $(wc -l <"$work/expected") files agree with exiftool"
exit $failed
