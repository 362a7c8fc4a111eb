#include <gmock/gmock.h>

#include "base/Error.h"
#include "files/Report.h"
#include "files/Restore.h"
#include "support/MemPlatform.h"

namespace stampra::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// The .BAT form of a report, read by the parser alone: the lines it hands on are recorded, not
// run.
class BatchRestoreTest : public testing::Test {
protected:
    MemPlatform p;
    RunContext run{p};
    std::vector<RestoringLine> handed;

    BatchRestoreTest() { p.memEnv.rules = {"\\:", '\\', ".\\*.*", true, false, false}; }

    static std::string Header(bool withRestoreLine = true) {
        std::string text =
            "@echo off\r\nrem Generating Stampra Report\r\nrem Save this batch file in the target folder and then run it\r\n";
        if (withRestoreLine) text += "rem Or restore it in one run: stampra -RESTORE=<this file>\r\n";
        return text +
               "rem The following line controls STAMPRA settings to be applied to all lines in this file\r\n"
               "set STAMPRA=-QUIET\r\nsetlocal\r\nset STAMPRA_RC=0\r\n";
    }
    static std::string Entry(const std::string& path, const std::string& middle = "MODIFIED=") {
        return "\"C:\\Tools\\100%%\\stampra.exe\" -RESTORING " + middle +
               " -DATEFORMAT=DD.MM.YYYY -date=30.10.2016 -time=02:30:00 -msec=250 \"" + path +
               "\" <nul & if errorlevel 1 set STAMPRA_RC=1\r\n";
    }
    static constexpr const char* kEnd = "exit /b %STAMPRA_RC%\r\n";
    // What the line hands the program before its path: its options, then its date.
    static std::vector<std::string> Arguments(const RestoringLine& line) {
        std::vector<std::string> all = line.options;
        const ReportedDate& d = line.date;
        all.push_back(std::string(d.order, 3) + " " + std::to_string(d.date[0]) + "." + std::to_string(d.date[1]) +
                      "." + std::to_string(d.date[2]) + " " + std::to_string(d.hour) + ":" + std::to_string(d.minute) +
                      ":" + std::to_string(d.second) + "." + std::to_string(d.millisecond));
        return all;
    }

    // The exit code, or the message that refused the script.
    std::string Restore(const std::string& content) {
        p.memFiles.addFile("restore.bat").content = content;
        handed.clear();
        try {
            return std::to_string(RestoreScript(run, "restore.bat", [&](RunContext&, const RestoringLine& line) {
                handed.push_back(line);
            }));
        } catch (const StampraError& e) {
            return e.what();
        }
    }
};

// Each line hands on what cmd would hand the program: quotes gone, %% back to %, the name
// decoded from the code page of batch files; the header with or without its line on -RESTORE=.
TEST_F(BatchRestoreTest, LinesHandOnWhatCmdWouldPass) {
    for (bool restoreLine : {true, false}) {
        const std::string script = Header(restoreLine) + Entry(".\\50%%off.txt") +
                                   Entry(".\\\x81" "ber & ^x.txt", "CREATION= -READONLY -UTC") +
                                   "rem Left out: a path that the code page of the report cannot hold\r\n" + kEnd;
        ASSERT_EQ(Restore(script), "0") << restoreLine;
        ASSERT_EQ(handed.size(), 2u);
        EXPECT_THAT(Arguments(handed[0]), ElementsAre("MODIFIED=", "-DATEFORMAT=DD.MM.YYYY", "DMY 30.10.2016 2:30:0.250"));
        EXPECT_EQ(handed[0].path, ".\\50%off.txt");
        EXPECT_THAT(Arguments(handed[1]),
                    ElementsAre("CREATION=", "-READONLY", "-UTC", "-DATEFORMAT=DD.MM.YYYY", "DMY 30.10.2016 2:30:0.250"));
        EXPECT_EQ(handed[1].path, ".\\\xC3\xBC" "ber & ^x.txt");
    }
}

// A script changed after the report is refused whole: the line is named, nothing is handed on.
TEST_F(BatchRestoreTest, LineTheReportDoesNotWriteIsRefusedWithNothingHandedOn) {
    const std::string good = Entry(".\\a.txt");
    const std::string body = good.substr(0, good.size() - 2);  // without its CR LF
    const struct {
        std::string script;
        std::string says;
    } cases[] = {
        {Header() + Entry(".\\%PATH%.txt") + kEnd, "Line 9 of restore.bat has a % that cmd reads as a variable"},
        {Header() + Entry(".\\a.txt\" \"b") + kEnd, "Line 9 of restore.bat does not end as the report's lines end "
                                                      "(<nul & if errorlevel 1 set STAMPRA_RC=1)"},
        {Header() + body + " & del x\r\n" + kEnd, "Line 9 of restore.bat does not end as"},
        {Header() + Entry(".\\a.txt", "MODIFIED= -P") + kEnd, "Line 9 of restore.bat has no date where"},
        {Header() + Entry(".\\a\x81.txt\"x") + kEnd, "Line 9 of restore.bat has text right after a quoted name"},
        {Header() + Entry(".\\a\tb.txt") + kEnd, "Line 9 of restore.bat holds a control character"},
        {Header() + Entry(".\\a\xFF.txt") + kEnd, "Line 9 of restore.bat holds bytes that are no text"},
        {Header() + body + "\n" + kEnd, "Line 9 of restore.bat does not end in CR LF"},
        {Header() + "rem Left out: %~f0\r\n" + kEnd, "Line 9 of restore.bat is not a line that -REPORT writes"},
        {Header() + "'C:\\stampra.exe' -RESTORING" + good.substr(good.find(" MODIFIED=")) + kEnd,
         "Line 9 of restore.bat is not a line that -REPORT writes"},
        {Header() + good + kEnd + good, "Line 11 of restore.bat comes after the script's last line \"exit /b %STAMPRA_RC%\""},
        {Header() + good, "Line 9 of restore.bat is not the script's last line \"exit /b %STAMPRA_RC%\": the file is cut short"},
        {Header().replace(Header().find("=-QUIET"), 7, "=-P") + good + kEnd,
         "Line 6 of restore.bat is not the report's header line \"set STAMPRA=-QUIET\""},
        {"#!/bin/sh\n# Generating Stampra Report\n", "Line 1 of restore.bat begins a POSIX sh report: restore it on Linux or macOS"},
    };
    for (const auto& c : cases) {
        EXPECT_THAT(Restore(c.script), HasSubstr(c.says));
        EXPECT_THAT(Restore(c.script), testing::EndsWith(". Nothing was changed.")) << c.says;
        EXPECT_TRUE(handed.empty()) << c.says;
    }
}

// Each system reads its own form: on POSIX a .BAT report is refused at its first line.
TEST_F(BatchRestoreTest, ShellSystemRefusesABatchReport) {
    p.memEnv.rules = {"/", '/', "./*.*", false, true, true};
    EXPECT_EQ(Restore(Header() + Entry(".\\a.txt") + kEnd),
              "Line 1 of restore.bat begins a Windows .BAT report: restore it on Windows, or make a report here. "
              "Nothing was changed.");
}

// The sh form of a report, read by the parser alone.
class ShellRestoreTest : public testing::Test {
protected:
    MemPlatform p;
    RunContext run{p};
    const ReportForm& form = ReportFormOf(p.memEnv.rules);
    std::string head = [this] {
        std::string lines;
        for (const std::string_view line : form.header) lines += std::string(line) + "\n";
        return lines;
    }();
};

// The sh form, read in chunks: a script far longer than one chunk, whose names hold line ends
// and quotes, is handed on name for name wherever a chunk ends; the line numbers of a refusal
// count every physical line.
TEST_F(ShellRestoreTest, LinesAcrossChunksAreHandedOnWhole) {
    const std::string end = std::string(form.lastLine) + "\n";
    auto entry = [&](const std::string& quoted) {
        return "'/usr/bin/stampra' -RESTORING MODIFIED= -DATEFORMAT=DD.MM.YYYY -date=30.10.2016 -time=02:30:00 "
               "-msec=250 " + quoted + std::string(form.lineEnding) + "\n";
    };
    std::string body;
    std::vector<std::string> names;
    size_t physical = form.header.size();
    for (int i = 0; body.size() < 300 * 1024; ++i) {
        // Every third name holds a line end, every fifth a quote, every seventh a backslash; the
        // lengths vary so that the chunk ends fall on every kind of byte.
        std::string name = "./" + std::string(static_cast<size_t>(i % 37), 'n') + std::to_string(i);
        std::string quoted = "'" + name;
        if (i % 3 == 0) name += "\nx", quoted += "\nx", ++physical;
        if (i % 5 == 0) name += "'q", quoted += "'\\''q";
        if (i % 7 == 0) name += "\\b", quoted += "\\b";
        quoted += "'";
        names.push_back(name);
        body += entry(quoted);
        ++physical;
    }
    p.memFiles.addFile("restore.sh").content = head + body + end;
    std::vector<std::string> handed;
    auto record = [&](RunContext&, const RestoringLine& line) { handed.push_back(line.path); };
    EXPECT_EQ(RestoreScript(run, "restore.sh", record), 0);
    EXPECT_EQ(handed, names);

    // A last entry changed after the report is named by its physical line.
    handed.clear();
    p.memFiles.addFile("restore.sh").content = head + body + entry("'./last' x") + end;
    try {
        RestoreScript(run, "restore.sh", record);
        ADD_FAILURE() << "the changed line was not refused";
    } catch (const StampraError& e) {
        EXPECT_THAT(e.what(), HasSubstr("Line " + std::to_string(physical + 1) + " of restore.sh does not end as"));
    }
    EXPECT_TRUE(handed.empty());

    // A line longer than any the report writes is refused, not held whole.
    p.memFiles.addFile("restore.sh").content = head + entry("'./" + std::string(70 * 1024, 'a') + "'") + end;
    try {
        RestoreScript(run, "restore.sh", record);
        ADD_FAILURE() << "the long line was not refused";
    } catch (const StampraError& e) {
        EXPECT_THAT(e.what(), HasSubstr("is longer than any line a report writes"));
    }
}

// A line that begins as the good line before it is checked as fully as one that does not:
// the same message, one line further down.
TEST_F(ShellRestoreTest, LineAfterAGoodOneIsRefusedAsItWouldBeAlone) {
    const std::string start = "'/usr/bin/stampra' -RESTORING MODIFIED= -DATEFORMAT=DD.MM.YYYY ";
    const std::string ending = std::string(form.lineEnding) + "\n";
    const std::string good = start + "-date=30.10.2016 -time=02:30:00 -msec=250 './a'" + ending;
    const std::string tampered[] = {
        start + " -date=30.10.2016 -time=02:30:00 -msec=250 './b'" + ending,
        "'/usr/bin/stampra' -RESTORING MODIFIED= -DATEFORMAT=DD.MM.YYYYY -date=30.10.2016 -time=02:30:00 -msec=250 './b'" + ending,
        start + "-date=31.02.2016 -time=02:30:00 -msec=250 './b'" + ending,
        start + "-date=2016.10.30 -time=02:30:00 -msec=250 './b'" + ending,
        start + "-time=02:30:00 -msec=250 './b'" + ending,
        start + "-date=30.10.2016 -time=24:30:00 -msec=250 './b'" + ending,
        start + "-date=30.10.2016 -time=02:30:00 -msec=25 './b'" + ending,
        start + "-date=30.10.2016 -time=02:30:00 -msec=250 ./b" + ending,
        start + "-date=30.10.2016 -time=02:30:00 -msec=250 '' " + ending,
        start + "-date=30.10.2016 -time=02:30:00 -msec=250 './b" + ending,
        start + "-date=30.10.2016 -time=02:30:00 -msec=250 './b'; touch x" + ending,
    };
    auto refusal = [&](const std::string& body) -> std::string {
        p.memFiles.addFile("restore.sh").content = head + body + std::string(form.lastLine) + "\n";
        try {
            RestoreScript(run, "restore.sh", [](RunContext&, const RestoringLine&) {});
        } catch (const StampraError& e) {
            return e.what();
        }
        return "not refused";
    };
    const std::string first = "Line " + std::to_string(form.header.size() + 1);
    const std::string second = "Line " + std::to_string(form.header.size() + 2);
    for (const std::string& line : tampered) {
        const std::string alone = refusal(line);
        ASSERT_TRUE(alone.starts_with(first)) << alone;
        EXPECT_EQ(refusal(good + line), second + alone.substr(first.size())) << line;
    }
}

}  // namespace
}  // namespace stampra::test
