#include "commandline/Options.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>

#include "CommonUtils/LoggingUnit.h"
#include "commandline/DatePart.h"
#include "commandline/HelpTexts.h"
#include "files/Report.h"
#include "base/Path.h"
#include "base/Text.h"
#include "base/Error.h"

namespace stampra {
namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

void Say(RunContext& run, const std::string& message) {
    if (!run.settings.quiet) run.consoleWriteLine(message);
}

void SetFolderMode(RunContext& run, FolderMode mode, const char* message) {
    run.settings.folderMode = mode;
    run.settings.changeFields = 0;
    Say(run, message);
}

void WriteReportHeader(RunContext& run) {
    run.platform.console().holdStdoutLines();
    const ReportForm& form = ReportFormOf(run.platform.env().pathRules());
    if (form.batchFile) run.platform.console().stdoutAsBatchFile();
    for (size_t k = 0; k < form.header.size(); ++k) {
        if (k == form.restoreLineAfter) run.stdoutLine(form.restoreLine);
        run.stdoutLine(form.header[k]);
    }
}

std::string ManualPath(RunContext& run) {
    auto& env = run.platform.env();
    const std::string folder = FolderPart(env.programPath(), env.pathRules().separators);
    const std::string beside = folder + "readme.txt";
    // An installed program (bin/) keeps its manual in the documentation folder of its prefix.
    const std::string installed = folder + ".." + env.pathRules().separator + "share" +
                                  env.pathRules().separator + "doc" + env.pathRules().separator + "stampra" +
                                  env.pathRules().separator + "readme.txt";
    auto& files = run.platform.files();
    if (!files.lookUp(beside).ok() && files.lookUp(installed).ok()) return installed;
    return beside;
}

// Every option and selector, in the order the forms are tested. Prefix forms match any
// argument that begins with them; the others only the whole argument.
enum class Opt {
    Confirm, Modified, LastAccess, Creation, Keyword, All, Quiet, DirOldest, DirNewest, Report,
    IgnoreFiles, IgnoreDirs, IgnoreHidden, DateFormat, DirFix, OnlyDirs, OnlyFiles, FileFix,
    Preview, ReadOnly, Recurse, Welcome, Support, Manual, HomePage, MakerPage, Depth, Utc, Restoring,
    Restore
};

struct Form {
    std::string_view text;
    Opt opt;
    bool prefix = false;
};

constexpr Form kForms[] = {
    {"-C", Opt::Confirm},
    {"-MODIFIED", Opt::Modified}, {"-MODIFY", Opt::Modified}, {"MODIFIED=", Opt::Modified}, {"MODIFY=", Opt::Modified},
    {"-LASTACCESS", Opt::LastAccess}, {"-ACCESS", Opt::LastAccess}, {"LASTACCESS=", Opt::LastAccess}, {"ACCESS=", Opt::LastAccess},
    {"-CREATION", Opt::Creation}, {"-CREATED", Opt::Creation}, {"-CREATE", Opt::Creation},
    {"CREATION=", Opt::Creation}, {"CREATED=", Opt::Creation}, {"CREATE=", Opt::Creation},
    {"EXIF", Opt::Keyword}, {"EXIFDATE", Opt::Keyword}, {"NOW", Opt::Keyword},
    {"TAKEN", Opt::Keyword}, {"EXIFTAKEN", Opt::Keyword},
    {"CURRENT_CREATE", Opt::Keyword}, {"CURRENT_CREATED", Opt::Keyword},
    {"CURRENT_MODIFY", Opt::Keyword}, {"CURRENT_MODIFIED", Opt::Keyword},
    {"CURRENT_ACCESS", Opt::Keyword}, {"CURRENT_ACCESSED", Opt::Keyword},
    {"-ALL", Opt::All}, {"ALL=", Opt::All}, {"ALL", Opt::All},
    {"-QUIET", Opt::Quiet},
    {"-DIROLDEST", Opt::DirOldest},
    {"-DIRNEWEST", Opt::DirNewest},
    {"-REPORT", Opt::Report},
    {"-IGNORE=", Opt::IgnoreFiles, true},
    {"-IGNOREDIR=", Opt::IgnoreDirs, true},
    {"-IGNOREHIDDEN", Opt::IgnoreHidden},
    {"-DATEFORMAT=", Opt::DateFormat, true},
    {"-DIRFIX", Opt::DirFix},
    {"-ONLYDIRS", Opt::OnlyDirs},
    {"-ONLYFILES", Opt::OnlyFiles},
    {"-FILEFIX", Opt::FileFix},
    {"-P", Opt::Preview},
    {"-READONLY", Opt::ReadOnly},
    {"-R", Opt::Recurse},
    {"-W", Opt::Welcome},
    {"-SUPPORT", Opt::Support},
    {"-MANUAL", Opt::Manual},
    {"-STAMPRA", Opt::HomePage},
    {"-LUMIVAR", Opt::MakerPage},
    {"-DEPTH=", Opt::Depth, true},
    {"-UTC", Opt::Utc},
    {kRestoringSwitch, Opt::Restoring},
    {"-RESTORE=", Opt::Restore, true},
};

// The value of an -IGNORE= or -IGNOREDIR= argument, in the argument's own letter case.
void Ignore(RunContext& run, const std::string& argument, bool dirs) {
    // Counted in characters: upper-casing may have changed the byte length of the prefix (ı).
    const size_t prefixBytes = FirstChars(argument, dirs ? 11 : 8).size();
    const std::string value = FirstChars(std::string_view(argument).substr(prefixBytes), kMaxValueChars);
    Say(run, (dirs ? "Ignoring dirs:" : "Ignoring files:") + value);
    auto& s = run.settings;
    if (dirs) return AddIgnoreNames(s.ignoreDirs, value);
    // The default names stand until the first -IGNORE= names the list itself.
    if (!s.ignoreFilesReplaced) s.ignoreFiles.clear();
    s.ignoreFilesReplaced = true;
    AddIgnoreNames(s.ignoreFiles, value);
}

void Apply(RunContext& run, Opt opt, const std::string& argument, const std::string& upper) {
    auto& s = run.settings;
    switch (opt) {
        case Opt::Confirm: s.confirmEach = true; Say(run, "Confirming each change individually"); break;
        case Opt::Modified: s.changeFields |= kFieldModified; Say(run, "Date: Modified"); break;
        case Opt::LastAccess: s.changeFields |= kFieldLastAccess; Say(run, "Date: Last Access"); break;
        case Opt::Creation: s.changeFields |= kFieldCreation; Say(run, "Date: Creation"); break;
        case Opt::Keyword: ParseDatePart(run, argument, upper); break;
        case Opt::All: s.changeFields |= kFieldModified | kFieldLastAccess | kFieldCreation; Say(run, "Changing All Dates"); break;
        case Opt::Quiet: Say(run, "Quiet mode"); s.quiet = true; break;
        case Opt::DirOldest: SetFolderMode(run, FolderMode::DirOldest, "Setting DIR to oldest file date"); break;
        case Opt::DirNewest: SetFolderMode(run, FolderMode::DirNewest, "Setting DIR to newest file date"); break;
        case Opt::Report:
            Say(run, "Generating .BAT report - use output redirection to save output file");
            WriteReportHeader(run);
            s.folderMode = FolderMode::Report;
            break;
        case Opt::IgnoreFiles: Ignore(run, argument, false); break;
        case Opt::IgnoreDirs: Ignore(run, argument, true); break;
        case Opt::DateFormat: SetDateFormat(run, FirstChars(upper.substr(12), kMaxValueChars)); break;
        case Opt::Depth: break;
        case Opt::Utc: s.utcDates = true; Say(run, "Dates and times in UTC"); break;
        case Opt::Restoring:
            throw StampraError(std::string(kRestoringSwitch) + " works only as the first argument");
        case Opt::Restore: throw StampraError("-RESTORE= works only as the first argument, alone");
        case Opt::IgnoreHidden: s.ignoreHidden = true; Say(run, "Ignoring hidden files"); break;
        case Opt::DirFix: SetFolderMode(run, FolderMode::DirFix, "Setting DIR creation date to oldest file, modify to newest file"); break;
        case Opt::OnlyDirs: s.onlyDirs = true; Say(run, "Only processing DIRS"); break;
        case Opt::OnlyFiles: s.onlyFiles = true; Say(run, "Only processing FILES"); break;
        case Opt::FileFix: s.fileFix = true; s.changeFields |= kFieldCreation; Say(run, "Fixing files with modified < create date"); break;
        case Opt::Preview: s.preview = true; run.consoleWriteLine("** Preview mode **"); break;
        case Opt::ReadOnly: s.changeReadOnly = true; Say(run, "Change read only files"); break;
        case Opt::Recurse: s.recurse = true; Say(run, "Processing subfolders"); break;
        case Opt::Welcome: ShowWelcome(run); throw ProgramExit{0};
        case Opt::Support:
            run.consoleWriteLine("Starting Web browser to show Vantorelle support page.");
            OpenDocument(run, kSupportPage);
        case Opt::Manual:
            run.consoleWriteLine("Starting program to display Stampra help manual");
            OpenDocument(run, ManualPath(run));
        case Opt::HomePage:
            run.consoleWriteLine("Starting Web browser for Stampra homepage");
            OpenDocument(run, kProductHomePage);
        case Opt::MakerPage:
            run.consoleWriteLine("Starting Web browser to show Vantorelle home page.");
            OpenDocument(run, kMakerHomePage);
    }
}

// The form an argument matches, the first in the table's order, or nothing. The first two
// letters are compared before the whole form: every form has two at least, and a start parses
// only a few arguments, so a scan costs less than building an index would.
const Form* FormOf(std::string_view upper) {
    static_assert(std::all_of(std::begin(kForms), std::end(kForms), [](const Form& f) { return f.text.size() > 1; }));
    if (upper.size() < 2) return nullptr;
    for (const Form& f : kForms) {
        if (f.text[0] != upper[0] || f.text[1] != upper[1]) continue;
        if (f.prefix ? StartsWith(upper, f.text) : upper == f.text) return &f;
    }
    return nullptr;
}

// The whole-argument form "-X" of a one-letter option, or nothing.
const Form* LetterOption(char letter) {
    const char text[] = {'-', letter};
    const Form* f = FormOf(std::string_view(text, 2));
    return f && !f->prefix ? f : nullptr;
}

// "-PR", "-RP", "-PRC": one-letter options written together, each letter one option.
bool IsLetterBundle(const std::string& upper) {
    if (upper.size() < 3 || upper[0] != '-') return false;
    for (size_t i = 1; i < upper.size(); ++i)
        if (LetterOption(upper[i]) == nullptr) return false;
    return true;
}

[[noreturn]] void RefuseUnknownOption(RunContext& run, const std::string& argument, ArgSource source) {
    const char* where = source == ArgSource::DefaultParams    ? " in the default parameters"
                        : source == ArgSource::OptionVariable ? " in the variable STAMPRA"
                                                              : "";
    const std::string named = std::string(".") + run.platform.env().pathRules().separator + argument;
    throw StampraError("Unknown option " + argument + where + "\nSee stampra -? for the options; name a file " +
                       "whose name begins with - as " + named + " or after --");
}

}  // namespace

void AddIgnoreNames(std::vector<std::string>& list, const std::string& value) {
    std::string rest = UpperCase(value);
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        if (comma == std::string::npos) {
            list.push_back(rest);
            return;
        }
        if (comma > 0) list.push_back(rest.substr(0, comma));
        rest.erase(0, comma + 1);
    }
}

void NameFileSpec(RunContext& run, const std::string& spec, ArgSource source) {
    run.settings.fileSpec = spec;
    if (source == ArgSource::CommandLine) run.settings.commandLineFileSpecs.push_back(spec);
}

void OpenDocument(RunContext& run, const std::string& document) {
    auto& env = run.platform.env();
    if (!env.openDocument(document)) {
        if (!env.openDocumentFallback(document)) {
            if (env.copyToClipboard(document))
                throw StampraError("Shell command failed. It has been copied to the clipboard.\n" + document);
            throw StampraError("Shell command failed.\n" + document);
        }
        run.consoleWriteLine("Error: " + document + " - ");
    }
    throw ProgramExit{0};
}

void ParseArgument(RunContext& run, const std::string& argument, ArgSource source) {
    const std::string upper = UpperCase(argument);
    if (const Form* f = FormOf(upper)) return Apply(run, f->opt, argument, upper);
    if (IsLetterBundle(upper)) {
        for (size_t i = 1; i < upper.size(); ++i) Apply(run, LetterOption(upper[i])->opt, argument, upper);
        return;
    }
    // A typo of an option must never become a file specification that a run writes to.
    if (!upper.empty() && upper[0] == '-' && !NamesDatePart(upper) && !IsDebugSwitch(argument) &&
        !IsLogLevelSwitch(argument))
        RefuseUnknownOption(run, argument, source);
    if (upper.find('=') != std::string::npos) {
        // An unknown part name makes the argument the file specification; keep it in the
        // command line's list too when the date-part side named it directly.
        const size_t changes = run.changeList.size();
        const size_t specs = run.settings.commandLineFileSpecs.size();
        ParseDatePart(run, argument, upper);
        if (source == ArgSource::CommandLine && run.changeList.size() == changes &&
            run.settings.commandLineFileSpecs.size() == specs && run.settings.fileSpec == argument)
            run.settings.commandLineFileSpecs.push_back(argument);
        return;
    }
    NameFileSpec(run, argument, source);
}

}  // namespace stampra
