#include <gtest/gtest.h>

#include <functional>

#include "commandline/Options.h"
#include "base/Error.h"
#include "support/RunHarness.h"

namespace stampra::test {
namespace {

enum class Quiet { Respects, Ignores };

struct Row {
    std::vector<std::string> forms;
    std::string message;  // empty: none
    Quiet quiet;
    std::function<bool(const RunSettings&)> effect;
};

const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = {
        {{"-C", "-c"}, "Confirming each change individually", Quiet::Respects, [](auto& s) { return s.confirmEach; }},
        {{"-MODIFIED", "-modify", "Modified=", "MODIFY="}, "Date: Modified", Quiet::Respects, [](auto& s) { return s.changeFields == 1; }},
        {{"-LASTACCESS", "-access", "lastaccess=", "ACCESS="}, "Date: Last Access", Quiet::Respects, [](auto& s) { return s.changeFields == 2; }},
        {{"-CREATION", "-Created", "-create", "CREATION=", "created=", "CREATE="}, "Date: Creation", Quiet::Respects, [](auto& s) { return s.changeFields == 4; }},
        {{"-ALL", "all=", "All"}, "Changing All Dates", Quiet::Respects, [](auto& s) { return s.changeFields == 7; }},
        {{"-DIROLDEST"}, "Setting DIR to oldest file date", Quiet::Respects, [](auto& s) { return s.folderMode == FolderMode::DirOldest; }},
        {{"-dirnewest"}, "Setting DIR to newest file date", Quiet::Respects, [](auto& s) { return s.folderMode == FolderMode::DirNewest; }},
        {{"-REPORT"}, "Generating .BAT report - use output redirection to save output file", Quiet::Respects, [](auto& s) { return s.folderMode == FolderMode::Report; }},
        {{"-IgnoreHidden"}, "Ignoring hidden files", Quiet::Respects, [](auto& s) { return s.ignoreHidden; }},
        {{"-DIRFIX"}, "Setting DIR creation date to oldest file, modify to newest file", Quiet::Respects, [](auto& s) { return s.folderMode == FolderMode::DirFix; }},
        {{"-ONLYDIRS"}, "Only processing DIRS", Quiet::Respects, [](auto& s) { return s.onlyDirs; }},
        {{"-onlyfiles"}, "Only processing FILES", Quiet::Respects, [](auto& s) { return s.onlyFiles; }},
        {{"-FILEFIX"}, "Fixing files with modified < create date", Quiet::Respects, [](auto& s) { return s.fileFix && s.changeFields == 4; }},
        {{"-P", "-p"}, "** Preview mode **", Quiet::Ignores, [](auto& s) { return s.preview; }},
        {{"-READONLY"}, "Change read only files", Quiet::Respects, [](auto& s) { return s.changeReadOnly; }},
        {{"-R", "-r"}, "Processing subfolders", Quiet::Respects, [](auto& s) { return s.recurse; }},
        {{"-DEPTH=1", "-depth=", "-DEPTH=x=y"}, "", Quiet::Respects, [](auto& s) { return s.fileSpec == "./*.*" && !s.recurse; }},
    };
    return rows;
}

struct Parsed {
    RunHarness h;
    std::unique_ptr<RunContext> run;
    explicit Parsed(const std::vector<std::string>& args) {
        run = std::make_unique<RunContext>(h.p);
        run->settings.fileSpec = "./*.*";
        for (const auto& a : args) ParseArgument(*run, a, ArgSource::CommandLine);
    }
    std::string console() const { return h.p.memConsole.consoleText; }
};

}  // namespace

TEST(Options, EveryRowHasItsEffectAndMessageInAnyLetterCase) {
    for (const auto& row : Rows()) {
        for (const auto& form : row.forms) {
            Parsed loud({form});
            EXPECT_TRUE(row.effect(loud.run->settings)) << form;
            EXPECT_EQ(loud.console(), row.message.empty() ? "" : row.message + "\n") << form;
            EXPECT_TRUE(loud.run->changeList.empty()) << form;
            EXPECT_TRUE(loud.run->settings.commandLineFileSpecs.empty()) << form;

            Parsed quiet({"-QUIET", form});
            EXPECT_TRUE(row.effect(quiet.run->settings)) << form;
            const std::string expected =
                "Quiet mode\n" + (row.quiet == Quiet::Ignores ? row.message + "\n" : std::string());
            EXPECT_EQ(quiet.console(), expected) << form;
        }
    }
}

TEST(Options, LookalikesWithoutADashAndLoggingSwitchesAreFileSpecifications) {
    for (const std::string arg : {"/R", "R", "R-", "/-P", "-debug", "/debug", "-DEBUG"}) {
        Parsed p({arg});
        EXPECT_EQ(p.run->settings.fileSpec, arg);
        EXPECT_EQ(p.run->settings.commandLineFileSpecs, std::vector<std::string>{arg});
        EXPECT_FALSE(p.run->settings.recurse);
        EXPECT_EQ(p.console(), "");
    }
}

TEST(Options, JoinedOneLetterOptionsMeanEachLetterInOrder) {
    const struct {
        std::string arg;
        bool preview, recurse, confirm;
        std::string console;
    } cases[] = {
        {"-PR", true, true, false, "** Preview mode **\nProcessing subfolders\n"},
        {"-rp", true, true, false, "Processing subfolders\n** Preview mode **\n"},
        {"-CR", false, true, true, "Confirming each change individually\nProcessing subfolders\n"},
        {"-PRC", true, true, true, "** Preview mode **\nProcessing subfolders\nConfirming each change individually\n"},
    };
    for (const auto& c : cases) {
        Parsed p({c.arg});
        const auto& s = p.run->settings;
        EXPECT_EQ(s.preview, c.preview) << c.arg;
        EXPECT_EQ(s.recurse, c.recurse) << c.arg;
        EXPECT_EQ(s.confirmEach, c.confirm) << c.arg;
        EXPECT_EQ(s.fileSpec, "./*.*") << c.arg;
        EXPECT_TRUE(s.commandLineFileSpecs.empty()) << c.arg;
        EXPECT_EQ(p.console(), c.console) << c.arg;
    }
}

TEST(Options, AnyOtherDashArgumentIsRefusedNamingItAndItsSource) {
    for (const std::string arg : {"--R", "-R ", "-QUIETX", "-IGNORE", "-?x", "-", "--", "-PX", "-RR2", "-MODIFIED=x",
                                  "-R=1", "-hours=1", "-IGNOREDIRS=x"}) {
        RunHarness h;
        RunContext run(h.p);
        run.settings.fileSpec = "./*.*";
        try {
            ParseArgument(run, arg, ArgSource::CommandLine);
            ADD_FAILURE() << arg << " accepted";
        } catch (const StampraError& e) {
            EXPECT_EQ(std::string(e.what()), "Unknown option " + arg + "\nSee stampra -? for the options; name a file " +
                                                 "whose name begins with - as ./" + arg + " or after --");
        }
        EXPECT_EQ(run.settings.fileSpec, "./*.*") << arg;
        EXPECT_TRUE(run.changeList.empty()) << arg;
        EXPECT_EQ(h.p.memConsole.consoleText, "") << arg;
    }
    const struct {
        ArgSource source;
        std::string where;
    } sources[] = {{ArgSource::DefaultParams, "Unknown option -X in the default parameters\n"},
                   {ArgSource::OptionVariable, "Unknown option -X in the variable STAMPRA\n"}};
    for (const auto& c : sources) {
        RunHarness h;
        RunContext run(h.p);
        try {
            ParseArgument(run, "-X", c.source);
            ADD_FAILURE() << c.where;
        } catch (const StampraError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.where, 0), 0u) << e.what();
        }
    }
}

TEST(Options, DatePartsAndLoggingSwitchesWithADashPass) {
    for (const std::string arg : {"-hour=1", "-D=1/1/2000", "-t=10", "-sub=5"}) {
        Parsed p({arg});
        EXPECT_FALSE(p.run->changeList.empty()) << arg;
    }
    Parsed level({"-loglevel=Debug"});
    EXPECT_EQ(level.run->settings.fileSpec, "-loglevel=Debug");
}

TEST(Options, QuietModeIsSaidOnceAndOnlyMessagesAfterItAreSilenced) {
    EXPECT_EQ(Parsed({"-QUIET", "-QUIET"}).console(), "Quiet mode\n");
    EXPECT_EQ(Parsed({"-R", "-QUIET"}).console(), "Processing subfolders\nQuiet mode\n");
    EXPECT_EQ(Parsed({"-QUIET", "-R"}).console(), "Quiet mode\n");
}

TEST(Options, FolderModesAndFieldsCombineInArgumentOrder) {
    const struct {
        std::vector<std::string> args;
        FolderMode mode;
        int32_t fields;
    } cases[] = {
        {{"-MODIFIED", "-DIROLDEST"}, FolderMode::DirOldest, 0},
        {{"-DIROLDEST", "-CREATION"}, FolderMode::DirOldest, 4},
        {{"-DIRNEWEST", "-DIROLDEST"}, FolderMode::DirOldest, 0},
        {{"-REPORT", "-DIRFIX"}, FolderMode::DirFix, 0},
        {{"-DIRFIX", "-REPORT"}, FolderMode::Report, 0},
        {{"-ACCESS", "-CREATE", "-MODIFY"}, FolderMode::Normal, 7},
        {{"-DIRFIX", "-FILEFIX"}, FolderMode::DirFix, 4},
    };
    for (const auto& c : cases) {
        Parsed p(c.args);
        EXPECT_EQ(p.run->settings.folderMode, c.mode);
        EXPECT_EQ(p.run->settings.changeFields, c.fields);
    }
    Parsed both({"-ONLYFILES", "-ONLYDIRS"});
    EXPECT_TRUE(both.run->settings.onlyFiles && both.run->settings.onlyDirs);
}

TEST(Options, IgnoreListsKeepBlanksDropEmptyItemsAndTheFirstIgnoreReplacesTheDefaults) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Parsed({}).run->settings.ignoreFiles, (V{"THUMBS.DB", "DESKTOP.INI"}));
    const struct {
        std::vector<std::string> args;
        V files, dirs;
        std::string console;
    } cases[] = {
        {{"-IGNORE=thumbs.db, desktop.ini"}, {"THUMBS.DB", " DESKTOP.INI"}, {}, "Ignoring files:thumbs.db, desktop.ini\n"},
        {{"-IGNORE="}, {}, {}, "Ignoring files:\n"},
        {{"-ignore=,,a,,b,"}, {"A", "B"}, {}, "Ignoring files:,,a,,b,\n"},
        {{"-IGNORE=a", "-IGNORE=b,a"}, {"A", "B", "A"}, {}, "Ignoring files:a\nIgnoring files:b,a\n"},
        {{"-IGNOREDIR=.git,node_modules", "-IgnoreDir=x"}, {"THUMBS.DB", "DESKTOP.INI"}, {".GIT", "NODE_MODULES", "X"},
         "Ignoring dirs:.git,node_modules\nIgnoring dirs:x\n"},
        {{"-QUIET", "-IGNORE=q"}, {"Q"}, {}, "Quiet mode\n"},
        {{"-IGNORE=été"}, {"ÉTÉ"}, {}, "Ignoring files:été\n"},
        {{"-ıgnore=x"}, {"X"}, {}, "Ignoring files:x\n"},
    };
    for (const auto& c : cases) {
        Parsed p(c.args);
        EXPECT_EQ(p.run->settings.ignoreFiles, c.files) << c.args[0];
        EXPECT_EQ(p.run->settings.ignoreDirs, c.dirs) << c.args[0];
        EXPECT_EQ(p.console(), c.console) << c.args[0];
    }
    // The value is cut at 4096 characters.
    Parsed longValue({"-IGNORE=" + std::string(5000, 'x')});
    ASSERT_EQ(longValue.run->settings.ignoreFiles.size(), 1u);
    EXPECT_EQ(longValue.run->settings.ignoreFiles[0].size(), 4096u);
}

TEST(Options, DateFormatTakesTheUpperCasedRestAndIsNeverADatePart) {
    Parsed p({"-dateformat=y/m/d=x"});
    EXPECT_EQ(p.run->settings.dateFormat, "Y/M/D=X");
    EXPECT_TRUE(p.run->changeList.empty());
}

TEST(Options, ReportHeaderIsWrittenEachTimeWhateverQuietSays) {
    Parsed sh({"-QUIET", "-REPORT", "-REPORT"});  // the in-memory platform has POSIX rules
    RunHarness h;
    h.p.memEnv.rules = {"\\:", '\\', ".\\*.*", true, false, false};
    RunContext run(h.p);
    ParseArgument(run, "-QUIET", ArgSource::CommandLine);
    ParseArgument(run, "-REPORT", ArgSource::CommandLine);
    const std::vector<std::string> batHeader = {
        "@echo off", "rem Generating Stampra Report", "rem Save this batch file in the target folder and then run it",
        "rem Or restore it in one run: stampra -RESTORE=<this file>",
        "rem The following line controls STAMPRA settings to be applied to all lines in this file", "set STAMPRA=-QUIET",
        "setlocal", "set STAMPRA_RC=0"};
    EXPECT_EQ(h.p.memConsole.stdoutLines, batHeader);
    EXPECT_EQ(h.p.memConsole.consoleText, "Quiet mode\n");

    const std::vector<std::string> shHeader = {
        "#!/bin/sh", "# Generating Stampra Report", "# Save this batch file in the target folder and then run it",
        "# Or restore it in one run: stampra -RESTORE=<this file>",
        "# The following line controls STAMPRA settings to be applied to all lines in this file",
        "STAMPRA=-QUIET; export STAMPRA", "rc=0"};
    std::vector<std::string> twice = shHeader;
    twice.insert(twice.end(), shHeader.begin(), shHeader.end());
    EXPECT_EQ(sh.h.p.memConsole.stdoutLines, twice);
}

TEST(Options, SelectorsWithAValueAndUnknownNamesGoToTheDatePartGrammar) {
    // Whatever the grammar makes of them, they never act as selectors or options.
    for (const std::string arg : {"MODIFIED=x", "-MODIFIED=", "ALL=1", "-R=1", "years=5"}) {
        RunHarness h;
        RunContext run(h.p);
        try {
            ParseArgument(run, arg, ArgSource::CommandLine);
        } catch (const StampraError&) {
        }
        EXPECT_EQ(run.settings.changeFields, 0) << arg;
        EXPECT_FALSE(run.settings.recurse) << arg;
        EXPECT_EQ(h.p.memConsole.consoleText.find("Date:"), std::string::npos) << arg;
    }
}

TEST(Options, DocumentOptionsOpenTheirDocumentAndEndTheProgram) {
    const struct {
        std::string arg, message, document;
    } cases[] = {
        {"-SUPPORT", "Starting Web browser to show Vantorelle support page.", "https://www.vantorelle.com/support/"},
        {"-manual", "Starting program to display Stampra help manual", "/opt/stampra/readme.txt"},
        {"-STAMPRA", "Starting Web browser for Stampra homepage", "https://www.vantorelle.com/stampra/"},
        {"-LUMIVAR", "Starting Web browser to show Vantorelle home page.", "https://www.vantorelle.com/"},
    };
    for (const auto& c : cases) {
        RunHarness h;
        EXPECT_EQ(h.Run({"-QUIET", c.arg, "-R"}), 0);
        EXPECT_EQ(h.p.memConsole.consoleText, "Stampra v6.5 x64  Copyright (c) Vantorelle - changes file and folder dates\n\nQuiet mode\n" + c.message + "\n");
        EXPECT_EQ(h.p.memEnv.opened, std::vector<std::string>{c.document});
    }
}

TEST(Options, OpeningFallsBackToTheSecondOpenerThenTheClipboard) {
    RunHarness viaFallback;
    viaFallback.p.memEnv.openFails = true;
    EXPECT_EQ(viaFallback.Run({"-LUMIVAR"}), 0);
    EXPECT_TRUE(viaFallback.Said("Error: https://www.vantorelle.com/ - "));
    EXPECT_EQ(viaFallback.p.memEnv.opened, std::vector<std::string>{"fallback:https://www.vantorelle.com/"});

    RunHarness clipboard;
    clipboard.p.memEnv.openFails = clipboard.p.memEnv.fallbackFails = true;
    EXPECT_EQ(clipboard.Run({"-STAMPRA"}), 1);
    EXPECT_NE(clipboard.p.memConsole.consoleText.find(
                  "Shell command failed. It has been copied to the clipboard.\nhttps://www.vantorelle.com/stampra/\n"),
              std::string::npos);
    EXPECT_EQ(clipboard.p.memEnv.clipboard, "https://www.vantorelle.com/stampra/");
    EXPECT_FALSE(clipboard.Said("Done"));

    RunHarness nothing;
    nothing.p.memEnv.openFails = nothing.p.memEnv.fallbackFails = nothing.p.memEnv.clipboardFails = true;
    EXPECT_EQ(nothing.Run({"-SUPPORT"}), 1);
    EXPECT_EQ(nothing.p.memConsole.consoleText.find("clipboard"), std::string::npos);
    EXPECT_TRUE(nothing.Said("Shell command failed."));
}

TEST(Options, WelcomeEndsTheRunAfterEarlierMessages) {
    RunHarness h;
    EXPECT_EQ(h.Run({"-R", "-W", "-P"}), 0);
    const auto lines = h.ConsoleLines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[2], "Processing subfolders");
    EXPECT_EQ(lines[3], "Stampra is a command line tool that can easily be automated to change folder");
    EXPECT_EQ(lines.back(), "Type stampra -? for help");
    EXPECT_FALSE(h.Said("** Preview mode **"));
    EXPECT_TRUE(h.Said("  https://www.vantorelle.com/"));
    EXPECT_TRUE(h.Said("  https://www.vantorelle.com/support/"));
}

}  // namespace stampra::test
