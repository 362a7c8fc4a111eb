#include "commandline/HelpTexts.h"

#include <string>

namespace stampra {

std::string VersionText(const ProgramVersion& v) {
    if (!v.ok) return v.failureCode;
    const auto& n = v.numbers;
    std::string text = std::to_string(n[0]) + "." + std::to_string(n[1]);
    if (n[3] != 0)
        text += "." + std::to_string(n[2]) + "." + std::to_string(n[3]);
    else if (n[2] != 0)
        text += "." + std::to_string(n[2]);
    return text;
}

std::string BannerLine(const std::string& versionText) {
    return std::string(kProgramName) + " v" + versionText + " " + BuildArchitecture() +
           "  Copyright (c) Vantorelle - changes file and folder dates";
}

void ShowUsage(RunContext& run) {
    static const char* const kBefore[] = {
        "Synopsis:",
        "  Changes any part of the date/time of the given files",
        "  Wildcards are allowed.",
        "",
        "Usage:",
        "  stampra [options] [date parts] <filespec>",
        "",
        "[options] is zero or more of (options can be concatenated):",
        "  -C           Confirm each change individually",
        "  -P           Preview mode - no changes are made",
        "  -R           Recurse into subdirectories",
        "  -READONLY    Change read only files as well",
        "  MODIFIED=    Change the modified date (default)",
        "  CREATION=    Change the creation date",
        "  LASTACCESS=  Change the last access date",
        "  ALL=         Change all dates",
        "  -DIRFIX      Set the folder create date to oldest file, modify date to newest file",
        "  -DIROLDEST   Set folder create and modify date to the date of the oldest file within in",
        "  -DIRNEWEST   Set folder create and modify date to the date of the newest file within in",
        "  -FILEFIX     If the modified date of a file is earlier than the create date, the",
        "               create date is set to the modified date. Note - can't be used with -DIR* commands.",
        "  -REPORT      Generate a .BAT file to copy the dates to a target folder",
        "  -QUIET       No output except errors - much faster",
        "  -IGNORE=...  Ignore these files (comma separated). By default thumbs.db and desktop.ini",
        "               (not case sensitive)",
        "  -IGNOREDIR=...  Ignore these dirs (comma separated)",
        "  -IGNOREHIDDEN  Ignore hidden files",
        "  -ONLYFILES   Only change dates on files",
        "  -ONLYDIRS    Only change dates on directories (folders)",
        "",
        "[date parts] is one or more of:",
    };
    static const char* const kAfter[] = {
        " t= or time=<hh[:mm[:ss]]>   (Note: 24 hour format)",
        "                             (Note: Any non-digit separator can be used between",
        "                                    date and time parts)",
        "      current_modif(y|ied)   Set specified date (e.g. CREATE=) to current file's modified date",
        "      current_create(d)      Set specified date (e.g. LASTACCESS=) to current file's create date",
        "      current_access(ed)     Set specified date (e.g. MODIFIED=) to current file's last access date",
        "      exif                   Set specified date (e.g. MODIFIED=) to EXIF date extracted from jpg/tif/psd",
        "      taken                  Set specified date to the date the photo or video was taken",
        "      now                    Set specified date to the current date and time (with milliseconds)",
        "      hour=<hours>           0..23",
        "       min=<minutes>         0..59",
        "       sec=<seconds>         0..59 (even values only with some file systems)",
        "      msec=<mseconds>        0..999 (only with some file systems)",
        "       day=<day>             1..31",
        "     month=<month>           1..12 (can use MON instead of month)",
        "      year=<year>            1601..2199",
        "      year=+<value>          Add value to current year",
        "      year=-<value>          Subtract value from current year (useful for Y2K)",
        "                             (year=+1 adds 365 days, month=+1 adds 30 days)",
        "      file=<reference file>  Set to modified date/time of reference file",
        "      filec=<reference file> Set to creation date/time of reference file",
        "      filea=<reference file> Set to last access date/time of reference file",
        "       add=<amount>          Add an amount to the date",
        "       sub=<amount>          Subtract an amount from the date",
        "           <amount> is the number of 100-nanosecond intervals since",
        "             January 1, 1601 (e.g. 1 minute is 600000000)",
        "",
        "  Options, datepart and directory can be specified in any order",
        "  One-letter options can be joined: -PR is -P -R",
        "  After -- every argument is a file specification: put -- before unquoted",
        "  patterns when file names may contain = or begin with - (stampra hour=10 -- *.jpg)",
        "  $=current e.g. hour=$  means set the Hour to the current hour",
        "  No date parts = Now",
        "  (write now for the current date and time; without any date part nothing is changed)",
        "",
        "  taken (or exiftaken) reads every selected file and knows photos and videos by their",
        "  contents: JPEG, TIFF, camera raw (DNG CR2 CR3 NEF NRW ARW SR2 ORF RW2 PEF ERF 3FR",
        "  SRW), HEIC/HEIF/AVIF, PNG, WebP, PSD, and MP4/MOV/M4V/3GP videos. Other files keep",
        "  their dates without a message. Photos: DateTimeOriginal, else DateTimeDigitized,",
        "  else DateTime, with their sub-seconds, as local time; where the photo records",
        "  OffsetTimeOriginal with DateTimeOriginal, that offset wins over local time.",
        "  Videos: the movie header's creation time, which is UTC.",
        "",
        "  Whenever a decimal value appears, + or - can be used to change it relative to the",
        "  current time. e.g. day=+3 adds 3 to the current day, day=-3 removes 3 days",
        "",
        "  -dateformat=d/m/y | y/m/d etc if you can't work with the system short date format",
        "  -utc      Date and time parts are UTC, not local time (a -REPORT line names the",
        "            repeated hour at the end of daylight saving with it)",
        "  -restoring  As the first argument: a line of a -REPORT file. Default parameters,",
        "            the STAMPRA variable and the ignore list do not apply; the last argument",
        "            is the path of exactly one entry, and a missing one gives exit code 1",
        "  -restore=<file>  Restores a -REPORT file in one run, alone as the only argument:",
        "            a .BAT file on Windows, an sh script on Linux and macOS, each on its own",
        "            system. Every line is checked first, and a line the report does not",
        "            write stops it with nothing changed (exit code 1)",
        "  -support  Technical support",
        "  -lumivar  To go to the Vantorelle web site",
        "  -stampra  To go to the Stampra home page",
        "  -manual   To display the Stampra user manual",
        "  -w        Display welcome/help screen",
    };
    // One write for the whole text: a line at a time costs a system call per line.
    std::string text;
    for (const char* line : kBefore) (text += line) += '\n';
    text += " d= or date=<" + run.settings.dateFormat + ">      (Note: 4 digit year)\n";
    for (const char* line : kAfter) (text += line) += '\n';
    run.consoleWrite(text);
}

void ShowWelcome(RunContext& run) {
    const std::string lines[] = {
        "Stampra is a command line tool that can easily be automated to change folder",
        "and file last modification date, creation date or last access date.",
        "",
        "Don't forget to visit Vantorelle's homepage:",
        "",
        std::string("  ") + kMakerHomePage,
        "",
        "Here you can download updates, join mailing lists, leave comments,",
        "suggestions or bug reports, as well as try out our other products.",
        "Technical support is available at",
        "",
        std::string("  ") + kSupportPage,
        "",
        "Type stampra -? for help",
    };
    for (const auto& line : lines) run.consoleWriteLine(line);
}

}  // namespace stampra
