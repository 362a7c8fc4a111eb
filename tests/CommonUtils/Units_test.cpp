/*
 * Runs the diagnostic units on an in-memory platform and checks what they write: the init and
 * finit order in the startup log, which lines reach the default log at each level, how
 * command-line switches set the level, and which failures stop the start. Units pairs a
 * MemPlatform with a DiagnosticUnits built from the given arguments and program file. InitFailure
 * turns the exception from initialize into its message. Other tests drive StartupLog,
 * UnitInitOrder, InitErrorDetails and Diagnostics directly on the same in-memory files and clock.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "CommonUtils/Diagnostics.h"
#include "DiagTestSupport.h"

namespace stampra::test {

namespace {
struct Units {
    MemPlatform p;
    std::unique_ptr<DiagnosticUnits> units;
    // The default program path is one the product table accepts; tests that expect a refusal pass
    // another path.
    explicit Units(std::vector<std::string> args = {"stampra"}, std::string module = "/opt/stampra/stampra") {
        p.memEnv.args = std::move(args);
        units = std::make_unique<DiagnosticUnits>(p, std::move(module));
    }
    std::string startup() { return p.memFacts.file(kStartupLog); }
    std::string defaultLog() { return p.memFacts.file(kDefaultLog); }
};

// Returns "started" when initialize throws nothing, so each test compares a single string for both
// outcomes.
std::string InitFailure(Units& u) {
    try {
        u.units->initialize();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "started";
}
}  // namespace

TEST(Units, StartupLogOfAnOrdinaryRun) {
    Units u;
    u.units->initialize();
    // The expected lines list each init once, so a second initialize must add nothing.
    u.units->initialize();  // the work runs once
    u.units->finalize();
    // The units finish in exact reverse of their start order, between the two simple-logging
    // lines.
    const std::vector<std::string> expected = {
        "Simple logging initialized.",
        "DataFileLocator - init", "DataFileLocator - init - done",
        "VLApplication - init", "VLApplication - init - done",
        "logging_c - init", "logging_c - init - done",
        "UnitInitOrder_CommonUtils - init", "UnitInitOrder_CommonUtils - init - done",
        "logging - init", "logging - init - done",
        "StdRegistry - init", "StdRegistry - init - done",
        "StdRegistry - finit", "StdRegistry - finit - done",
        "logging - finit", "logging - finit - done",
        "UnitInitOrder_CommonUtils - finit", "UnitInitOrder_CommonUtils - finit - done",
        "logging_c - finit", "logging_c - finit - done",
        "VLApplication - finit", "VLApplication - finit - done",
        "DataFileLocator - finit", "DataFileLocator - finit - done",
        "Simple logging finalized."};
    EXPECT_EQ(Lines(u.startup()), expected);
    std::string log = u.defaultLog();
    EXPECT_NE(log.find(") starting up. Checking parameters..."), std::string::npos);
    EXPECT_NE(log.find("None [12/12/2026 10:30:15:250] :  (ThreadID:"), std::string::npos);
    EXPECT_NE(log.find(") Current loglevel is: Info"), std::string::npos);
    // At Info the forwarded start-up lines, the environment report and the logging unit's
    // notices, the same at every start, stay out of the default log.
    for (const char* repeated : {"StdRegistry - init", ") Logging system is up and running for stampra x64",
                                 ") MadExcept in Common package is", ") GetWindowsVersion", ") Interactive user name",
                                 ") finalizing logging unit"})
        EXPECT_EQ(log.find(repeated), std::string::npos) << repeated;
}

// With a limit of 64, a startup log already at 64 bytes is archived before the next line. The
// archive name comes from the clock's time, and the fresh file opens with the cycling notice.
TEST(Units, StartupLogIsArchivedLikeTheOtherLogs) {
    MemPlatform p;
    StartupLog log(p, 64);
    p.memFacts.setFile(kStartupLog, std::string(64, 'x'));
    log.SimpleLog("next start");
    EXPECT_EQ(p.memFacts.file("/tmp/u/Vantorelle Archived 2026-12-12 10-30-15.log"), std::string(64, 'x'));
    EXPECT_EQ(p.memFacts.file(kStartupLog), "log file was cycled due to reaching maximum limit.\r\nnext start\r\n");
}

// A thousand starts, each one second after the last: with every log archived at 8 KiB and
// five archives kept, what all the logs hold together stops growing.
TEST(Units, LogsOfManyStartsLevelOff) {
    MemPlatform p;
    constexpr int32_t kMax = 8192;
    // Sums the bytes and counts the files across every in-memory file.
    auto total = [&p] {
        size_t bytes = 0, files = 0;
        for (const auto& [path, content] : p.memFacts.files()) bytes += content.size(), ++files;
        return std::pair(bytes, files);
    };
    size_t first = 0, highest = 0;
    for (int start = 0; start < 1000; ++start) {
        // Turns the start number into hours, minutes and seconds, so each start has its own time
        // and archive name. For example, start 725 becomes 0:12:05.
        p.memClock.now.wHour = static_cast<uint16_t>(start / 3600);
        p.memClock.now.wMinute = static_cast<uint16_t>(start / 60 % 60);
        p.memClock.now.wSecond = static_cast<uint16_t>(start % 60);
        DiagnosticUnits units(p, "/opt/stampra/stampra", kMax);
        units.initialize();
        units.finalize();
        // The total after the first start is the output of a single run.
        if (start == 0) first = total().first;
        // The peak is taken only over the later 500 starts, once cycling has settled.
        if (start >= 500) highest = std::max(highest, total().first);
    }
    // The start-up, default and critical logs, each with five archives.
    EXPECT_EQ(total().second, 3u * (1 + kLogArchivesKept));
    // Each file holds at most the limit plus one run's output, since a file is archived only once
    // it has reached the limit.
    EXPECT_LE(highest, 3u * (1 + kLogArchivesKept) * (kMax + first));
    // Without cycling, the logs would hold about 1000 runs' output; the peak must stay below a
    // quarter of that.
    EXPECT_GT(1000 * first, 4 * highest);  // what growth without bound would have left
}

TEST(Units, FullDebugShowsTheLaterUnitsInTheDefaultLog) {
    // A dash or a slash prefix, in any letter case, selects the same level.
    for (const char* arg : {"-LogLevel=FullDebug", "/loglevel=fulldebug"}) {
        Units u({"stampra", arg, "*.jpg"});
        u.units->initialize();
        u.units->finalize();
        std::string log = u.defaultLog();
        size_t start = log.find(") starting up. Checking parameters...");
        size_t change = log.find(") Changed log level from Info to FullDebug");
        size_t current = log.find(") Current loglevel is: FullDebug");
        // Once FullDebug is set, the start-up lines of the later units are forwarded into the
        // default log at Debug.
        size_t later = log.find("Debug [12/12/2026 10:30:15:250] :  (ThreadID:1) StdRegistry - init\r\n");
        ASSERT_NE(start, std::string::npos) << arg;
        EXPECT_LT(start, change);
        EXPECT_LT(change, current);
        EXPECT_LT(current, later) << log;
        for (const char* shown : {"Debug [12/12/2026 10:30:15:250] :  (ThreadID:1) Logging system is up and running for stampra x64",
                                  ") GetWindowsVersion = ", ") Interactive user name = ", ") finalizing logging unit"})
            EXPECT_NE(log.find(shown), std::string::npos) << shown;
        EXPECT_NE(log.find(") Finalizing logging unit. No more entries after this line."), std::string::npos);
        EXPECT_NE(log.find(") logging unit finalized"), std::string::npos);
    }
}

TEST(Units, LoggingSwitches) {
    // The last level switch wins over earlier ones. "debug", "--debug" and "-debugx" match no
    // switch and leave the level at Info.
    const std::tuple<std::vector<std::string>, TLogLevel> cases[] = {
        {{"stampra", "-debug"}, llDebug},
        {{"stampra", "/DEBUG"}, llDebug},
        {{"stampra", "-debug", "-loglevel=Warn"}, llWarn},
        {{"stampra", "-loglevel=Warn", "-loglevel=Error"}, llError},
        {{"stampra", "debug", "--debug", "-debugx"}, llInfo},
    };
    for (const auto& [args, level] : cases) {
        Units u(args);
        u.units->initialize();
        EXPECT_EQ(u.units->loggers().GetGlobalLogLevel(), level) << args.back();
    }
    Units u({"stampra", "-debug"});
    u.units->initialize();
    EXPECT_NE(u.defaultLog().find(") Changed log level from Info to Debug"), std::string::npos);
}

TEST(Units, InvalidLevelNameStopsTheStart) {
    // Unknown names and names already carrying the ll prefix are both refused; the message shows
    // the name with "ll" prepended, so "verbose" becomes "llverbose".
    for (const char* arg : {"-loglevel=verbose", "-loglevel=llInfo"}) {
        Units u({"stampra", arg});
        std::string what = InitFailure(u);
        EXPECT_NE(what.find("is not valid."), std::string::npos) << what;
        auto lines = Lines(u.startup());
        // Index 0 is the opening line and 1 to 8 are four units' init and done pairs. Index 9 is
        // the logging unit's init, 10 is its error, and 11 starts finit with the unit before it,
        // so the failed unit is not finalised.
        ASSERT_GE(lines.size(), 12u);
        EXPECT_EQ(lines[10], "Error during initialization of some unit " + what);
        EXPECT_EQ(lines[11], "UnitInitOrder_CommonUtils - finit");  // the units before it are finalised
        EXPECT_EQ(lines.back(), "Simple logging finalized.");
        EXPECT_EQ(u.startup().find("StdRegistry"), std::string::npos);
        EXPECT_NE(u.defaultLog().find("Error [12/12/2026 10:30:15:250] :  (ThreadID:1) Error during initialization of some unit  "),
                  std::string::npos);
    }
    Units u({"stampra", "-loglevel=verbose"});
    EXPECT_EQ(InitFailure(u), "LogLevel name \"llverbose\" is not valid.");
}

TEST(Units, ProgramFileNotInTheProductTableDoesNotStart) {
    // These spellings differ in letter case, a 32 or 64 suffix, an .exe ending and a Windows path,
    // and all of them are accepted.
    for (const char* module : {"/opt/stampra/STAMPRA64", "C:\\Tools\\stampra32.exe", "/usr/bin/Stampra.exe"}) {
        Units u({"stampra"}, module);
        EXPECT_EQ(InitFailure(u), "started") << module;
    }
    Units u({"stampra"}, "/usr/bin/touch");
    // The refused program's base name, without its folder, appears in the message.
    EXPECT_EQ(InitFailure(u), "Bad conversion for touch");
    EXPECT_NE(u.startup().find("Error during initialization of some unit Bad conversion for touch\r\n"), std::string::npos);
}

TEST(Units, NoDataFolderDoesNotStart) {
    Units u;
    // With no data root, initialize stops with the environment-variable message.
    u.p.memFacts.data.clear();
    EXPECT_EQ(InitFailure(u), "Neither LOCALAPPDATA nor APPDATA environment variables are set.");
}

TEST(Units, CheckUnitInitOrder) {
    // Names are matched without their extension and without regard to case, and they are reported
    // with ".pas" appended.
    UnitInitOrder order;
    order.CheckUnitInitOrder("VLApplication", {});
    EXPECT_NO_THROW(order.CheckUnitInitOrder("CommonUtils.dcu", {"VLApplication.pas"}));
    try {
        order.CheckUnitInitOrder("commonutils", {});
        ADD_FAILURE();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Unit commonutils.pas already initialized.");
    }
    try {
        order.CheckUnitInitOrder("Later", {"Missing"});
        ADD_FAILURE();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Unit Missing not initialized yet OR it is not calling CheckUnitInitOrder.");
    }
}

// A broken file gets one append attempt, while a held file gets five, which takes the count from 1
// to 6. An exception from the hook is swallowed, and false as the second argument skips
// forwarding.
TEST(Units, SimpleLogRetriesOnlyAHeldFile) {
    MemPlatform p;
    StartupLog log(p);
    p.memFacts.brokenFiles.insert(kStartupLog);
    log.SimpleLog("lost");
    EXPECT_EQ(p.memFacts.appendCalls, 1);
    p.memFacts.brokenFiles.clear();
    p.memFacts.lockedFiles.insert(kStartupLog);
    log.SimpleLog("held");
    EXPECT_EQ(p.memFacts.appendCalls, 6);
    p.memFacts.lockedFiles.clear();
    std::vector<std::string> forwarded;
    log.setHook([&](const std::string& t, const std::exception*) {
        forwarded.push_back(t);
        throw std::runtime_error("hooks never disturb the caller");
    });
    log.SimpleLog("ünïcode line");
    log.SimpleLog("not forwarded", false);
    // Each line ends with CR LF, and non-ASCII text is written unchanged.
    EXPECT_EQ(p.memFacts.file(kStartupLog), "ünïcode line\r\nnot forwarded\r\n");
    EXPECT_EQ(forwarded, std::vector<std::string>{"ünïcode line"});
}

TEST(Units, InitErrorDetailsWithInnerException) {
    try {
        try {
            throw std::runtime_error("root cause");
        } catch (...) {
            std::throw_with_nested(std::runtime_error("  outer  "));
        }
    } catch (const std::exception& e) {
        // The outer message is trimmed, and the nested cause follows after an "Inner Exception:"
        // line, joined with CR LF.
        EXPECT_EQ(InitErrorDetails(e), "outer\r\nInner Exception:\r\nroot cause");
    }
}

}  // namespace stampra::test

namespace stampra::test {

// Constructing Diagnostics runs the whole start and destroying it runs the finish. A program file
// outside the table makes the constructor throw, but the error is still written to the startup
// log.
TEST(Diagnostics, StartsAsTheRunningProgramFile) {
    {
        MemPlatform p;
        { Diagnostics d(p); }
        EXPECT_TRUE(p.memFacts.file(kStartupLog).ends_with("Simple logging finalized.\r\n"));
        EXPECT_NE(p.memFacts.file(kDefaultLog).find(") Current loglevel is: Info"), std::string::npos);
    }
    MemPlatform p;
    p.memFacts.module = "/usr/local/bin/other-tool";
    EXPECT_THROW(Diagnostics d(p), std::runtime_error);
    EXPECT_NE(p.memFacts.file(kStartupLog).find("Error during initialization of some unit Bad conversion for other-tool\r\n"),
              std::string::npos);
}

}  // namespace stampra::test
