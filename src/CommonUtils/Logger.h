// The file logger (unit logging_c): one TLogger per log file from a registry, the default and
// the critical logger, the global and per-thread levels.
#pragma once
#include <atomic>
#include <cstdint>
#include <exception>
#include <istream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CommonUtils/AppIdentity.h"
#include "CommonUtils/LogLevels.h"
#include "CommonUtils/StartupLog.h"
#include "CommonUtils/TextUtils.h"

namespace stampra {

class Loggers;

class TLogger {
public:
    TLogger(const TLogger&) = delete;
    TLogger& operator=(const TLogger&) = delete;
    // Loggers come only from the registry.
    [[noreturn]] static void Create();

    // The writer; every other operation ends here. Never throws once the level test passed.
    void log(const std::string& s, TLogLevel level, const std::exception* e = nullptr, uint8_t callDepth = 0);
    void log(const std::exception& e, TLogLevel level, uint8_t callDepth = 0);
    // At llError, with the calling thread's last system error appended when there is one.
    void logError(const std::string& s, const std::exception* e = nullptr, uint8_t callDepth = 0);
    void logWarning(const std::string& s, uint8_t callDepth = 0);
    void logInfo(const std::string& s, uint8_t callDepth = 0);
    void logDebug(const std::string& s, uint8_t callDepth = 0);
    void logFullDebug(const std::string& s, uint8_t callDepth = 0);
    void logFileDetails(const std::string& fn, TLogLevel level);
    // s followed by the stream's whole content, unprintable characters escaped.
    void logStream(std::istream& stream, const std::string& s, TLogLevel level, uint8_t callDepth = 0);
    void printStackTrace(TLogLevel level);
    void printThreadStackTrace(uint32_t threadId, TLogLevel level);

    TLogLevel GetThreadLogLevel(TLogLevel aDefault);

    bool LogCallingPlace() const { return FLogCallingPlace; }
    void setLogCallingPlace(bool v) { FLogCallingPlace = v; }
    bool LogProcessID() const { return FLogProcessID; }
    void setLogProcessID(bool v) { FLogProcessID = v; }
    const std::string& LogFileName() const { return FLogFile; }

private:
    friend class Loggers;
    TLogger(Loggers& owner, const std::string& name, int32_t maxSize, bool critical);
    // Sets (or clears with clear) the calling thread's level; writes the change when asked.
    void setThreadLevel(uint32_t thread, TLogLevel level, bool change);
    void clearThreadLevel(uint32_t thread);

    Loggers& owner_;
    std::string requestedName_;  // the name it was asked for, which the fallback may replace
    std::string FLogFile;
    std::string FLogID;
    int32_t FLogMaxSize;
    std::map<uint32_t, TLogLevel> FThreadSpecificLogLevels;
    std::recursive_mutex cs;
    std::recursive_mutex tsll;
    std::atomic<bool> FLogCallingPlace{false};
    std::atomic<bool> FLogProcessID{false};
};

// The unit state of logging_c: global lock, registry, levels, default folder.
class Loggers {
public:
    // Every logger that the registry makes itself is archived at logMaxSize.
    Loggers(AppIdentity& identity, StartupLog& startupLog, int32_t logMaxSize = kLogMaxSize);
    ~Loggers();

    // The default logger for an empty name; a bare name goes to the default folder; names are
    // compared in lower case.
    TLogger& GetLogger(const std::string& logFile = std::string(), int32_t maxSize = kLogMaxSize);
    TLogger& GetLogger(int index);
    int GetLoggerCount();
    void setDefaultDirectory(const std::string& dir);
    std::string GetLogDir();

    void SetThreadLogLevel(TLogLevel level, bool change);
    void SetAllThreadsLogLevel(TLogLevel level, bool change);
    void ClearThreadLogLevel();
    void SetGlobalLogLevel(TLogLevel level);
    TLogLevel GetGlobalLogLevel() const { return globalLevel_; }
    std::string getCallingPlace(uint8_t depth, bool includeMethod);

    std::string CriticalLogFileName();
    // The unit's finalisation: the last line, the hook removed, every logger freed.
    void finalize();

    Platform& platform() { return identity_.platform(); }
    AppIdentity& identity() { return identity_; }

private:
    friend class TLogger;
    void InitLoggers();
    std::string timestampText();
    void writeCritical(const std::string& text);

    AppIdentity& identity_;
    StartupLog& startupLog_;
    int32_t logMaxSize_;
    std::recursive_mutex globalLock_;
    std::atomic<TLogLevel> globalLevel_{llInfo};
    std::string defaultDir_;
    std::vector<std::unique_ptr<TLogger>> registry_;
    std::atomic<TLogger*> default_{nullptr};
    TLogger* critical_ = nullptr;
    std::string criticalName_;
    DateFormat dateFormat_;
};

}  // namespace stampra
