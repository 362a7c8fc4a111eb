#!/bin/sh
# The photo and video fixtures built in test code, checked with a reference reader: exiftool
# must read from each file exactly the dates the fixture put in, and report no error.
# Usage: fixtures_exiftool.sh <changes_tests>
set -u
tests=$1
command -v exiftool >/dev/null 2>&1 ||
    { echo "exiftool not found: install libimage-exiftool-perl (scripts/install-deps.sh does)"; exit 1; }
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
STAMPRA_WRITE_MEDIA_FIXTURES=$work "$tests" --gtest_filter=MediaFixtures.WriteWhenAsked >"$work/log" 2>&1 ||
    { cat "$work/log"; exit 1; }
failed=0
count=0
for expect in "$work"/*.expect; do
    name=$(basename "$expect" .expect)
    file=$(ls "$work/$name".* | grep -v -E '\.(expect|taken)$')
    # "[Group]  Tag  : value" as "Group:Tag=value"; the file system's own dates and the values
    # exiftool derives from others are no part of the file. Minor warnings name harmless
    # variants that some fixtures are made of on purpose (an EXIF chunk after the image data).
    exiftool -a -G1 -s -time:all -Warning -Error "$file" |
        sed -n 's/^\[\([^]]*\)\] *\([^ ]*\) *: \(.*\)$/\1:\2=\3/p' |
        grep -v -E '^(System|Composite):|^ExifTool:Warning=\[minor\]' | sort >"$work/got"
    sort "$expect" >"$work/want"
    if ! cmp -s "$work/want" "$work/got"; then
        echo "FAIL $(basename "$file"): exiftool read otherwise than built (- built, + read):"
        diff "$work/want" "$work/got" | sed -n 's/^</ -/p; s/^>/ +/p'
        failed=1
    fi
    count=$((count + 1))
done
[ "$count" -gt 0 ] || { echo "FAIL no fixtures written"; exit 1; }
[ $failed -eq 0 ] && echo "all $count fixtures read as built"
exit $failed
