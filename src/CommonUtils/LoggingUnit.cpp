#include "CommonUtils/LoggingUnit.h"

#include "CommonUtils/LoggerText.h"

namespace stampra {

LoggingUnit::LoggingUnit(Loggers& loggers) : loggers_(loggers) {}
LoggingUnit::~LoggingUnit() = default;

void LoggingUnit::init() {
    AppIdentity& id = loggers_.identity();
    Platform& p = loggers_.platform();
    LogAppName = [&id] { return id.moduleFileName(); };
    ErrorLogFileName = [&p] { return p.facts().tempFolder() + "vantorelle.log"; };
    logger_ = &loggers_.GetLogger();
    LogInfoMessage("starting up. Checking parameters...");
    std::vector<std::string> args = p.env().arguments();
    auto switchText = [](const std::string& a) {
        return !a.empty() && (a[0] == '-' || a[0] == '/') ? a.substr(1) : std::string();
    };
    for (size_t i = 1; i < args.size(); ++i)
        if (SameTextAscii(switchText(args[i]), "debug") && loggers_.GetGlobalLogLevel() < llDebug) {
            loggers_.SetGlobalLogLevel(llDebug);
            break;
        }
    for (size_t i = 1; i < args.size(); ++i) {
        std::string rest = switchText(args[i]);
        if (StartsWithTextAscii(rest, "loglevel=")) loggers_.SetGlobalLogLevel(StrToLogLevel(rest.substr(9)));
    }
    // Written after the switches are read, so -debug still shows them; at the default level
    // every start of a quiet run would repeat them.
    LogMessage(std::string("Logging system is up and running for ") + LogAppName() + " " + BuildPlatformWord(), lvDebug);
    LogMessage("MadExcept in Common package is: enabled", lvDebug);
    logger_->log("Current loglevel is: " + LogLevelToStr(loggers_.GetGlobalLogLevel()), llNone);
}

void LoggingUnit::finit() {
    if (!logger_) return;
    LogMessage("finalizing logging unit", lvDebug);
    manager_.reset();
    logger_->log("logging unit finalized", llDebug);
    logger_ = nullptr;
}

void LoggingUnit::LogMessage(const std::string& text, TLevels level, bool withStack) {
    std::string s = withStack ? text + "\r\n" + loggers_.platform().facts().callStackText() : text;
    loggers_.GetLogger().log(s, LevelToLogLevel(level), nullptr, 2);
}

TLogManager& LoggingUnit::manager() {
    if (!manager_)
        manager_ = std::make_unique<TLogManager>(
            loggers_.platform(), [this] { return loggers_.GetLogger().LogFileName(); }, [this] { return LogAppName(); });
    return *manager_;
}

TNullLog* LoggingUnit::createLog(const std::string& filename, bool appendLog) { return manager().createLog(filename, appendLog); }
void LoggingUnit::releaseLog(TNullLog* log) { manager().releaseLog(log); }

void LoggingUnit::ReportErrorToLogFile(TLevels level, const std::string& text, const std::exception* e) {
    std::string file = ErrorLogFileName();
    loggers_.GetLogger().log(text, LevelToLogLevel(level), e, 2);
    TNullLog* log = createLog(file, true);
    try {
        log->logErrorToFile(level, text, e);
    } catch (...) {
        releaseLog(log);
        throw;
    }
    releaseLog(log);
}

}  // namespace stampra
