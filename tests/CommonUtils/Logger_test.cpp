#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "CommonUtils/LoggerText.h"
#include "DiagTestSupport.h"

namespace stampra::test {

TEST(Logger, StartLinesAndLineFormat) {
    LoggerSetup s;
    s.def().logInfo("hello");
    auto lines = Lines(s.defaultLog());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].substr(0, 5), "Info ");
    EXPECT_NE(lines[0].find("Logging system is up and running (module: /opt/stampra/stampra x64 "), std::string::npos);
    EXPECT_NE(lines[1].find("Current log level is: Info"), std::string::npos);
    EXPECT_NE(lines[2].find("MadExcept in CommonUtils package is: enabled"), std::string::npos);
    EXPECT_TRUE(std::regex_match(lines[3], std::regex(R"(Info \[12/12/2026 10:30:15:250\] :  \(ThreadID:\d+\) hello)"))) << lines[3];
    EXPECT_EQ(Lines(s.p.memFacts.file(kCriticalLog)).at(0).substr(0, 5), "Info ");
    EXPECT_NE(s.p.memFacts.file(kCriticalLog).find("ProjectAppDir = /home/u/.local/state/Vantorelle/Stampra/"), std::string::npos);
}

TEST(Logger, DateFollowsTheLocalePatternAndSeparators) {
    LoggerSetup s;
    s.p.memClock.dateFormat = "yyyy.M.d";
    s.p.memClock.now = {2027, 3, 0, 4, 7, 8, 9, 5};
    Loggers fresh(s.identity, s.startup);
    fresh.GetLogger().logInfo("x");
    EXPECT_NE(s.defaultLog().find("Info [2027.3.4 07:08:09:005] :  (ThreadID:"), std::string::npos);
}

TEST(Logger, ExceptionTextAndStack) {
    LoggerSetup s;
    try {
        try {
            throw std::invalid_argument("inner cause");
        } catch (...) {
            std::throw_with_nested(std::runtime_error("outer"));
        }
    } catch (const std::exception& e) {
        s.def().log("failed:", llError, &e);
    }
    std::string log = s.defaultLog();
    EXPECT_NE(log.find(") failed: std::runtime_error outer\r\nInner Exception:  std::invalid_argument inner cause\r\n"
                       "Stack trace follows:\r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("System stack trace:"), std::string::npos);
}

TEST(Logger, LevelTests) {
    LoggerSetup s;
    s.def();
    size_t before = s.defaultLog().size();
    s.def().logDebug("hidden");
    EXPECT_EQ(s.defaultLog().size(), before);
    s.def().log("always", llNone);
    EXPECT_NE(s.defaultLog().find("None ["), std::string::npos);
    for (TLogLevel top : {llDisabled, llAll}) {
        s.loggers->SetGlobalLogLevel(top);
        s.def().logFullDebug("verbose " + LogLevelToStr(top));
        EXPECT_NE(s.defaultLog().find("FullDebug [12/12/2026 10:30:15:250] :  (ThreadID:"), std::string::npos);
        EXPECT_NE(s.defaultLog().find("verbose " + LogLevelToStr(top)), std::string::npos);
    }
}

TEST(Logger, SetGlobalLevelWritesTheChange) {
    LoggerSetup s;
    s.loggers->SetGlobalLogLevel(llDebug);
    EXPECT_NE(s.defaultLog().find(") Changed log level from Info to Debug"), std::string::npos);
    EXPECT_EQ(s.loggers->GetGlobalLogLevel(), llDebug);
}

TEST(Logger, ThreadLevelDropsWhatOtherThreadsWrite) {
    LoggerSetup s;
    TLogger& log = s.def();
    std::thread t([&] {
        s.loggers->SetThreadLogLevel(llError, true);
        log.logWarning("from the quiet thread");
        log.logError("error of the quiet thread");
    });
    t.join();
    log.logWarning("from the main thread");
    std::string text = s.defaultLog();
    EXPECT_EQ(text.find("from the quiet thread"), std::string::npos);
    EXPECT_NE(text.find("error of the quiet thread"), std::string::npos);
    EXPECT_NE(text.find("from the main thread"), std::string::npos);
    EXPECT_NE(text.find("Changed Thread specific log level for "), std::string::npos);
    EXPECT_NE(text.find(" from Info to Error"), std::string::npos);

    s.loggers->SetThreadLogLevel(llError, false);
    log.logWarning("dropped now");
    s.loggers->ClearThreadLogLevel();
    log.logWarning("written again");
    text = s.defaultLog();
    EXPECT_EQ(text.find("dropped now"), std::string::npos);
    EXPECT_NE(text.find("Cleared local thread log levels."), std::string::npos);
    EXPECT_NE(text.find("written again"), std::string::npos);
}

TEST(Logger, NameRules) {
    LoggerSetup s;
    TLogger& trace = s.loggers->GetLogger("trace.log");
    EXPECT_EQ(trace.LogFileName(), "/home/u/.local/state/Vantorelle/Stampra/logs/trace.log");
    EXPECT_EQ(&s.loggers->GetLogger("TRACE.LOG"), &trace);
    EXPECT_EQ(&s.loggers->GetLogger(""), &s.loggers->GetLogger(0));
    EXPECT_EQ(s.loggers->GetLoggerCount(), 3);
    trace.logInfo("traced");
    EXPECT_NE(s.p.memFacts.file("/home/u/.local/state/Vantorelle/Stampra/logs/trace.log").find("traced"), std::string::npos);
    // A folder given with the name is kept, letter case and all.
    TLogger& other = s.loggers->GetLogger("/var/Logs/Other.LOG");
    EXPECT_EQ(other.LogFileName(), "/var/Logs/other.log");
    EXPECT_THROW(TLogger::Create(), std::logic_error);
}

TEST(Logger, CyclesAtExactlyTheMaximum) {
    LoggerSetup s;
    s.def();
    const std::string archive = "/home/u/.local/state/Vantorelle/Stampra/logs/vantorelle Archived 2026-12-12 10-30-15.log";
    s.p.memFacts.setFile(kDefaultLog, std::string(kLogMaxSize - 1, 'x'));
    s.def().logInfo("still fits");
    EXPECT_FALSE(s.p.memFacts.fileExists(archive));
    s.p.memFacts.setFile(kDefaultLog, std::string(kLogMaxSize, 'x'));
    s.def().logInfo("after the cycle");
    EXPECT_EQ(s.p.memFacts.file(archive).size(), static_cast<size_t>(kLogMaxSize));
    auto lines = Lines(s.defaultLog());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "log file was cycled due to reaching maximum limit.");
    EXPECT_NE(lines[1].find("after the cycle"), std::string::npos);
    // The archive's name is taken: the file keeps growing and says so before every line.
    s.p.memFacts.setFile(kDefaultLog, std::string(kLogMaxSize, 'x'));
    s.def().logInfo("cannot cycle");
    EXPECT_NE(s.defaultLog().find("ERROR - error cycling file.\r\nInfo ["), std::string::npos);
}

TEST(Logger, KeepsTheNewestFiveArchivesAndNothingElseIsRemoved) {
    LoggerSetup s;
    s.def();
    const std::string dir = "/home/u/.local/state/Vantorelle/Stampra/logs/";
    const std::vector<std::string> foreign = {"vantorelle Archived 2020-01-01 00-00-00.txt", "notes.log",
                                              "vantorelle Archived old.log", "trace Archived 2020-01-01 00-00-00.log",
                                              "vantorelle Archived 2020-01-01 00-00-00.log.bak"};
    for (const auto& name : foreign) s.p.memFacts.setFile(dir + name, "keep");
    for (uint16_t second = 0; second < 8; ++second) {
        s.p.memClock.now.wSecond = second;
        s.p.memFacts.setFile(kDefaultLog, std::string(kLogMaxSize, 'x'));
        s.def().logInfo("line");
    }
    std::vector<std::string> archives;
    for (const auto& name : s.p.memFacts.fileNames(dir).value())
        if (name.starts_with("vantorelle Archived 2026")) archives.push_back(name);
    std::sort(archives.begin(), archives.end());
    const std::vector<std::string> newest = {"vantorelle Archived 2026-12-12 10-30-03.log", "vantorelle Archived 2026-12-12 10-30-04.log",
                                             "vantorelle Archived 2026-12-12 10-30-05.log", "vantorelle Archived 2026-12-12 10-30-06.log",
                                             "vantorelle Archived 2026-12-12 10-30-07.log"};
    EXPECT_EQ(archives, newest);
    for (const auto& name : foreign) EXPECT_EQ(s.p.memFacts.file(dir + name), "keep") << name;
}

TEST(Logger, WriteCutShortNamesTheWriteAndTheNextLineStartsOnItsOwn) {
    LoggerSetup s;
    s.def();
    s.p.memFacts.spaceLeft[kDefaultLog] = 30;
    s.def().logInfo("this line does not fit on the disk");
    s.p.memFacts.spaceLeft.clear();
    s.def().logInfo("after space was freed");
    auto lines = Lines(s.defaultLog());
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2].size(), 30u);
    EXPECT_TRUE(lines.back().starts_with("Info [")) << lines.back();
    EXPECT_NE(lines.back().find(") after space was freed"), std::string::npos);
    std::string critical = s.p.memFacts.file(kCriticalLog);
    EXPECT_NE(critical.find("critical error: <Cannot write to file \"" + std::string(kDefaultLog) + "\". system error 28> while "
                            "logging message: <this line does not fit on the disk>"),
              std::string::npos)
        << critical;
}

TEST(Logger, FolderThatAnotherUserControlsIsNotUsed) {
    LoggerSetup s;
    s.p.memFacts.sharedFolders.insert("/home/u/.local/state");
    s.def().logInfo("private line");
    EXPECT_EQ(s.defaultLog(), "");
    EXPECT_EQ(s.def().LogFileName(), "/tmp/u/Criticalvantorelle.log");
    std::string fallback = s.p.memFacts.file("/tmp/u/Criticalvantorelle.log");
    EXPECT_NE(fallback.find(") Log folder not used: /home/u/.local/state/Vantorelle/Stampra/logs belongs to another user"),
              std::string::npos)
        << fallback;
    EXPECT_NE(fallback.find("private line"), std::string::npos);
}

TEST(Logger, FolderThatCannotBeCreatedSendsLinesToTheCriticalFile) {
    LoggerSetup s;
    s.p.memFacts.failFolders.insert("/home/u/.local");
    s.def().logInfo("where does this go");
    const std::string fallback = "/tmp/u/Criticalvantorelle.log";
    auto lines = Lines(s.p.memFacts.file(fallback));
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find(") Cannot create log path: /home/u/.local/state/Vantorelle/Stampra/logs"), std::string::npos);
    EXPECT_NE(s.p.memFacts.file(fallback).find("where does this go"), std::string::npos);
    EXPECT_EQ(s.def().LogFileName(), fallback);
    EXPECT_NE(s.p.memFacts.file(kCriticalLog).find("  Error initializing log file: " + std::string(kDefaultLog)), std::string::npos);
}

TEST(Logger, WriteFailureGoesToTheCriticalLog) {
    LoggerSetup s;
    s.def();
    s.p.memFacts.brokenFiles.insert(kDefaultLog);
    std::runtime_error why("why");
    s.def().log("lost line", llError, &why);
    std::string critical = s.p.memFacts.file(kCriticalLog);
    EXPECT_NE(critical.find("[12/12/2026 10:30:15:250] : critical error: <Cannot open file \"" + std::string(kDefaultLog) +
                            "\". "),
              std::string::npos)
        << critical;
    EXPECT_NE(critical.find("> while logging message: <lost line> in file: [" + std::string(kDefaultLog) +
                            "] with log level: Error ( std::runtime_error why)\r\nStack trace for logged error follows:\r\n"),
              std::string::npos)
        << critical;
}

TEST(Logger, FileHeldByAnotherWriterIsTriedFiveTimes) {
    LoggerSetup s;
    s.def();
    s.p.memFacts.lockedFiles.insert(kDefaultLog);
    int before = s.p.memFacts.appendCalls;
    s.def().logInfo("busy");
    EXPECT_EQ(s.p.memFacts.appendCalls - before, 5 + 1);  // five tries, then the critical line
    EXPECT_NE(s.p.memFacts.file(kCriticalLog).find("while logging message: <busy>"), std::string::npos);
}

TEST(Logger, LogStreamEscapesAndKeepsThePosition) {
    LoggerSetup s;
    std::istringstream empty;
    s.def().logStream(empty, "empty stream:", llInfo);
    EXPECT_NE(s.defaultLog().find(") empty stream:\r\n"), std::string::npos);

    // A byte that is not UTF-8 stands for itself (0xFF is the printable y with diaeresis).
    std::istringstream in(std::string("a\0b\tc^`\x7F\xC3\xA9\xF0\x9F\x98\x80\xFF\x01", 16));
    in.seekg(3);
    s.def().logStream(in, "dump:", llInfo);
    EXPECT_EQ(in.tellg(), 3);
    EXPECT_NE(s.defaultLog().find(") dump:a[x0000]b\tc[x005E][x0060][x007F]\xC3\xA9[xD83D][xDE00]\xC3\xBF[x0001]\r\n"), std::string::npos)
        << s.defaultLog();
}

TEST(Logger, FileDetailsOfAMissingFile) {
    LoggerSetup s;
    s.def().logFileDetails("/nowhere/x.txt", llInfo);
    std::string log = s.defaultLog();
    EXPECT_NE(log.find(") File details on \"/nowhere/x.txt\"\r\n  File Exists? False\r\n  Dir Exists? False\r\n"), std::string::npos);
    EXPECT_NE(log.find("  File System Attributes: [ fsCaseSensitive, fsCasePreserving, fsLocal]\r\n"), std::string::npos);
    EXPECT_NE(log.find("  File DateTime Info: system error 2\r\n"), std::string::npos);
    EXPECT_NE(log.find("  File Attributes: faInvalid, faReadOnly, faHidden, faSysFile, faVolumeID, faDirectory, faArchive, "
                       "faNormal, faTemporary, faSymLink, faCompressed, faEncrypted, faVirtual, faAnyFile\r\n"),
              std::string::npos);
}

TEST(Logger, FileDetailsOfAFile) {
    LoggerSetup s;
    s.p.memFacts.setFile("/tmp/u/a.txt", "x");
    s.def().logFileDetails("/tmp/u/a.txt", llInfo);
    std::string log = s.defaultLog();
    EXPECT_NE(log.find("  File Exists? True\r\n  Dir Exists? True\r\n  Is readonly? False\r\n"), std::string::npos);
    EXPECT_NE(log.find("Created: 2024-12-06 23:06:40:000 | Last Access: 2024-12-06 23:06:40:000"), std::string::npos) << log;
    EXPECT_NE(log.find("  File Attributes: faArchive\r\n"), std::string::npos);
}

TEST(Logger, CallingPlaceFromAStackText) {
    const std::string stack =
        "0045a1b2 +012 stampra.exe Logging_C 120 +3 TLogger.log\r\n"
        "0045a1f0 +008 stampra.exe Logging_C 150 +2 TLogger.logInfo\r\n"
        "0045c3d4 +004 stampra.exe Main 77 +1 TMain.run the loop\r\n";
    EXPECT_EQ(CallingPlaceFromStack(stack, 0, false), "Logging_C:120");
    EXPECT_EQ(CallingPlaceFromStack(stack, 2, true), "Main:77[TMain.run the loop]");
    EXPECT_EQ(CallingPlaceFromStack(stack, 5, false), "unkown:? ");
    EXPECT_EQ(CallingPlaceFromStack("", 0, false), "unkown:? ");

    LoggerSetup s;
    s.p.memFacts.stack = stack;
    s.def().setLogCallingPlace(true);
    s.def().setLogProcessID(true);
    s.def().logInfo("placed");
    EXPECT_NE(s.defaultLog().find("Main:77 Info [12/12/2026 10:30:15:250] :  (ProcessID:4242 ThreadID:"), std::string::npos)
        << s.defaultLog();
}

TEST(Logger, LogErrorAddsTheLastSystemError) {
    LoggerSetup s;
    s.p.memFacts.lastErrorCode = 5;
    s.def().logError("denied");
    EXPECT_NE(s.defaultLog().find(") denied\r\n5 - system error 5\r\n"), std::string::npos);
}

TEST(Logger, ThreadInfoMissing) {
    LoggerSetup s;
    s.def().printThreadStackTrace(77, llInfo);
    s.def().printStackTrace(llInfo);
    std::string log = s.defaultLog();
    EXPECT_NE(log.find(") <COULD NOT GET THREAD INFO>"), std::string::npos);
    EXPECT_NE(log.find(") printing stacktrace"), std::string::npos);
    EXPECT_NE(log.find(") done with stacktrace."), std::string::npos);
}

}  // namespace stampra::test
