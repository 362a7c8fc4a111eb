#include <gtest/gtest.h>

#include <stdexcept>

#include "commandline/Options.h"
#include "base/Error.h"
#include "run/WalkedFolders.h"
#include "support/RunHarness.h"

namespace stampra::test {
namespace {

const std::string kBanner = "Stampra v6.5 x64  Copyright (c) Vantorelle - changes file and folder dates";
using Lines = std::vector<std::string>;
using Pairs = std::vector<std::pair<std::string, std::string>>;

}  // namespace

TEST(RunSequence, NothingToChangeWritesBannerFolderNoticeAndDone) {
    RunHarness h;
    EXPECT_EQ(h.Run({}), 0);
    EXPECT_EQ(h.ConsoleLines(), (Lines{kBanner, "", "Folder ./*.*", "** No changes specified - use stampra /? for help", "Done"}));
    EXPECT_TRUE(h.p.memConsole.stdoutLines.empty());
    EXPECT_TRUE(h.processed.empty());
}

TEST(RunSequence, NoChangesLinesAppearEvenWhenQuiet) {
    RunHarness h;
    h.p.memEnv.optionVar = "-QUIET";
    EXPECT_EQ(h.Run({"*.txt"}), 0);
    EXPECT_EQ(h.ConsoleLines(), (Lines{"Quiet mode", "Folder *.txt", "** No changes specified - use stampra /? for help"}));
}

TEST(RunSequence, BannerAndDoneFollowQuietFromEachSource) {
    const struct {
        std::string defaults;
        std::optional<std::string> variable;
        std::vector<std::string> args;
        bool banner, done;
    } cases[] = {
        {"-QUIET", std::nullopt, {}, false, false},
        {"", "-QUIET", {}, false, false},
        {"", "-quiet", {}, false, false},
        {"", std::nullopt, {"-QUIET"}, true, false},
        {"", "", {}, true, true},
    };
    for (const auto& c : cases) {
        RunHarness h;
        h.p.memEnv.defaults = c.defaults;
        h.p.memEnv.optionVar = c.variable;
        EXPECT_EQ(h.Run(c.args), 0);
        EXPECT_EQ(h.Said(kBanner), c.banner) << c.defaults << c.variable.value_or("");
        EXPECT_EQ(h.Said("Done"), c.done) << c.defaults << c.variable.value_or("");
    }
}

TEST(RunSequence, SourcesAreParsedDefaultsThenVariableThenCommandLine) {
    RunHarness h;
    h.p.memEnv.defaults = "-R a.txt";
    h.p.memEnv.optionVar = "-P \"b c.txt\"";
    EXPECT_EQ(h.Run({"-C"}), 0);
    EXPECT_EQ(h.ConsoleLines(), (Lines{"Processing subfolders", "** Preview mode **", kBanner, "", "Confirming each change individually",
                                       "Folder b c.txt", "** No changes specified - use stampra /? for help", "Done"}));
}

TEST(RunSequence, LastSpecificationWinsOnWindowsAndEachCommandLineOneRunsOnPosix) {
    const std::vector<std::string> args = {"-DIROLDEST", "a\\x.txt", "b/", "c"};
    RunHarness win;
    win.p.memEnv.rules = {"\\:", '\\', ".\\*.*", true, false, false};
    win.p.memEnv.defaults = "d:\\defaults\\";
    EXPECT_EQ(win.Run(args), 0);
    EXPECT_EQ(win.processed, (Pairs{{".\\", "c"}}));

    RunHarness posix;
    posix.p.memEnv.defaults = "from-defaults";
    EXPECT_EQ(posix.Run(args), 0);
    EXPECT_EQ(posix.processed, (Pairs{{"./", "a\\x.txt"}, {"b/", "*.*"}, {"./", "c"}}));

    // Without one on the command line, the last one of the other sources is run.
    RunHarness fromVariable;
    fromVariable.p.memEnv.defaults = "first/";
    fromVariable.p.memEnv.optionVar = "-DIRFIX second/";
    EXPECT_EQ(fromVariable.Run({}), 0);
    EXPECT_EQ(fromVariable.processed, (Pairs{{"second/", "*.*"}}));
}

TEST(RunSequence, NoChangesNamesEverySpecificationThatWouldHaveRun) {
    RunHarness h;
    EXPECT_EQ(h.Run({"a.jpg", "-R", "b.jpg"}), 0);
    EXPECT_EQ(h.ConsoleLines(), (Lines{kBanner, "", "Processing subfolders", "Folder a.jpg", "Folder b.jpg",
                                       "** No changes specified - use stampra /? for help", "Done"}));
}

TEST(RunSequence, QuestionMarkInTheFirstArgumentOnlyShowsUsage) {
    for (const std::string first : {"/?", "-?", "file?.txt", "--help"}) {
        RunHarness h;
        EXPECT_EQ(h.Run({first, "-R", "-W"}), 0);
        const auto lines = h.ConsoleLines();
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[0], kBanner);
        EXPECT_EQ(lines[2], "Synopsis:");
        EXPECT_EQ(lines.back(), "  -w        Display welcome/help screen");
        EXPECT_EQ(lines.size(), 95u);
        EXPECT_FALSE(h.Said("Processing subfolders"));
    }
    // Later, -? is an unknown option like any other.
    RunHarness second;
    EXPECT_EQ(second.Run({"-DIRFIX", "-?"}), 1);
    EXPECT_FALSE(second.Said("Synopsis:"));
    EXPECT_TRUE(second.Said("Unknown option -?"));
    EXPECT_TRUE(second.processed.empty());
}

TEST(RunSequence, UsageShowsTheDateFormatOfTheEarlierSourcesAndNoBannerWhenQuiet) {
    RunHarness h;
    h.p.memEnv.optionVar = "-QUIET -DATEFORMAT=y/m/d";
    EXPECT_EQ(h.Run({"-?", "-DATEFORMAT=d.m.y"}), 0);
    const auto lines = h.ConsoleLines();
    EXPECT_EQ(lines[0], "Quiet mode");
    EXPECT_EQ(lines[1], "Synopsis:");
    EXPECT_TRUE(h.Said(" d= or date=<Y/M/D>      (Note: 4 digit year)"));

    RunHarness locale;
    locale.p.memClock.dateFormat = "dd/MM/yyyy";
    EXPECT_EQ(locale.Run({"/?"}), 0);
    EXPECT_TRUE(locale.Said(" d= or date=<DD/MM/YYYY>      (Note: 4 digit year)"));
}

TEST(RunSequence, LocaleGivesDateOrderUpperCasedAndTheWritingPatternUnchanged) {
    RunHarness h;
    h.p.memClock.dateFormat = "d.M.yyyy";
    RunSettings seen;
    h.p.memEnv.args = {"stampra", "-DIRFIX"};
    RunProgram(h.p, [&](RunContext& run, const std::string&, const std::string&) { seen = run.settings; });
    EXPECT_EQ(seen.dateFormat, "D.M.YYYY");
    EXPECT_EQ(seen.shortDateFormat, "d.M.yyyy");

    RunHarness none;
    none.p.memClock.dateFormat = "";
    none.p.memEnv.args = {"stampra", "-DIRFIX"};
    RunProgram(none.p, [&](RunContext& run, const std::string&, const std::string&) { seen = run.settings; });
    EXPECT_EQ(seen.dateFormat, "M-D-Y");
}

TEST(RunSequence, VersionOptionPrintsTheBannerLineOnStandardOutput) {
    RunHarness h;
    h.p.memEnv.optionVar = "-QUIET";
    EXPECT_EQ(h.Run({"--version", "-R"}), 0);
    EXPECT_EQ(h.p.memConsole.stdoutLines, Lines{kBanner});
    EXPECT_EQ(h.p.memConsole.consoleText, "Quiet mode\n");
}

TEST(RunSequence, AnOptionThatEndsTheProgramFromTheVariableComesBeforeTheBanner) {
    RunHarness h;
    h.p.memEnv.optionVar = "-W";
    EXPECT_EQ(h.Run({"-R"}), 0);
    EXPECT_FALSE(h.Said(kBanner));
    EXPECT_FALSE(h.Said("Processing subfolders"));
    EXPECT_TRUE(h.Said("Type stampra -? for help"));
}

TEST(RunSequence, ChangeFieldsDefaultsToModifiedAfterAllArguments) {
    const struct {
        std::vector<std::string> args;
        int32_t fields;
    } cases[] = {
        {{"-DIRFIX"}, 1}, {{"-MODIFIED", "-DIROLDEST"}, 1}, {{"-DIROLDEST", "-CREATION"}, 4},
        {{"-FILEFIX"}, 4}, {{"-DIRFIX", "-ALL"}, 7},
    };
    for (const auto& c : cases) {
        RunHarness h;
        int32_t fields = -1;
        h.p.memEnv.args = c.args;
        h.p.memEnv.args.insert(h.p.memEnv.args.begin(), "stampra");
        RunProgram(h.p, [&](RunContext& run, const std::string&, const std::string&) { fields = run.settings.changeFields; });
        EXPECT_EQ(fields, c.fields) << c.args[0];
    }
}

// Where the last specification wins (Windows) a redirected standard input replaces the command
// line's; where each is run (POSIX) the command line wins, and the list is read only without
// one or where "-" names it, in its place.
TEST(RunSequence, RedirectedInputListsSpecificationsInOrder) {
    const Pairs list{{"/a/", "*.txt"}, {"/b/", "*.*"}, {"./", "*.*"}, {"./", "name with blanks "}, {"./", "c"}};
    const struct {
        bool lastWins;
        std::vector<std::string> args;
        Pairs processed;
    } cases[] = {
        {true, {"-DIRFIX", "ignored.txt"}, list},
        {false, {"-DIRFIX"}, list},
        {false, {"-DIRFIX", "named.txt"}, {{"./", "named.txt"}}},
        {false, {"-DIRFIX", "x", "-", "--", "-"},
         {{"./", "x"}, list[0], list[1], list[2], list[3], list[4], list[0], list[1], list[2], list[3], list[4]}},
    };
    for (const auto& c : cases) {
        RunHarness h;
        h.p.memEnv.rules.lastFileSpecWins = c.lastWins;
        h.p.memConsole.redirected = true;
        h.p.memConsole.stdinLines = {"/a/*.txt", "/b/", "", "name with blanks ", "c"};
        EXPECT_EQ(h.Run(c.args), 0) << c.args.back();
        EXPECT_EQ(h.processed, c.processed) << c.args.back();
        EXPECT_TRUE(h.Said("Done"));
    }
}

TEST(RunSequence, EmptyArgumentsAreNoneAndAfterDoubleDashEveryArgumentIsASpecification) {
    const struct {
        std::vector<std::string> args;
        std::string defaults;
        Pairs processed;
    } cases[] = {
        {{"-DIRFIX", "", "a.txt", ""}, "", {{"./", "a.txt"}}},
        {{"", "-DIRFIX", ""}, "", {{"./", "*.*"}}},
        {{"-DIRFIX", "--", "year=1999.jpg", "-x", "", "--", "-?"}, "", {{"./", "year=1999.jpg"}, {"./", "-x"}, {"./", "--"}, {"./", "-?"}}},
        {{}, "-DIRFIX -- -R", {{"./", "-R"}}},
    };
    for (const auto& c : cases) {
        RunHarness h;
        h.p.memEnv.defaults = c.defaults;
        EXPECT_EQ(h.Run(c.args), 0) << h.p.memConsole.consoleText;
        EXPECT_EQ(h.processed, c.processed) << h.p.memConsole.consoleText;
        EXPECT_FALSE(h.Said("Processing subfolders"));
    }
    RunHarness usage;
    EXPECT_EQ(usage.Run({"", "-?"}), 0);
    EXPECT_TRUE(usage.Said("Synopsis:"));
}

TEST(RunSequence, NulInTheDefaultsOrTheListIsRefusedNamingItsLineBeforeAnythingRuns) {
    using namespace std::string_literals;
    RunHarness defaults;
    defaults.p.memEnv.defaults = "-R\n-P x\0y"s;
    EXPECT_EQ(defaults.Run({"-DIRFIX"}), 1);
    EXPECT_TRUE(defaults.Said("Line 2 of the default parameters holds a NUL character; remove it and run again. Nothing was changed."))
        << defaults.p.memConsole.consoleText;
    EXPECT_FALSE(defaults.Said("Processing subfolders"));
    EXPECT_TRUE(defaults.processed.empty());

    RunHarness list;
    list.p.memConsole.redirected = true;
    list.p.memConsole.stdinLines = {"a.txt", "sub\0junk/*.txt"s, "c"};
    EXPECT_EQ(list.Run({"-DIRFIX"}), 1);
    EXPECT_TRUE(list.Said("Line 2 of standard input holds a NUL character; remove it and run again. Nothing was changed."))
        << list.p.memConsole.consoleText;
    EXPECT_TRUE(list.processed.empty());
    EXPECT_FALSE(list.Said("Done"));
}

TEST(RunSequence, DefaultParametersMayHoldOneOptionPerLineAfterAByteOrderMark) {
    RunHarness h;
    h.p.memEnv.defaults = "\xEF\xBB\xBF-P\r\n-R\n";
    EXPECT_EQ(h.Run({}), 0);
    EXPECT_TRUE(h.Said("** Preview mode **"));
    EXPECT_TRUE(h.Said("Processing subfolders"));
    EXPECT_TRUE(h.Said("Folder ./*.*"));
}

TEST(RunSequence, AListThatCannotBeReadEndsTheRunBeforeAnyOfItRuns) {
    RunHarness h;
    h.p.memConsole.redirected = true;
    h.p.memConsole.stdinLines = {"a.txt"};
    h.p.memConsole.stdinError = "Couldn't read the file specifications from standard input (I/O error 21)";
    EXPECT_EQ(h.Run({"-DIRFIX"}), 1);
    EXPECT_TRUE(h.Said("Couldn't read the file specifications from standard input (I/O error 21)"));
    EXPECT_TRUE(h.processed.empty());
    EXPECT_FALSE(h.Said("Done"));
}

TEST(RunSequence, RedirectedInputIsNotReadWhenNothingIsToChange) {
    RunHarness h;
    h.p.memConsole.redirected = true;
    h.p.memConsole.stdinLines = {"a", "b"};
    EXPECT_EQ(h.Run({"-R"}), 0);
    EXPECT_EQ(h.p.memConsole.stdinLines.size(), 2u);
    EXPECT_TRUE(h.Said("Folder ./*.*"));
}

TEST(RunSequence, EmptyRedirectedInputProcessesNothing) {
    for (const auto& args : {std::vector<std::string>{"-FILEFIX"}, std::vector<std::string>{"-FILEFIX", "-"}}) {
        RunHarness h;
        h.p.memConsole.redirected = true;
        EXPECT_EQ(h.Run(args), 0);
        EXPECT_TRUE(h.processed.empty());
        EXPECT_TRUE(h.Said("Done"));
    }
}

TEST(RunSequence, ExitCodes) {
    // An error that ends the run: its message, no "Done", exit code 1; earlier arguments count.
    RunHarness error;
    error.p.memEnv.openFails = error.p.memEnv.fallbackFails = error.p.memEnv.clipboardFails = true;
    EXPECT_EQ(error.Run({"-R", "-P", "-SUPPORT", "-C"}), 1);
    EXPECT_TRUE(error.Said("Processing subfolders"));
    EXPECT_TRUE(error.Said("** Preview mode **"));
    EXPECT_FALSE(error.Said("Confirming each change individually"));
    EXPECT_FALSE(error.Said("Done"));
    EXPECT_TRUE(error.processed.empty());

    // An "Error with" line during the run: the run goes on and ends with 1.
    RunHarness reported;
    reported.p.memEnv.args = {"stampra", "-DIRFIX", "a", "b"};
    int calls = 0;
    EXPECT_EQ(RunProgram(reported.p,
                         [&](RunContext& run, const std::string&, const std::string&) {
                             if (calls++ == 0) run.reportError("SetFileTime", 5);
                         }),
              1);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(reported.Said("Done"));

    // Results that cannot be written when the run ends: no "Done".
    RunHarness full;
    full.p.memConsole.flushError = "I/O error 28";
    EXPECT_EQ(full.Run({"-DIRFIX"}), 1);
    EXPECT_TRUE(full.Said("I/O error 28"));
    EXPECT_FALSE(full.Said("Done"));

    // A failed write to standard output ends the run with its message.
    RunHarness io;
    io.p.memEnv.args = {"stampra", "-REPORT"};
    EXPECT_EQ(RunProgram(io.p, [](RunContext&, const std::string&, const std::string&) { throw StampraError("I/O error 28"); }), 1);
    EXPECT_TRUE(io.Said("I/O error 28"));
    EXPECT_FALSE(io.Said("Done"));
}

TEST(RunSequence, AnErrorOfAnotherKindWritesOutTheResultsAndGoesOnToTheErrorReport) {
    RunHarness h;
    h.p.memEnv.args = {"stampra", "-DIRFIX"};
    h.p.memConsole.flushError = "I/O error 28";  // cleared by the flush; its failure is not told
    EXPECT_THROW(RunProgram(h.p, [](RunContext& run, const std::string&, const std::string&) {
                     run.stdoutLine("a.txt");
                     throw std::length_error("not ours");
                 }),
                 std::length_error);
    EXPECT_TRUE(h.p.memConsole.flushError.empty());
    EXPECT_FALSE(h.Said("I/O error 28"));
    EXPECT_FALSE(h.Said("Done"));
}

TEST(RunSequence, WindowsCommandLineIsSplitByTheProgramsOwnRule) {
    RunHarness h;
    h.p.memEnv.rules = {"\\:", '\\', ".\\*.*", true, false, false};
    h.p.memEnv.rawCommandLine = "\"C:\\Program Files\\stampra.exe\" -DIRFIX \"C:\\My Files\\\" -R";
    h.p.memEnv.args = {"ignored", "-P"};
    EXPECT_EQ(RunProgram(h.p, [&](RunContext& run, const std::string& folder, const std::string& mask) {
                  EXPECT_TRUE(run.settings.recurse);
                  EXPECT_FALSE(run.settings.preview);
                  h.processed.emplace_back(folder, mask);
              }),
              0);
    EXPECT_EQ(h.processed, (Pairs{{"C:\\My Files\\", "*.*"}}));
}

// Each line of a restored script is a start of its own: what the walk of one line remembers
// does not reach the next (kept, it grew with every name and made a large restore quadratic).
TEST(RunSequence, RestoreStartsTheWalkMemoryAfreshForEveryLine) {
    RunHarness h;
    std::string script =
        "#!/bin/sh\n# Generating Stampra Report\n# Save this batch file in the target folder and then run it\n"
        "# The following line controls STAMPRA settings to be applied to all lines in this file\n"
        "STAMPRA=-QUIET; export STAMPRA\nrc=0\n";
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        script += std::string("'/bin/stampra' -RESTORING MODIFIED= -DATEFORMAT=MM/DD/YYYY -date=01/02/2020 "
                              "-time=10:00:00 -msec=000 './") + name + "' </dev/null || rc=1\n";
    script += "exit $rc\n";
    h.p.memFiles.addFile("restore.sh").content = script;
    h.p.memEnv.args = {"stampra", "-RESTORE=restore.sh"};
    std::vector<size_t> remembered;
    EXPECT_EQ(RunProgram(h.p, [&](RunContext& run, const std::string&, const std::string& mask) {
                  if (!run.walkedFolders) run.walkedFolders = std::make_unique<WalkedFolders>();
                  remembered.push_back(run.walkedFolders->masks.size());
                  run.walkedFolders->masks.push_back(mask);
              }),
              0);
    EXPECT_EQ(remembered, (std::vector<size_t>{0, 0, 0}));
}

TEST(RunSequence, HostileInputEndsInADefinedResult) {
    const std::string huge(1 << 20, 'x');
    std::vector<std::string> many(10000, "-r");
    many.push_back("-DIRFIX");
    const struct {
        std::string name;
        std::vector<std::string> args;
        std::string defaults;
        std::optional<std::string> variable;
    } cases[] = {
        {"empty arguments", {"", "", "-DIRFIX"}, "", ""},
        {"1 MB argument", {huge, "-DIRFIX"}, huge, huge},
        {"invalid UTF-8", {"\xFF\xFE\xC3", "-IGNORE=\xC3\x28,\xA0", "-DIRFIX"}, "\xC3 \xFF", "\xED\xA0\x80=\xBF"},
        {"10,000 arguments", many, std::string(20000, ' ') + "-R", "\"" + huge},
        {"quotes only", {"\"", "-DIRFIX"}, std::string(1000, '"'), std::string(1001, '"')},
    };
    for (const auto& c : cases) {
        RunHarness h;
        h.p.memEnv.defaults = c.defaults;
        h.p.memEnv.optionVar = c.variable;
        const int code = h.Run(c.args);
        EXPECT_TRUE(code == 0 || code == 1) << c.name;
        EXPECT_FALSE(h.processed.empty() && code == 0 && !h.Said("** No changes specified - use stampra /? for help")) << c.name;
    }
    // A 1 MB Windows command line, split by the program's own rule.
    RunHarness win;
    win.p.memEnv.rawCommandLine = "stampra.exe -DIRFIX " + huge;
    EXPECT_EQ(RunProgram(win.p, [&](RunContext&, const std::string& f, const std::string& m) { win.processed.emplace_back(f, m); }), 0);
    EXPECT_EQ(win.processed, (Pairs{{"./", huge}}));
}

TEST(SplitFileSpec, CutsAtTheLastSeparator) {
    const PathRules windows{"\\:", '\\', ".\\*.*", true, false, false};
    const PathRules posix{"/", '/', "./*.*", false, true, true};
    const struct {
        const PathRules& rules;
        std::string spec, folder, mask;
    } cases[] = {
        {windows, "*.txt", ".\\", "*.txt"},
        {windows, "C:\\Data\\", "C:\\Data\\", "*.*"},
        {windows, "C:\\Data", "C:\\", "Data"},
        {windows, "C:*.txt", "C:\\", "*.txt"},
        {windows, ".\\*.*", ".\\", "*.*"},
        {windows, "", ".\\", "*.*"},
        {windows, "a/b.txt", ".\\", "a/b.txt"},
        {posix, "*.jpg", "./", "*.jpg"},
        {posix, "/", "/", "*.*"},
        {posix, "/home/u/pics/", "/home/u/pics/", "*.*"},
        {posix, "pics/a.jpg", "pics/", "a.jpg"},
        {posix, "C:\\x", "./", "C:\\x"},
        {posix, "", "./", "*.*"},
    };
    for (const auto& c : cases) {
        const SplitSpec s = SplitFileSpec(c.spec, c.rules);
        EXPECT_EQ(s.folder, c.folder) << c.spec;
        EXPECT_EQ(s.mask, c.mask) << c.spec;
    }
}

}  // namespace stampra::test
