#include "driver/Main.h"

#include <algorithm>
#include <optional>

#include "commandline/ArgSplit.h"
#include "commandline/DatePart.h"
#include "commandline/HelpTexts.h"
#include "commandline/Options.h"
#include "CommonUtils/LoggingUnit.h"
#include "base/Path.h"
#include "base/Text.h"
#include "base/Error.h"
#include "driver/WinErrTrap.h"
#include "files/Report.h"
#include "files/Restore.h"
#include "run/Change.h"
#include "run/WalkedFolders.h"
#include "files/Walker.h"

namespace stampra {
namespace {

// The file specification that stands for the list on standard input; a file named so is ./-
constexpr char kStdinSpec[] = "-";

void WalkAndApplyTopFolderRule(RunContext& run, const std::string& folder, const std::string& mask) {
    FILETIME oldest, newest;
    if (WalkFolder(run, folder, mask, oldest, newest)) ApplyTopFolderRule(run, folder, oldest, newest);
}

// The command line as this platform splits it, the program itself first.
std::vector<std::string> CommandLineArguments(Environment& env) {
    if (auto line = env.commandLine()) return SplitCommandLine(*line);
    return env.arguments();
}

// The arguments after the program's own name.
std::vector<std::string> ProgramArguments(Environment& env) {
    std::vector<std::string> args = CommandLineArguments(env);
    if (!args.empty()) args.erase(args.begin());
    // An empty argument (an unset shell variable) names nothing, not the current folder.
    std::erase(args, std::string());
    return args;
}

bool IsHelpArgument(const std::string& a) { return a.find('?') != std::string::npos || a == "--help"; }

bool IsRestoreArgument(const std::string& a) {
    return UpperCase(a.substr(0, std::string_view(kRestoreSwitch).size())) == kRestoreSwitch;
}

// After "--" every argument is a file specification, whatever it looks like.
void ParseAll(RunContext& run, const std::vector<std::string>& args, ArgSource source) {
    bool onlyFileSpecs = false;
    // Where each specification is run, "-" names standard input as the list, after "--" too.
    const bool stdinDash = source == ArgSource::CommandLine && !run.platform.env().pathRules().lastFileSpecWins;
    for (const auto& a : args) {
        if (onlyFileSpecs || (stdinDash && a == kStdinSpec))
            NameFileSpec(run, a, source);
        else if (a == "--")
            onlyFileSpecs = true;
        else
            ParseArgument(run, a, source);
    }
}

// A NUL would cut the text short where the system reads it; such a line is refused whole.
void RefuseNul(std::string_view text, size_t lineNumber, const std::string& where) {
    const size_t nul = text.find('\0');
    if (nul == std::string_view::npos) return;
    for (size_t i = 0; i < nul; ++i)
        if (text[i] == '\n') ++lineNumber;
    throw StampraError("Line " + std::to_string(lineNumber) + " of " + where +
                       " holds a NUL character; remove it and run again. Nothing was changed.");
}

std::vector<std::string> DefaultParamsArguments(Environment& env) {
    std::string text = env.defaultParams();
    // Editors may begin a UTF-8 file with a byte-order mark; it is no part of the first option.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    RefuseNul(text, 1, env.defaultParamsName());
    return SplitParams(text);
}

// The whole list first: a line that cannot be run, or a list that cannot be read, ends the run
// before any entry is touched.
std::vector<std::string> StdinFileSpecs(Console& console) {
    std::vector<std::string> specs;
    std::string line;
    while (console.stdinLine(line)) {
        RefuseNul(line, specs.size() + 1, "standard input");
        specs.push_back(line);
    }
    return specs;
}

bool NothingToChange(const RunContext& run) {
    return run.changeList.empty() && run.settings.folderMode == FolderMode::Normal && !run.settings.fileFix;
}

// "Entries: 2 changed, 3 passed over (1 read-only, 1 ignored, 1 same date), 1 failed"
std::string Summary(const RunContext& run) {
    const RunSettings& s = run.settings;
    const RunTally& t = run.tally;
    const FolderMode mode = s.folderMode;
    const bool folders = mode != FolderMode::Normal && mode != FolderMode::Report;
    std::string line = folders ? "Folders: " : "Entries: ";
    line += std::to_string(t.changed);
    line += mode == FolderMode::Report ? " reported" : s.preview ? " would be changed" : " changed";
    const std::pair<uint32_t, const char*> reasons[] = {{t.readOnly, "read-only"},   {t.ignored, "ignored"},
                                                        {t.sameDate, "same date"},   {t.answeredNo, "answered No"},
                                                        {t.notFile, "not a file"},   {t.notFolder, "not a folder"}};
    uint32_t passed = 0;
    std::string why;
    for (const auto& [count, reason] : reasons) {
        if (count == 0) continue;
        passed += count;
        why += why.empty() ? " (" : ", ";
        why += std::to_string(count) + " " + reason;
    }
    line += ", " + std::to_string(passed) + " passed over";
    if (!why.empty()) line += why + ")";
    line += ", " + std::to_string(t.failed) + " failed";
    return line;
}

// A specification that matched nothing: a typed name that is not there is a failure; a
// wildcard that matches nothing only a notice.
void SayNoMatch(RunContext& run, const std::string& spec, const std::string& mask) {
    const RunSettings& s = run.settings;
    if (s.restoring || (s.folderMode != FolderMode::Normal && s.folderMode != FolderMode::Report)) return;
    // The logging switches reach here as specifications; the start-up log took them already.
    if (IsDebugSwitch(spec) || IsLogLevelSwitch(spec)) return;
    const bool wildcard = mask.find_first_of("*?") != std::string::npos;
    if (wildcard && s.quiet) return;
    run.consoleWriteLine("No entry matches " + spec);
    if (wildcard) return;
    run.markFailed();
    ++run.tally.failed;
}

// Flushes what standard output still holds; an error ends the run like any other.
void FlushStdout(RunContext& run) { run.platform.console().flushStdout(); }

// A line of a date report restores exactly what it recorded: the defaults of whoever runs it
// do not apply.
void BeginRestoring(RunSettings& s) {
    s.restoring = true;
    s.quiet = true;
    s.ignoreFiles.clear();
}

// Each line of the script as its own start of the program would run it, in this process.
int RestoreRun(RunContext& run, const std::vector<std::string>& args, const FileSpecProcessor& processor) {
    if (args.size() > 1) throw StampraError(std::string(kRestoreSwitch) + " takes no other argument");
    const std::string script = args[0].substr(std::string_view(kRestoreSwitch).size());
    if (script.empty()) throw StampraError(std::string(kRestoreSwitch) + " needs the report's file: -RESTORE=<file>");
    const RunSettings initial = run.settings;
    // A line's options only set settings, and quietly: the same options give the same settings,
    // and most lines have the options of the line before.
    std::optional<std::vector<std::string>> lastOptions;
    RunSettings lastSettings;
    return RestoreScript(run, script, [&](RunContext& r, const RestoringLine& line) {
        r.changeList.clear();
        // The walk's memory of what it did is a start's own: kept from line to line, it would
        // grow with every name, and each line would search all the names before it.
        if (r.walkedFolders) r.walkedFolders->clear();
        if (lastOptions == line.options) {
            r.settings = lastSettings;
        } else {
            r.settings = initial;
            BeginRestoring(r.settings);
            ParseAll(r, line.options, ArgSource::CommandLine);
            lastOptions = line.options;
            lastSettings = r.settings;
        }
        AddReportedDate(r, line.date);
        NameFileSpec(r, line.path, ArgSource::CommandLine);
        if (r.settings.changeFields == 0) r.settings.changeFields = kFieldModified;
        RunFileSpecs(r, processor);
    });
}

int Sequence(RunContext& run, const FileSpecProcessor& processor) {
    auto& env = run.platform.env();
    auto& s = run.settings;

    const std::string versionText = VersionText(env.programVersion());
    SetErrorReportInfo(kProgramName, versionText);

    const std::string localeFormat = run.platform.clock().shortDateFormat();
    if (!localeFormat.empty()) {
        s.dateFormat = UpperCase(localeFormat);
        s.shortDateFormat = localeFormat;
    }
    s.fileSpec = env.pathRules().defaultFileSpec;

    std::vector<std::string> args = ProgramArguments(env);
    if (!args.empty() && IsRestoreArgument(args[0])) return RestoreRun(run, args, processor);

    // A line of a date report restores exactly what it recorded: the defaults of whoever runs
    // it do not apply, and its last argument is its path, whatever that path looks like.
    std::string restoringPath;
    if (!args.empty() && UpperCase(args[0]) == kRestoringSwitch) {
        BeginRestoring(s);
        args.erase(args.begin());
        if (args.empty()) throw StampraError(std::string(kRestoringSwitch) + " needs a path as its last argument");
        restoringPath = args.back();
        args.pop_back();
    } else {
        ParseAll(run, DefaultParamsArguments(env), ArgSource::DefaultParams);
        if (auto value = env.optionVariable(); value && !value->empty())
            ParseAll(run, SplitParams(*value), ArgSource::OptionVariable);
    }

    if (!args.empty() && args[0] == "--version") {
        run.stdoutLine(BannerLine(versionText));
        return 0;
    }
    if (!s.quiet) {
        run.consoleWriteLine(BannerLine(versionText));
        run.consoleWriteLine("");
    }
    if (!args.empty() && IsHelpArgument(args[0])) {
        ShowUsage(run);
        return 0;
    }
    ParseAll(run, args, ArgSource::CommandLine);
    if (s.restoring) NameFileSpec(run, restoringPath, ArgSource::CommandLine);

    if (s.changeFields == 0) s.changeFields = kFieldModified;
    RunFileSpecs(run, processor);
    if (s.folderMode == FolderMode::Report) WriteReportEnd(run);
    // A result that cannot be written is a failure; "Done" would claim otherwise.
    FlushStdout(run);
    run.endProgress();
    if (!s.quiet && !NothingToChange(run)) run.consoleWriteLine(Summary(run));
    if (!s.quiet) run.consoleWriteLine("Done");
    return run.failureReported ? 1 : 0;
}

}  // namespace

bool WritesNoLogs(Environment& env) {
    const std::vector<std::string> args = ProgramArguments(env);
    return !args.empty() && (args[0] == "--version" || (IsHelpArgument(args[0]) && !IsRestoreArgument(args[0])));
}

SplitSpec SplitFileSpec(const std::string& spec, const PathRules& rules) {
    PathParts parts = SplitPath(spec, rules.separators);
    SplitSpec out{parts.folder.empty() ? "." : std::move(parts.folder), std::move(parts.name)};
    if (out.mask.empty()) out.mask = "*.*";
    if (out.folder.back() != rules.separator) out.folder += rules.separator;
    return out;
}

void RunFileSpecs(RunContext& run, const FileSpecProcessor& processor) {
    const auto& s = run.settings;
    const PathRules& rules = run.platform.env().pathRules();
    // Where the last specification does not win, every one the command line named is run.
    const std::vector<std::string> specs =
        (!rules.lastFileSpecWins && !s.commandLineFileSpecs.empty()) ? s.commandLineFileSpecs
                                                                     : std::vector<std::string>{s.fileSpec};
    if (NothingToChange(run)) {
        for (const auto& spec : specs) run.consoleWriteLine("Folder " + spec);
        run.consoleWriteLine("** No changes specified - use stampra /? for help");
        // A report line without its date restores nothing: that is no success.
        if (s.restoring) run.failureReported = true;
        return;
    }
    auto processOne = [&](const std::string& spec) {
        const SplitSpec split = SplitFileSpec(spec, rules);
        if (processor) {
            processor(run, split.folder, split.mask);
            return;
        }
        const uint32_t reached = run.tally.reached;
        WalkAndApplyTopFolderRule(run, split.folder, split.mask);
        if (run.tally.reached == reached) SayNoMatch(run, spec, split.mask);
    };
    Console& console = run.platform.console();
    const bool listGiven = console.inputRedirected() && !s.restoring;
    if (rules.lastFileSpecWins) {
        // A redirected standard input is the list, whatever the command line names.
        for (const auto& spec : listGiven ? StdinFileSpecs(console) : specs) processOne(spec);
        return;
    }
    // The command line's specifications win: standard input is the list only without them,
    // or where "-" names it. A loop that feeds names to each run must not have them taken.
    const bool named = !s.commandLineFileSpecs.empty();
    const bool dash = std::find(specs.begin(), specs.end(), kStdinSpec) != specs.end();
    // The whole list first, before any entry is touched.
    const std::vector<std::string> list = listGiven && (!named || dash) ? StdinFileSpecs(console)
                                                                        : std::vector<std::string>{};
    if (!named && listGiven) {
        for (const auto& spec : list) processOne(spec);
        return;
    }
    for (const auto& spec : specs) {
        if (spec != kStdinSpec) processOne(spec);
        else
            for (const auto& listed : list) processOne(listed);
    }
}

int RunProgram(Platform& platform, const FileSpecProcessor& processor) {
    RunContext run(platform);
    try {
        const int code = Sequence(run, processor);
        FlushStdout(run);
        return code;
    } catch (const StampraError& e) {
        try {
            FlushStdout(run);
        } catch (const StampraError&) {
            // The first error is the one to tell.
        }
        run.consoleWriteLine(e.what());
        return 1;
    } catch (const ProgramExit& e) {
        try {
            FlushStdout(run);
        } catch (const StampraError& flushError) {
            run.consoleWriteLine(flushError.what());
            return 1;
        }
        return e.code;
    } catch (...) {
        // An error of another kind ends the program with the unhandled-error report; the
        // results written so far belong in front of it, not lost with the buffer.
        try {
            FlushStdout(run);
        } catch (const StampraError&) {
        }
        throw;
    }
}

}  // namespace stampra
