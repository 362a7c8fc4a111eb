#include <gtest/gtest.h>

#include <stdexcept>

#include "DiagTestSupport.h"

namespace stampra::test {

namespace {
struct Started {
    MemPlatform p;
    DiagnosticUnits units{p, "/opt/stampra/stampra"};
    Started() { units.initialize(); }
};
const std::string kLogsFolder = "/home/u/.local/state/Vantorelle/Stampra/logs/";
}  // namespace

TEST(ErrorLogs, HeaderAndEntries) {
    Started s;
    TNullLog* log = s.units.logging().createLog("errors.csv", true);
    std::runtime_error e("disk full");
    log->logErrorToFile(lvWarning, "a, b", &e);
    auto lines = Lines(s.p.memFacts.file(kLogsFolder + "errors.csv"));
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[0], "\xEF\xBB\xBF");
    EXPECT_EQ(lines[1], "stampra Log File");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "datetime,level,message");
    EXPECT_EQ(lines[4], "2026-12-12 10:30:15,Info,Log file started");
    EXPECT_EQ(lines[5], "2026-12-12 10:30:15,Info,stampra");
    EXPECT_EQ(lines[6].rfind("2026-12-12 10:30:15,Info,", 0), 0u);
    EXPECT_EQ(lines[7], "2026-12-12 10:30:15,Warning,a, b disk full");
    EXPECT_EQ(lines[8], "System stack trace:");
    s.units.logging().releaseLog(log);
}

TEST(ErrorLogs, FolderThatAnotherUserControlsGetsNoEntries) {
    Started s;
    s.p.memFacts.sharedFolders.insert("/shared");
    TNullLog* log = s.units.logging().createLog("/shared/errors.csv", true);
    log->logErrorToFile(lvError, "private", nullptr);
    EXPECT_FALSE(s.p.memFacts.fileExists("/shared/errors.csv"));
    s.units.logging().releaseLog(log);
}

TEST(ErrorLogs, SameNameInOtherCaseSharesTheLog) {
    Started s;
    TNullLog* a = s.units.logging().createLog("Errors.csv", true);
    TNullLog* b = s.units.logging().createLog("ERRORS.CSV", true);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->refCount, 2);
    EXPECT_EQ(a->filename, kLogsFolder + "Errors.csv");
    s.units.logging().releaseLog(b);
    EXPECT_EQ(a->refCount, 1);
    s.units.logging().releaseLog(a);
    s.units.logging().releaseLog(a);  // no longer listed: ignored
    TNullLog* none = s.units.logging().createLog("", true);
    EXPECT_EQ(none->clear(), 0);
    none->logErrorToFile(lvError, "goes nowhere");
    s.units.logging().releaseLog(none);
}

TEST(ErrorLogs, DeletedFileIsRecreatedWithAHeader) {
    Started s;
    ASSERT_TRUE(s.p.memFacts.makeFolders("/var/x"));
    TNullLog* log = s.units.logging().createLog("/var/x/err.log", true);
    log->logErrorToFile(lvError, "first");
    ASSERT_TRUE(s.p.memFacts.deleteFile("/var/x/err.log"));
    log->logErrorToFile(lvError, "second");
    auto lines = Lines(s.p.memFacts.file("/var/x/err.log"));
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[3], "datetime,level,message");
    EXPECT_EQ(lines[7], "2026-12-12 10:30:15,Error,second");
    s.units.logging().releaseLog(log);
}

TEST(ErrorLogs, StopsForGoodAfterAWriteError) {
    Started s;
    s.p.memFacts.failFolders.insert("/nofolder");
    TLog log(s.p, "/nofolder/err.log", true, [] { return std::string("x"); });
    EXPECT_TRUE(log.loggingStopped);
    s.p.memFacts.failFolders.clear();
    ASSERT_TRUE(s.p.memFacts.makeFolders("/nofolder"));
    log.logErrorToFile(lvError, "never");
    EXPECT_FALSE(s.p.memFacts.fileExists("/nofolder/err.log"));
}

TEST(ErrorLogs, ReportErrorToLogFileWritesBoth) {
    Started s;
    s.units.logging().ErrorLogFileName = [] { return std::string("/tmp/u/reported.log"); };
    s.units.logging().ReportErrorToLogFile(lvError, "string loader failed", nullptr);
    EXPECT_NE(s.p.memFacts.file("/tmp/u/reported.log").find(",Error,string loader failed\r\n"), std::string::npos);
    EXPECT_NE(s.p.memFacts.file(kDefaultLog).find(") string loader failed"), std::string::npos);
}

}  // namespace stampra::test
