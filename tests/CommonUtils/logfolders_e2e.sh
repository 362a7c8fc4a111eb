#!/bin/sh
# Where the built program's logs land when the folder they would use belongs to another user,
# is open to others, is a link another user controls, or is missing. Each row is run as root
# and as the ordinary user stampra-test (rows that need another owner only as root).
# Usage: logfolders_e2e.sh <stampra>
set -u
prog=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir "$work/bin" && cp "$prog" "$work/bin/stampra" && chmod -R 755 "$work/bin"
other=12345
failed=0
fail() { echo "FAIL $*"; failed=1; }

if [ "$(id -u)" -eq 0 ]; then
    users=root
    if ! id stampra-test >/dev/null 2>&1; then echo "SKIP as stampra-test: no such user"
    elif ! runuser -u stampra-test -- test -x "$work/bin/stampra"; then echo "SKIP as stampra-test: $work is out of its reach"
    else users="root stampra-test"; fi
else
    users=$(id -un)
    echo "SKIP the rows with another owner and stampra-test: not root"
fi

# The base folder of one row, made the way the row names; $1 kind, $2 path, $3 the user.
make_base() {
    case $1 in
        other755) mkdir -m 755 "$2" && chown "$other" "$2" ;;
        own755) mkdir -m 755 "$2" && chown "$3" "$2" ;;
        own775) mkdir "$2" && chown "$3" "$2" && chmod 775 "$2" ;;
        sticky1777) mkdir "$2" && chmod 1777 "$2" ;;
        link) mkdir -m 700 "$2.real" && chown "$3" "$2.real" && ln -s "$2.real" "$2" && chown -h "$other" "$2" ;;
        # Another user's link where the program's own folder goes, to a folder of theirs.
        planted) mkdir "$2" && chmod 1777 "$2" && mkdir -m 777 "$2.theirs" && chown "$other" "$2.theirs" &&
                 ln -s "$2.theirs" "$2/Vantorelle" && chown -h "$other" "$2/Vantorelle" ;;
        missing) : ;;
    esac
}

# One start; $1 user, $2 TMPDIR, $3 XDG_STATE_HOME. The run itself must never fail.
start() {
    cmd="cd '$work' && env -i PATH=/usr/bin:/bin HOME='$work/nohome' TMPDIR='$2' XDG_STATE_HOME='$3' '$work/bin/stampra' -QUIET"
    if [ "$1" = "$(id -un)" ]; then sh -c "$cmd"; else runuser -u "$1" -- sh -c "$cmd"; fi </dev/null >/dev/null 2>&1 ||
        fail "$1 $row: the run ended with $?"
}

# Nothing of this run anywhere below $1.
untouched() {
    [ -z "$(find "$1" -mindepth 1 2>/dev/null | head -1)" ] || { fail "$user $row: written below $1:"; find "$1" -mindepth 1; }
}

# kind | the start-up log, with the base as TMPDIR | the default log, with the base as XDG_STATE_HOME
rows='other755|none|fallback
own755|base|base
own775|none|fallback
sticky1777|private|base
link|none|fallback
planted|-|fallback
missing|base|base'

for user in $users; do
    uid=$(id -u "$user")
    echo "$rows" | { while IFS='|' read -r row temp state; do
        if [ "$(id -u)" -ne 0 ] && case $row in other*|link|planted) true ;; *) false ;; esac; then continue; fi
        dir="$work/$user-$row"
        mkdir -m 755 "$dir" && chown "$user" "$dir"
        base="$dir/base"
        own="$dir/own" && mkdir -m 700 "$own" && chown "$user" "$own"

        if [ "$temp" != - ]; then
            make_base "$row" "$base" "$user"
            start "$user" "$base" "$own/state"
            case $temp in
                base) [ -f "$base/Vantorelle.log" ] || fail "$user $row: no start-up log in the base folder" ;;
                private) [ -f "$base/stampra-$uid/Vantorelle.log" ] || fail "$user $row: no start-up log in the private sub-folder"
                         [ "$(stat -c %a "$base/stampra-$uid")" = 700 ] || fail "$user $row: the sub-folder is not private" ;;
                none) untouched "$base"; [ -e "$base.real" ] && untouched "$base.real" ;;
            esac
            rm -rf "$base" "$base.real"
        fi

        make_base "$row" "$base" "$user"
        start "$user" "$own" "$base"
        log="Vantorelle/Stampra/logs/vantorelle.log"
        case $state in
            base) [ -f "$base/$log" ] || fail "$user $row: no default log below the base folder"
                  [ "$(stat -c %a "$base/Vantorelle")" = 700 ] || fail "$user $row: the log folder is not private" ;;
            fallback) grep -q "Log folder not used: " "$own/Criticalvantorelle.log" 2>/dev/null ||
                          fail "$user $row: the default log's lines are not in the private fallback"
                      [ -e "$base" ] && ! [ -L "$base" ] && [ "$row" != planted ] && untouched "$base"
                      [ -e "$base.real" ] && untouched "$base.real"
                      [ -e "$base.theirs" ] && untouched "$base.theirs" ;;
        esac
    done
    [ "$failed" -eq 0 ]; } || failed=1
done
[ "$failed" -eq 0 ] && echo "log folders as expected"
exit $failed
