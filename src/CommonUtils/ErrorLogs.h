// Reference-counted comma-separated error logs: TLogManager hands out one TLog per file.
#pragma once
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CommonUtils/LogLevels.h"
#include "platform/Platform.h"

namespace stampra {

// The base log: its refCount starts at 1 for the holder that created it, and TLogManager counts
// further holders.
class TNullLog {
public:
    TNullLog(Platform& platform, std::string filename) : filename(std::move(filename)), platform_(platform) {}
    virtual ~TNullLog() = default;
    virtual void writeEntry(TLevels level, const std::string& date, const std::string& m, const std::exception* e);
    virtual int clear();
    // Adds the current local time and passes the entry to logStampedErrorToFile.
    void logErrorToFile(TLevels level, const std::string& m, const std::exception* e = nullptr);
    void logStampedErrorToFile(TLevels level, const std::string& date, const std::string& m, const std::exception* e = nullptr);

    // The absolute path, or empty for a log that writes nothing; TLogManager compares it to find a
    // log to share.
    std::string filename;
    int refCount = 1;

protected:
    Platform& platform_;
    std::recursive_mutex cs;
};

// Writes the header in clear and one line per entry in writeEntry, both through the platform's
// file calls.
class TLog : public TNullLog {
public:
    // appName gives the name written into the header.
    TLog(Platform& platform, const std::string& logFileName, bool appendLog, std::function<std::string()> appName);
    void writeEntry(TLevels level, const std::string& date, const std::string& m, const std::exception* e) override;
    int clear() override;
    // The code shown only ever sets this to true; once set, writeEntry drops every entry.
    bool loggingStopped = false;

private:
    std::function<std::string()> appName_;
};

class TLogManager {
public:
    // defaultLogFile: the default logger's file, whose folder takes relative names.
    TLogManager(Platform& platform, std::function<std::string()> defaultLogFile, std::function<std::string()> appName);
    ~TLogManager();
    TNullLog* createLog(const std::string& filename, bool appendLog);
    void releaseLog(TNullLog* log);
    size_t count() const { return logList_.size(); }

private:
    Platform& platform_;
    std::function<std::string()> defaultLogFile_;
    std::function<std::string()> appName_;
    // Raw pointers owned by the manager, deleted by releaseLog or by the destructor.
    std::vector<TNullLog*> logList_;
};

}  // namespace stampra
