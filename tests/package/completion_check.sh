#!/bin/bash
# Completes command lines as bash does (the word under the cursor split at "=") and compares
# the offers.
set -u
source "$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/photos" && touch "$work/a.txt" "$work/-odd.txt"
cd "$work"
failed=0

# offers LINE: the completions for the cursor at the end of LINE, one line, blank separated.
offers() {
    COMP_LINE=$1 COMP_POINT=${#1}
    local split=${1//=/ = }
    read -ra COMP_WORDS <<<"$split"
    [[ $split == *[[:space:]] ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _stampra
    echo "${COMPREPLY[*]}"
}

while IFS='|' read -r line expected; do
    got=$(offers "$line")
    if [[ $got != "$expected" ]]; then
        echo "FAIL: '$line' offers '$got', expected '$expected'"
        failed=1
    fi
done <<'EOF_CASES'
stampra -ign|-IGNOREHIDDEN -IGNORE= -IGNOREDIR=
stampra -rest|-RESTORING -RESTORE=
stampra -P -rest|
stampra -RESTORE=a.|a.txt
stampra -restore=ph|photos
stampra -loglevel=fu|FullDebug
stampra -LogLevel=D|Debug Disabled
stampra HO|hour=
stampra current_m|current_modified
stampra ph|photos/
stampra file=a.|a.txt
stampra --vers|--version
EOF_CASES
complete -p stampra >/dev/null || { echo "FAIL: no completion registered"; failed=1; }
exit $failed
