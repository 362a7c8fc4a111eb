#include "driver/WinErrTrap.h"

#include <atomic>
#include <exception>

#include "commandline/HelpTexts.h"
#include "base/Text.h"
#include "platform/CrashHooks.h"

namespace stampra {
namespace {

struct ReportInfo {
    std::string name, version, commandLine;
};
ReportInfo gInfo;

// The report in standard output's encoding, made ahead of time so that writing it needs no
// allocation: head, the stack-overflow line, then everything up to the error number.
std::string gHead, gOverflow, gBody, gLineEnd;
std::atomic<bool> gReported{false};

std::string BodyText() {
    return "\nPlease email the following information and a description of what you\n"
           "were doing to " + std::string(kSupportEmail) + "\n\n"
           "Program: " + gInfo.name + "  Version: " + gInfo.version + "\n"
           "Command line:" + gInfo.commandLine + "\n"
           "Error number ";
}

void Prepare() {
    gHead = crash::StdoutText("*** An error occurred ***\n");
    gOverflow = crash::StdoutText("Stack overflow error\n");
    gBody = crash::StdoutText(BodyText());
    gLineEnd = crash::StdoutText("\n");
}

void Write(const std::string& text) { crash::WriteStdoutRaw(text.data(), text.size()); }

void ReportFatal(int errorNumber) {
    if (gReported.exchange(true)) return;
    Write(gHead);
    if (errorNumber == crash::kStackOverflow) Write(gOverflow);
    Write(gBody);
    char digits[16];
    size_t n = 0;
    unsigned value = static_cast<unsigned>(errorNumber);
    do {
        digits[sizeof digits - 1 - n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 && n < sizeof digits);
    crash::WriteStdoutRaw(digits + sizeof digits - n, n);
    Write(gLineEnd);
}

[[noreturn]] void OnTerminate() {
    ReportFatal(crash::kUnhandledException);
    crash::EndProcess(crash::kUnhandledException);
}

}  // namespace

void InstallErrorTrap() {
    Prepare();
    std::set_terminate(OnTerminate);
    crash::InstallFatalHandlers(ReportFatal);
}

int RunTrapped(int (*start)(int, char**), int argc, char** argv) {
    InstallErrorTrap();
    try {
        return start(argc, argv);
    } catch (...) {
        std::terminate();
    }
}

void SetErrorReportInfo(const std::string& name, const std::string& version) {
    gInfo.name = FirstChars(name, 30);
    gInfo.version = FirstChars(version, 10);
    Prepare();
}

void SetErrorReportCommandLine(const std::vector<std::string>& arguments) {
    std::string line;
    for (const auto& a : arguments) line += " " + a;
    gInfo.commandLine = std::move(line);
    Prepare();
}

std::string FormatErrorReport(int errorNumber) {
    std::string text = "*** An error occurred ***\n";
    if (errorNumber == crash::kStackOverflow) text += "Stack overflow error\n";
    return text + BodyText() + std::to_string(errorNumber) + "\n";
}

}  // namespace stampra
