/*
 * Binds the older TLevels message procedures to the default logger of a Loggers object and reads
 * the command line's logging switches. init must come first: it installs the LogAppName and
 * ErrorLogFileName producers, caches the default logger, applies -debug and then -loglevel=, and
 * writes the opening lines. finit writes the closing line, drops the error-log manager and clears
 * the cached logger, so a second finit does nothing. The manager behind createLog and releaseLog
 * is built on first use.
 */
#include "CommonUtils/LoggingUnit.h"

#include "CommonUtils/LoggerText.h"

namespace stampra {

namespace {

std::string SwitchText(std::string_view a) {
    // Only the first character is taken as the switch sign: "-debug" and "/debug" both give
    // "debug", while "debug" or "" gives an empty text that matches no switch.
    return !a.empty() && (a[0] == '-' || a[0] == '/') ? std::string(a.substr(1)) : std::string();
}

}  // namespace

bool IsDebugSwitch(std::string_view argument) { return SameTextAscii(SwitchText(argument), "debug"); }
bool IsLogLevelSwitch(std::string_view argument) { return StartsWithTextAscii(SwitchText(argument), "loglevel="); }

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
    // Starts at 1 to skip the program's own path; -debug only raises the level, so a global level
    // already at llDebug or above is left alone, and one match ends the pass.
    for (size_t i = 1; i < args.size(); ++i)
        if (IsDebugSwitch(args[i]) && loggers_.GetGlobalLogLevel() < llDebug) {
            loggers_.SetGlobalLogLevel(llDebug);
            break;
        }
    // Runs after the -debug pass and over every argument, so -loglevel= wins over -debug and the
    // last of several stands; substr(9) drops the 9 characters of "loglevel=".
    for (size_t i = 1; i < args.size(); ++i) {
        if (IsLogLevelSwitch(args[i])) loggers_.SetGlobalLogLevel(StrToLogLevel(SwitchText(args[i]).substr(9)));
    }
    // Written after the switches are read, so -debug still shows them; at the default level
    // every start of a quiet run would repeat them.
    LogMessage(std::string("Logging system is up and running for ") + LogAppName() + " " + BuildPlatformWord(), lvDebug);
    LogMessage("MadExcept in Common package is: enabled", lvDebug);
    logger_->log("Current loglevel is: " + LogLevelToStr(loggers_.GetGlobalLogLevel()), llNone);
}

void LoggingUnit::finit() {
    // A finit before init, or a second finit, returns here.
    if (!logger_) return;
    LogMessage("finalizing logging unit", lvDebug);
    // The manager goes before the last line, which is written through the cached logger.
    manager_.reset();
    logger_->log("logging unit finalized", llDebug);
    logger_ = nullptr;
}

void LoggingUnit::LogMessage(const std::string& text, TLevels level, bool withStack) {
    std::string s = withStack ? text + "\r\n" + loggers_.platform().facts().callStackText() : text;
    // The logger is fetched anew on each call rather than through logger_, so this also works
    // before init and after finit.
    loggers_.GetLogger().log(s, LevelToLogLevel(level), nullptr, 2);
}

TLogManager& LoggingUnit::manager() {
    // The lambdas read the logger's file name and LogAppName on each call, so a LogAppName
    // replaced later still takes effect.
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
    // The text goes first to the default logger and then to the error log; the log is released
    // whether logErrorToFile returns or throws, and its exception is rethrown.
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
