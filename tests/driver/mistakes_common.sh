# Shared by the end-to-end tests of user mistakes (sourced): a scratch folder t/ of dated
# files, the table of mistakes both platforms share, and the checks of the dates afterwards.
#
# A table row: name|set-up|arguments|standard input|exit code|console|standard output|dates
#   set-up       shell text run in t/ after the fresh files are made (may be empty)
#   arguments    shell words, run in t/
#   input        empty: /dev/null; "pipe:<text>": a pipe that carries the text (printf %b)
#   console      the console text after the banner and its empty line (printf %b; \n between
#                lines); paths as POSIX writes them (./a.txt), "Error with" lines included
#   output       standard output (printf %b), or * when it is not compared
#   dates        name=YYYY-MM-DDTHH:MM:SS (UTC) for each entry that must get a new modified
#                date, or name=now; every other fresh file must keep 2020-06-15T12:00:00
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failed=0
unset STAMPRA stampra Stampra
export TZ=UTC LC_ALL=C XDG_CONFIG_HOME="$work/config"
fail() { echo "FAIL $*"; failed=1; }

kept=2020-06-15T12:00:00
fresh_names="a.txt b.txt ro.txt nodate.jpg"
# a.txt and b.txt, a read-only ro.txt and a JPEG without EXIF data, all dated 2020-06-15 12:00.
fresh() {
    [ -d t ] && chmod -R u+w t
    rm -rf t; mkdir t
    : >t/a.txt; : >t/b.txt; : >t/ro.txt
    printf '\377\330\377\331' >t/nodate.jpg
    for n in $fresh_names; do touch -d '2020-06-15 12:00:00' "t/$n"; done
    chmod a-w t/ro.txt
}

# dates_as <row name> <expected dates> <start of the run, seconds since 1970>
dates_as() {
    for name in $fresh_names; do
        [ -e "t/$name" ] || continue
        want=$kept
        for d in $2; do [ "${d%%=*}" = "$name" ] && want=${d#*=}; done
        if [ "$want" = now ]; then
            got=$(date -u -r "t/$name" +%s)
            { [ "$got" -ge "$3" ] && [ "$got" -le $(($(date +%s) + 1)) ]; } ||
                fail "$1: $name dated $(date -u -r "t/$name" +%FT%T), not the time of the run"
        else
            got=$(date -u -r "t/$name" +%FT%T)
            [ "$got" = "$want" ] || fail "$1: $name dated $got, expected $want"
        fi
    done
}

# The mistakes whose behaviour Windows shares: one file specification each (Windows takes the
# last one only), and -DATEFORMAT= wherever the date order matters.
shared_rows() {
    cat <<'EOF'
31 February||-DATEFORMAT=D/M/Y d=31/02/2015 a.txt||1|Changing date format to D/M/Y\nError with TzSpecificLocalTimeToSystemTime - Invalid argument\n  ./a.txt: no such date 31/02/2015: the modified date was kept\nEntries: 0 changed, 0 passed over, 1 failed\nDone|Setting Day=31\nSetting Month=2\nSetting Year=2015\n./a.txt|
day first under a month-first order||-DATEFORMAT=M/D/Y d=25/12/2015 a.txt||1|Changing date format to M/D/Y\nMonth value 25 is outside the valid range of 1..12\nThe date order in force is M/D/Y, month first: to give the day first, put -DATEFORMAT=D/M/Y before d=25/12/2015||
month first under a day-first order||-DATEFORMAT=D/M/Y d=12/25/2015 a.txt||1|Changing date format to D/M/Y\nMonth value 25 is outside the valid range of 1..12\nThe date order in force is D/M/Y, day first: to give the month first, put -DATEFORMAT=M/D/Y before d=12/25/2015|Setting Day=12|
photo without an EXIF date||exif nodate.jpg||1|Error with TzSpecificLocalTimeToSystemTime - Invalid argument\n  ./nodate.jpg: no EXIF date: the modified date was kept\nEntries: 0 changed, 0 passed over, 1 failed\nDone|./nodate.jpg|
read-only file without -READONLY||hour=1 ro.txt||0|./ro.txt-Skipped - read-only - use option '-readonly' to change\nEntries: 0 changed, 1 passed over (1 read-only), 0 failed\nDone|Setting Hour=1\n./ro.txt|
read-only file, quiet||-QUIET hour=1 ro.txt||0|Quiet mode\n./ro.txt-Skipped - read-only - use option '-readonly' to change||
read-only file with -READONLY||-READONLY hour=1 ro.txt||0|Change read only files\nEntries: 1 changed, 0 passed over, 0 failed\nDone|Setting Hour=1\n./ro.txt|ro.txt=2020-06-15T01:00:00
a wildcard that matches nothing||hour=1 '*.jgp'||0|No entry matches *.jgp\nEntries: 0 changed, 0 passed over, 0 failed\nDone|Setting Hour=1|
a wildcard that matches nothing, quiet||-QUIET hour=1 '*.jgp'||0|Quiet mode||
a name that matches nothing||hour=1 missing.txt||1|No entry matches missing.txt\nEntries: 0 changed, 0 passed over, 1 failed\nDone|Setting Hour=1|
a name that matches nothing, quiet||-QUIET hour=1 missing.txt||1|Quiet mode\nNo entry matches missing.txt||
the same date already||hour=12 a.txt||0|Entries: 0 changed, 1 passed over (1 same date), 0 failed\nDone|Setting Hour=12\n./a.txt|
an ignored name|rm -f ro.txt|-IGNORE=b.txt hour=1 '*.txt'||0|Ignoring files:b.txt\nEntries: 1 changed, 1 passed over (1 ignored), 0 failed\nDone|Setting Hour=1\n./a.txt|a.txt=2020-06-15T01:00:00
a four-digit year first, day-first order||-DATEFORMAT=D/M/Y d=2015-12-25 a.txt||0|Changing date format to D/M/Y\nEntries: 1 changed, 0 passed over, 0 failed\nDone|Setting Year=2015\nSetting Month=12\nSetting Day=25\n./a.txt|a.txt=2015-12-25T12:00:00
a four-digit year first, month-first order||-DATEFORMAT=M/D/Y d=2015-12-25 a.txt||0|Changing date format to M/D/Y\nEntries: 1 changed, 0 passed over, 0 failed\nDone|Setting Year=2015\nSetting Month=12\nSetting Day=25\n./a.txt|a.txt=2015-12-25T12:00:00
1pm||t=1pm a.txt||0|Ignored "pm" at the end of t=1pm - a time is hh[:mm[:ss]] on the 24-hour clock\nEntries: 1 changed, 0 passed over, 0 failed\nDone|Setting Hour=1\nSetting Minute=0\nSetting Second=0\n./a.txt|a.txt=2020-06-15T01:00:00
minutes after an hour||hour=10:30 a.txt||0|Ignored ":30" at the end of hour=10:30 - hour= takes one number\nEntries: 1 changed, 0 passed over, 0 failed\nDone|Setting Hour=10\n./a.txt|a.txt=2020-06-15T10:00:00
text after a date||-DATEFORMAT=D/M/Y d=25/12/2015x a.txt||0|Changing date format to D/M/Y\nIgnored "x" at the end of d=25/12/2015x - a date is three numbers in the order D/M/Y\nEntries: 1 changed, 0 passed over, 0 failed\nDone|Setting Day=25\nSetting Month=12\nSetting Year=2015\n./a.txt|a.txt=2015-12-25T12:00:00
unit letters and separators are no mistake||t=14h30m15s hour=+1 a.txt||0|Entries: 1 changed, 0 passed over, 0 failed\nDone|Setting Hour=14\nSetting Minute=30\nSetting Second=15\n./a.txt|a.txt=2020-06-15T15:30:15
now||now a.txt||0|Entries: 1 changed, 0 passed over, 0 failed\nDone|*|a.txt=now
no date parts change nothing||a.txt||0|Folder a.txt\n** No changes specified - use stampra /? for help\nDone||
preview shows the dates||-P -DATEFORMAT=D/M/Y d=25/12/2015 t=13:14 a.txt||0|** Preview mode **\nChanging date format to D/M/Y\nEntries: 1 would be changed, 0 passed over, 0 failed\nDone|Setting Day=25\nSetting Month=12\nSetting Year=2015\nSetting Hour=13\nSetting Minute=14\nSetting Second=0\n./a.txt\n  modified    15/06/2020 12:00:00.000 -> 25/12/2015 13:14:00.000|
preview of a date that stays||-P -DATEFORMAT=D/M/Y hour=12 a.txt||0|** Preview mode **\nChanging date format to D/M/Y\nEntries: 0 would be changed, 1 passed over (1 same date), 0 failed\nDone|Setting Hour=12\n./a.txt\n  modified    15/06/2020 12:00:00.000 -> same date|
EOF
}
