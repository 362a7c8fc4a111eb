# Shared by the end-to-end argument tests: a scratch folder t/ of dated files, and checks of
# which of them a run changed. Sourced; sets work, failed and the functions below.
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failed=0
unset STAMPRA stampra Stampra
fail() { echo "FAIL $*"; failed=1; }

# A fresh folder t/ of files all dated 2001-01-01 00:00; names as given.
fresh() {
    rm -rf t; mkdir t
    for n in "$@"; do
        case $n in */*) mkdir -p "t/${n%/*}" ;; esac
        : >"t/$n"
        touch -h -d '2001-01-01 00:00:00' "t/$n"
    done
}
# changed <name...>: exactly these entries of t/ have another modified date.
changed() {
    got=$(cd t && find . -type f -newermt '2001-01-01 00:00:01' | sed 's|^\./||' | sort | tr '\n' ' ')
    want=$(printf '%s\n' "$@" | sed '/^$/d' | sort | tr '\n' ' ')
    [ "$got" = "$want" ] || fail "$case: changed [$got], expected [$want]"
}
# go <expected exit code> <command...>: runs in t/, standard input from $in (else /dev/null),
# standard output into out, standard error into err.
go() {
    code=$1; shift
    (cd t && "$@" <"${in:-/dev/null}" >../out 2>../err)
    rc=$?
    [ "$rc" -eq "$code" ] || { fail "$case: exit code $rc, expected $code"; cat err; }
}
said() { tr -d '\r' <err | grep -qF -- "$1" || { fail "$case: no '$1' in:"; cat err; }; }
