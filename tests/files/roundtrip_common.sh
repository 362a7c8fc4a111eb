# Shared by the report round trips (sourced). A tree is made from a table, one entry a line:
#   kind|name|modified|last access
# kind: f file, d folder, r read-only file, l link (to a.txt); name in printf %b escapes;
# times as GNU touch -d reads them, to the millisecond. The table's list of paths (one escaped
# name a line) is kept in $tree.list so that snapshots look at these entries only: listing a
# folder would itself set its last access time.

# The rows both round trips share: names a shell or cmd could misread, a read-only file,
# Thumbs.db, and folders with their entries.
shared_rows() {
    cat <<'EOF'
f|a.txt|2015-01-15 13:14:15.125|2015-02-01 10:00:00.500
f|with blank.txt|2016-03-27 01:59:59.010|2016-03-27 03:00:00.020
f|it's|2016-10-30 03:00:01.100|2017-01-01 00:00:00.000
f|$(touch pwned1)|2017-06-30 23:59:59.500|2017-07-01 00:00:00.500
f|back`touch pwned2`|2011-11-11 11:11:11.111|2012-12-12 12:12:12.121
f|-leading|2009-09-09 09:09:09.009|2009-09-10 09:09:09.009
f|100%|2008-08-08 08:08:08.008|2008-08-09 08:08:08.008
f|Thumbs.db|2004-04-04 04:04:04.004|2004-04-05 04:04:04.004
r|ro.txt|2003-03-03 03:03:03.003|2003-03-04 03:03:03.003
d|year=2023|2001-01-01 01:01:01.001|2001-01-02 01:01:01.001
f|year=2023/part.txt|2000-02-02 02:02:02.200|2000-02-03 02:02:02.200
d|sub|1999-09-09 09:09:09.090|1999-09-10 09:09:09.090
f|sub/in sub.txt|1998-08-08 08:08:08.080|1998-08-09 08:08:08.080
EOF
}

fail() { echo "FAIL: $*" >&2; exit 1; }

# make_tree <tree> <table file>
make_tree() {
    mkdir -p "$1"
    : > "$1.list"
    while IFS='|' read -r kind ename modified access; do
        [ -n "$kind" ] || continue
        name=$(printf '%b' "$ename")
        case $kind in
            d) mkdir -p "$1/$name" ;;
            l) ln -s a.txt "$1/$name" ;;
            *) printf x > "$1/$name" ;;
        esac
        printf '%s|%s|%s\n' "$ename" "$modified" "$access" >> "$1.list"
    done < "$2"
    set_dates "$1"
    # Read-only last: a folder's dates are set after its entries are made.
    while IFS='|' read -r kind ename rest; do
        [ "$kind" = r ] && chmod a-w "$1/$(printf '%b' "$ename")"
    done < "$2"
    return 0
}

# set_dates <tree> [modified access]: the table's dates, or these two for every entry there.
set_dates() {
    while IFS='|' read -r ename modified access; do
        name=$(printf '%b' "$ename")
        [ -L "$1/$name" ] || [ -e "$1/$name" ] || continue
        touch -h -m -d "${2:-$modified}" "$1/$name"
        touch -h -a -d "${3:-$access}" "$1/$name"
    done < "$1.list"
}

# Every entry's modified and last access time to the millisecond, in table order; a missing
# entry shows as such. FIELDS (DIR_FIELDS for folders) other stat formats: "%.3Y" leaves the
# last access time out.
snapshot() {
    while IFS='|' read -r ename rest; do
        name=$(printf '%b' "$ename")
        if [ -L "$1/$name" ] || [ -e "$1/$name" ]; then  # -e would follow a link
            fields=${FIELDS:-%.3Y %.3X}
            [ -L "$1/$name" ] || [ ! -d "$1/$name" ] || fields=${DIR_FIELDS:-$fields}
            printf '%s %s\n' "$(stat -c "$fields" "$1/$name")" "$ename"
        else
            printf 'missing %s\n' "$ename"
        fi
    done < "$1.list"
}

# check_same <expected snapshot> <actual snapshot> <what>
check_same() {
    if [ "$1" != "$2" ]; then
        printf 'expected:\n%s\nactual:\n%s\n' "$1" "$2" >&2
        fail "$3: dates differ"
    fi
}

# A name run as a command would have made this file somewhere in the tree. (Lists every
# folder: last of the checks.)
check_not_run() { [ -z "$(find "$1" -name 'pwned*')" ] || fail "$2: a name was run as a command"; }

# check_tampered <report> <copy> <output> <command...>: each case on standard input, a sed edit
# of the report | the line the message names | what it says (both may use $first, the first
# entry line, and $last), is written to <copy> and the command run on it over the dates of
# $tree; it must refuse the copy whole: rc 1, the line named in <output>, nothing touched.
check_tampered() {
    report=$1 copy=$2 said=$3
    shift 3
    first=$(grep -a -n -e '-RESTORING' "$report" | head -n 1 | cut -d: -f1)
    last=$(wc -l < "$report")
    while IFS='|' read -r edit at says; do
        [ -n "$edit" ] || continue
        edit=$(eval "printf '%s' \"$edit\"")
        at=$(eval "echo $at")
        sed -e "$edit" "$report" > "$copy"
        set_dates "$tree" '2001-01-01 00:00:00' '2001-01-01 00:00:00'
        before=$(snapshot "$tree")
        "$@"
        [ "$rc" = 1 ] || fail "tampered ($edit): exit code $rc"
        grep -q "^Line $at of .*$says.*Nothing was changed" "$said" ||
            fail "tampered ($edit): line $at not named: $(cat "$said")"
        check_same "$before" "$(snapshot "$tree")" "tampered ($edit)"
        check_not_run "$work" "tampered ($edit)"
    done
}
