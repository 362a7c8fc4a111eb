#!/bin/sh
# End-to-end checks of the built native program: channels, sources, exit codes, bad input.
# Usage: e2e.sh <stampra> <probe>
S=$1
probe=$2
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failed=0
banner="Stampra v6.5 "

# run <name> <expected exit code> -- args...; leaves out, err
run() {
    name=$1 code=$2; shift 3
    "$S" "$@" >out 2>err
    rc=$?
    [ "$rc" -eq "$code" ] || { echo "FAIL $name: exit code $rc, expected $code"; cat err; failed=1; }
}
has() {  # file, line, name
    grep -qxF -- "$2" "$1" || { echo "FAIL $3: no line '$2' in $1:"; cat "$1"; failed=1; }
}
hasnot() {
    grep -qF -- "$2" "$1" && { echo "FAIL $3: unexpected '$2' in $1"; failed=1; }
    return 0
}

unset STAMPRA stampra Stampra
export XDG_CONFIG_HOME="$work/config"

run plain 0 -- </dev/null
has err "Folder ./*.*" plain; has err "** No changes specified - use stampra /? for help" plain; has err "Done" plain
grep -q "^$banner" err || { echo "FAIL plain: no banner"; failed=1; }
[ -s out ] && { echo "FAIL plain: standard output not empty"; failed=1; }

run usage 0 -- -? -R </dev/null
has err "Synopsis:" usage; hasnot err "Processing subfolders" usage
run help 0 -- --help </dev/null
has err "  -w        Display welcome/help screen" help

run version 0 -- --version </dev/null
grep -q "^${banner}x64\|^${banner}" out || { echo "FAIL version: no banner on standard output"; failed=1; }

run option 0 -- -r -QUIET </dev/null
has err "Processing subfolders" option; has err "Quiet mode" option; hasnot err "Done" option

STAMPRA=-QUIET run variable 0 -- </dev/null
hasnot err "$banner" variable
env stampra=-QUIET "$S" </dev/null >out 2>err
hasnot err "$banner" "variable in small letters"

mkdir -p config/Vantorelle/Stampra
printf -- '-R "a b.txt"\n' >config/Vantorelle/Stampra/DefaultParams
run defaults 0 -- </dev/null
has err "Processing subfolders" defaults; has err "Folder a b.txt" defaults
run "command line replaces defaults" 0 -- c.txt d.txt </dev/null
has err "Folder c.txt" "command line"; has err "Folder d.txt" "command line"; hasnot err "a b.txt" "command line"
rm config/Vantorelle/Stampra/DefaultParams
mkfifo config/Vantorelle/Stampra/DefaultParams
run "defaults as a FIFO" 0 -- </dev/null
rm config/Vantorelle/Stampra/DefaultParams

run report 0 -- -REPORT -QUIET -W </dev/null
has out "#!/bin/sh" report; has out "STAMPRA=-QUIET; export STAMPRA" report; hasnot err "#!/bin/sh" report

# Both channels into one file keep their order.
"$S" -REPORT -W </dev/null >both 2>&1
[ "$(sed -n '4p;11p' both)" = "#!/bin/sh
Stampra is a command line tool that can easily be automated to change folder" ] ||
    { echo "FAIL order of both channels:"; cat both; failed=1; }

if [ -w /dev/full ]; then
    "$S" -REPORT -W </dev/null >/dev/full 2>err; rc=$?
    [ "$rc" -eq 1 ] || { echo "FAIL full disk: exit code $rc"; failed=1; }
    has err "I/O error 28" "full disk"; hasnot err "Done" "full disk"
fi
{ sleep 1; "$S" -REPORT -W </dev/null 2>err; echo $? >rc; } | true
[ "$(cat rc)" = 1 ] || { echo "FAIL closed pipe: exit code $(cat rc)"; failed=1; }
has err "I/O error 32" "closed pipe"

# Without a desktop (no opener on PATH) and with standard output no terminal, the manual is
# written to standard output: beside the program, else in the installed documentation folder.
mkdir nobin
PATH="$work/nobin" run manual 0 -- -MANUAL </dev/null
has err "Starting program to display Stampra help manual" manual
cmp -s out "$(dirname "$S")/readme.txt" || { echo "FAIL manual: not the manual on standard output"; failed=1; }
mkdir -p prefix/bin prefix/share/doc/stampra && cp "$S" prefix/bin/stampra
printf 'installed manual\n' >prefix/share/doc/stampra/readme.txt
PATH="$work/nobin" "$work/prefix/bin/stampra" -MANUAL </dev/null >out 2>err ||
    { echo "FAIL installed manual: exit code $?"; failed=1; }
has out "installed manual" "installed manual"
# No manual anywhere: the opener's failure with the path.
rm prefix/share/doc/stampra/readme.txt
PATH="$work/nobin" "$work/prefix/bin/stampra" -MANUAL </dev/null >out 2>err
[ $? -eq 1 ] || { echo "FAIL no manual: exit code not 1"; failed=1; }
has err "Shell command failed." "no manual"; hasnot err clipboard "no manual"
grep -q "/readme.txt$" err || { echo "FAIL no manual: no path of readme.txt"; failed=1; }

run "invalid UTF-8" 0 -- "$(printf '\377\376')" "" "-IGNORE=$(printf '\303(')" </dev/null
has err "Folder $(printf '\377\376')" "invalid UTF-8"

many=$(i=0; while [ $i -lt 10000 ]; do printf -- '-r '; i=$((i+1)); done)
# shellcheck disable=SC2086
run "10,000 arguments" 0 -- $many </dev/null
# One argument or variable may hold at most 128 KiB on Linux; the default parameters file has no such limit.
big=$(head -c 120000 /dev/zero | tr '\0' x)
STAMPRA="$big" run "long variable and argument" 0 -- "$big" </dev/null
head -c 1048576 /dev/zero | tr '\0' '"' >config/Vantorelle/Stampra/DefaultParams
run "1 MB of quotes as default parameters" 0 -- </dev/null
rm config/Vantorelle/Stampra/DefaultParams

printf 'a.txt\n' >list
run "list without changes" 0 -- <list
has err "Folder ./*.*" "list without changes"

# Keys on a terminal: sequences decoded, the terminal's mode back afterwards, also after Ctrl+C.
if command -v script >/dev/null 2>&1; then
    (sleep 0.5; printf 'y'; sleep 0.3; printf '\033OP'; sleep 0.3; printf '\033[1;2P\033[A'; sleep 0.5) |
        script -qec "sh -c '$probe keys; stty -a'" /dev/null | tr -d '\r' >keys
    has keys "121 0" keys; has keys "0 59" keys; has keys "0 72" keys
    grep -q -- "-icanon\|-echo " keys && { echo "FAIL keys: terminal left in raw mode"; cat keys; failed=1; }
    (sleep 0.5; printf '\003'; sleep 0.8) |
        script -qec "sh -c 'trap : INT; $probe keys; echo rc=\$?; stty -a'" /dev/null | tr -d '\r' >keys
    has keys "rc=130" "Ctrl+C"
    grep -q -- "-icanon\|-echo " keys && { echo "FAIL Ctrl+C: terminal left in raw mode"; cat keys; failed=1; }
    # Any signal that ends the program by default, sent from elsewhere.
    for sig in TERM USR1 ALRM; do
        (sleep 1.5) | script -qec "sh -c '$probe keys </dev/tty & p=\$!; sleep 0.7; kill -$sig \$p; wait \$p; echo rc=\$?; stty -a'" /dev/null |
            tr -d '\r' >keys
        grep -q "^rc=1[2-9][0-9]" keys || { echo "FAIL SIG$sig: probe not ended by the signal"; cat keys; failed=1; }
        grep -q -- "-icanon\|-echo " keys && { echo "FAIL SIG$sig: terminal left in raw mode"; cat keys; failed=1; }
    done
fi
printf 'y' | "$probe" keys >keys
has keys "0 79" "keys from a pipe"

exit $failed
