# Shared by the report round trips (sourced). make_tree <tree> <name>...: one file per name,
# each dated from the list below in turn, on both sides of the daylight-saving changes of
# Europe/Berlin; "ro.txt" names are made read-only.
ROUNDTRIP_DATES="2015-01-15T13:14:15 2015-07-01T00:30:59 2016-03-27T01:59:59 2016-03-27T03:00:00
2016-10-30T01:59:00 2016-10-30T03:00:01 1999-12-31T23:59:59 2038-02-01T12:00:00 2020-02-29T23:00:00
2015-12-25T13:14:15 2017-06-30T23:59:59"

make_tree() {
    tree=$1; shift
    i=0
    for name in "$@"; do
        i=$((i + 1))
        d=$(echo $ROUNDTRIP_DATES | cut -d' ' -f$i | tr T ' ')
        mkdir -p "$(dirname "$tree/$name")"
        printf x > "$tree/$name"
        touch -m -d "$d" "$tree/$name"
        case $name in *ro.txt) chmod a-w "$tree/$name" ;; esac
    done
}

# Every file's modified time to the second, sorted by path.
snapshot() { (cd "$1" && find . -type f ! -name restore.bat -exec stat -c '%Y %n' {} + | sort); }

fail() { echo "FAIL: $*" >&2; exit 1; }

# check_restored <tree> <expected snapshot> <what>
check_restored() {
    actual=$(snapshot "$1")
    if [ "$actual" != "$2" ]; then
        printf 'expected:\n%s\nactual:\n%s\n' "$2" "$actual" >&2
        fail "$3: dates not restored"
    fi
    [ ! -e "$1/pwned" ] && [ ! -e "$1/sub/pwned" ] || fail "$3: a name was run as a command"
}

# Every date of the tree to one other value.
scramble() { (cd "$1" && find . -type f ! -name restore.bat -exec touch -m -d '2001-01-01 00:00:00' {} +); }
