# Shared by the package checks: a private work folder and a real date change, checked with date(1).

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The program keeps its logs and settings in the work folder, not in the user's.
export TMPDIR="$work/tmp" XDG_STATE_HOME="$work/state" XDG_CONFIG_HOME="$work/config" TZ=UTC
unset STAMPRA
mkdir -p "$TMPDIR" "$work/files"

# make_package BUILD CPACK GENERATOR: builds the package into $work/out and prints its path.
make_package() {
    (cd "$1" && "$2" -G "$3" -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack -G $3"; }
    ls "$work"/out/*."$(echo "$3" | tr 'A-Z' 'a-z')"
}

# check_runs COMMAND...: the program run as installed sets the hour of a real file's date.
check_runs() {
    touch -d '2001-02-03 04:05:06' "$work/files/a.txt"
    (cd "$work/files" && "$@" -QUIET hour=10 a.txt </dev/null) || fail "the installed program failed"
    got=$(date -r "$work/files/a.txt" '+%Y-%m-%d %H:%M:%S')
    [ "$got" = "2001-02-03 10:05:06" ] || fail "date after hour=10 is $got"
}

# version_of COMMAND...: the version that --version names ("Stampra v6.5 x64 ...").
version_of() {
    "$@" --version </dev/null | tr -d '\r' | sed -n 's/^Stampra v\([^ ]*\) .*/\1/p'
}
