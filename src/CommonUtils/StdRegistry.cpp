/*
 * Writes the start-up environment report through the logging unit, one line per fact. init
 * installs the report's log names, overwriting the logging unit's producers, and gathers the
 * report only when the logger lets kReportLevel through; otherwise it only logs a failure to read
 * the program version. writeReport detects the system's version, edition, product type and user
 * facts, each detector filling a ReportLog that write turns into log lines by kind, and ends with
 * the program's long name, platform, version and build description.
 */
#include "CommonUtils/StdRegistry.h"

#include <stdexcept>

#include "CommonUtils/LoggerText.h"

namespace stampra {
namespace {
// The report is the same at every start: a run of many quiet starts would fill its log with
// copies. -debug or -loglevel= brings it back, since the switches are read before it is made.
constexpr TLevels kReportLevel = lvDebug;
}  // namespace

std::string BuildDescription() {
    std::string config = BuildConfigWord();
    // Keeps the first character and lowers the rest one at a time: "RELEASE" becomes "Release".
    for (size_t i = 1; i < config.size(); ++i) config[i] = LowerAscii(config.substr(i, 1))[0];
    return std::string(BuildPlatformWord()) + " " + config + " (with Common package having madExcept)";
}

void StdRegistry::write(const ReportLog& log) {
    TLogger& logger = loggers_.GetLogger();
    for (const ReportEntry& e : log) {
        // Info entries go through LogMessage at the report level, None entries straight to the
        // logger at llNone, and every other kind as an error whose runtime_error only carries
        // errorMessage to logError.
        if (e.kind == ReportEntry::Info) logging_.LogMessage(e.text, kReportLevel);
        else if (e.kind == ReportEntry::None) logger.log(e.text, llNone);
        else {
            std::runtime_error ex(e.errorMessage);
            logger.logError(e.text, &ex);
        }
    }
}

void StdRegistry::init() {
    Platform& p = loggers_.platform();
    AppIdentity& id = loggers_.identity();
    logging_.LogAppName = [&id] { return id.moduleFileName(); };
    logging_.ErrorLogFileName = [&p] { return p.facts().documentsFolder() + "vantorelle.log"; };
    // Reading the system's files and the user's account for lines nobody sees is most of a
    // quiet start's cost.
    TLogger& logger = loggers_.GetLogger();
    // A quiet start skips writeReport and all the reads it makes.
    if (logger.GetThreadLogLevel(loggers_.GetGlobalLogLevel()) >= LevelToLogLevel(kReportLevel)) writeReport();
    else if (ProgramVersion v = p.env().programVersion(); !v.ok) logger.logError(v.failureLog);
}

void StdRegistry::writeReport() {
    Platform& p = loggers_.platform();
    AppIdentity& id = loggers_.identity();
    // Turns system error codes into trimmed texts for the detectors' messages.
    ErrorText errorText = [&p](uint32_t code) { return Trim(p.env().systemErrorText(code)); };

    WindowsVersionFacts facts = p.facts().versionFacts();
    logging_.LogMessage(Format("InitSysInfo: IsWinNT = %s", BoolStr(facts.platform == 2)), kReportLevel);
    ReportLog log;
    version_ = DetectWindowsVersion(facts, errorText, log);
    write(log);
    logging_.LogMessage("GetWindowsEdition = " + Name(DetectWindowsEdition(facts.productName)), kReportLevel);
    // Product type and user facts each have their own try, so a failure in one is logged and the
    // report goes on.
    try {
        log.clear();
        DetectNtProductType(facts, version_, errorText, log);
        write(log);
    } catch (const std::exception& e) {
        loggers_.GetLogger().logError("cannot get NtProductType: ", &e);
    }

    std::string report;
    try {
        log.clear();
        report = UserReport(p.facts().userFacts(facts), log);
        write(log);
    } catch (const std::exception& e) {
        loggers_.GetLogger().logError("cannot get user info: ", &e);
        // After a failure the user line is written empty.
        report.clear();
    }
    logging_.LogMessage(report, kReportLevel);

    ProgramVersion v = p.env().programVersion();
    std::string versionText = v.ok ? Format("%u.%u.%u.%u", v.numbers[0], v.numbers[1], v.numbers[2], v.numbers[3]) : v.failureCode;
    if (!v.ok) loggers_.GetLogger().logError(v.failureLog);
    logging_.LogMessage(Format("%s (%s) - %s - %s", id.moduleLongName(), BuildPlatformWord(), versionText, BuildDescription()), kReportLevel);
}

}  // namespace stampra
