// The logging unit: the older level type's message procedures over the default logger, the
// logging switches of the command line, and the comma-separated error logs.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "CommonUtils/ErrorLogs.h"
#include "CommonUtils/Logger.h"

namespace stampra {

// The logging switches that init reads from the command line: -debug and -loglevel=<level>
// ("/" in place of "-" as well, letter case ignored).
bool IsDebugSwitch(std::string_view argument);
bool IsLogLevelSwitch(std::string_view argument);

class LoggingUnit {
public:
    explicit LoggingUnit(Loggers& loggers);
    ~LoggingUnit();
    // Reads -debug and -loglevel= and writes the first lines; an invalid level name throws.
    void init();
    void finit();

    void LogMessage(const std::string& text, TLevels level, bool withStack = false);
    void LogInfoMessage(const std::string& text, bool withStack = false) { LogMessage(text, lvInfo, withStack); }
    void ReportErrorToLogFile(TLevels level, const std::string& text, const std::exception* e);
    TNullLog* createLog(const std::string& filename, bool appendLog);
    void releaseLog(TNullLog* log);

    // Replaceable: the application's name in logs, and the file of ReportErrorToLogFile.
    std::function<std::string()> LogAppName;
    std::function<std::string()> ErrorLogFileName;

private:
    TLogManager& manager();
    Loggers& loggers_;
    TLogger* logger_ = nullptr;
    std::unique_ptr<TLogManager> manager_;
};

}  // namespace stampra
