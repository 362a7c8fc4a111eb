/*
 * Writes error entries as comma-separated lines to files and shares one log object per file among
 * its users. TNullLog accepts entries and drops them; TLog, which derives from it, writes a header
 * and then one line per entry. An entry goes from logErrorToFile, which adds the local time, to
 * logStampedErrorToFile, which takes the recursive lock and calls the virtual writeEntry. TLog
 * stops writing for good once its folder fails the private-folder test or a write fails.
 * TLogManager owns every log it creates: it counts the holders of each one and deletes the log
 * when the last holder releases it.
 */
#include "CommonUtils/ErrorLogs.h"

#include <algorithm>

#include "CommonUtils/LoggerText.h"
#include "CommonUtils/TextUtils.h"

namespace stampra {

// The null log's writeEntry and clear do nothing, so a log made for an empty file name takes every
// call and writes nothing.
void TNullLog::writeEntry(TLevels, const std::string&, const std::string&, const std::exception*) {}
int TNullLog::clear() { return 0; }

// The recursive lock keeps entries from different threads on one log object from interleaving, and
// the virtual call decides whether the entry is written or dropped.
void TNullLog::logStampedErrorToFile(TLevels level, const std::string& date, const std::string& m, const std::exception* e) {
    std::lock_guard lock(cs);
    writeEntry(level, date, m, e);
}

void TNullLog::logErrorToFile(TLevels level, const std::string& m, const std::exception* e) {
    logStampedErrorToFile(level, FormatLogDate(platform_.clock().localNow()), m, e);
}

TLog::TLog(Platform& platform, const std::string& logFileName, bool appendLog, std::function<std::string()> appName)
    : TNullLog(platform, logFileName.empty() ? std::string() : platform.facts().absolutePath(logFileName)),
      appName_(std::move(appName)) {
    // An empty name stops logging at once; a non-empty name was already made absolute in the
    // initialiser above.
    loggingStopped = filename.empty();
    // The same folder test as every log: a folder that another user controls gets no entries.
    if (!loggingStopped) {
        const std::string& seps = platform_.env().pathRules().separators;
        std::string folder = FolderPart(filename, seps);
        // Drops the trailing separator of the folder part; a folder of one character, such as "/",
        // is kept whole so that it does not become empty.
        if (folder.size() > 1) folder.pop_back();
        loggingStopped = platform_.facts().privateLogFolder(folder).fit != LogFolder::Ok;
    }
    // The header is rewritten unless this is an append to a file that already exists, so appendLog
    // true with an existing file keeps its earlier entries.
    if (!loggingStopped && (!appendLog || !platform_.facts().fileExists(filename))) clear();
}

int TLog::clear() {
    std::string date = FormatLogDate(platform_.clock().localNow());
    // The header is the UTF-8 byte-order mark, a title line, the column names and three Info lines
    // stamped with the same date, each line ending in CRLF; appName_ is called once for the title
    // and once more for the second Info line.
    std::string header = "\xEF\xBB\xBF\r\n" + appName_() + " Log File\r\n\r\ndatetime,level,message\r\n" +
                         Format("%s,%s,Log file started\r\n", date, "Info") + Format("%s,%s,%s\r\n", date, "Info", appName_()) +
                         date + ",Info,Entries below are written when the program meets an error it reports here.\r\n";
    // A failed header write stops the log; clear still returns 0 either way.
    if (!platform_.facts().writeFile(filename, header)) loggingStopped = true;
    return 0;
}

void TLog::writeEntry(TLevels level, const std::string& date, const std::string& m, const std::exception* e) {
    if (loggingStopped) return;
    try {
        std::string entry = Format("%s,%s,%s", date, LevelToStr(level), m);
        // With an exception, its message follows on the same line and its stack text on the next
        // lines of the same entry.
        if (e) entry += std::string(" ") + e->what() + "\r\n" + ExceptionStackText(*e, std::string());
        // A file deleted since the last entry gets a new header first; if that write fails,
        // loggingStopped is set and the append below is skipped.
        if (!platform_.facts().fileExists(filename)) clear();
        if (loggingStopped || !platform_.facts().appendToFile(filename, entry + "\r\n")) loggingStopped = true;
    } catch (...) {
        // Any exception while writing stops the log instead of reaching the caller.
        loggingStopped = true;
    }
}

TLogManager::TLogManager(Platform& platform, std::function<std::string()> defaultLogFile, std::function<std::string()> appName)
    : platform_(platform), defaultLogFile_(std::move(defaultLogFile)), appName_(std::move(appName)) {}

// The manager deletes every log still in its list, so pointers from createLog must not be used
// after it is destroyed.
TLogManager::~TLogManager() {
    for (TNullLog* l : logList_) delete l;
}

namespace {
// Under "/" rules a name is absolute when it starts with '/'; otherwise a drive letter (':' as
// second character) or a leading "\\" makes it absolute.
bool HasDrivePart(const std::string& f, const PathRules& rules) {
    if (rules.separators == "/") return !f.empty() && f.front() == '/';
    return (f.size() >= 2 && f[1] == ':') || f.starts_with("\\\\");
}
}  // namespace

TNullLog* TLogManager::createLog(const std::string& filename, bool appendLog) {
    const PathRules& rules = platform_.env().pathRules();
    std::string path;
    // A relative name keeps only its file part and takes the default log file's folder: with
    // default ".../logs/app.log", "sub/x.csv" becomes ".../logs/x.csv".
    if (!filename.empty())
        path = HasDrivePart(filename, rules) ? filename
                                             : FolderPart(defaultLogFile_(), rules.separators) + FileNamePart(filename, rules.separators);
    for (TNullLog* l : logList_) {
        // Where letter case tells names apart the folders must match exactly and the paths must
        // also match with ASCII case ignored; otherwise the whole path is compared with case
        // ignored.
        bool same = rules.caseSensitiveNames ? FolderPart(l->filename, rules.separators) == FolderPart(path, rules.separators) &&
                                                   SameTextAscii(l->filename, path)
                                             : SameTextAscii(l->filename, path);
        if (same) {
            // A second request for the same file shares the object; a non-append request rewrites
            // the header and drops the entries already written for every holder.
            ++l->refCount;
            if (!appendLog) l->clear();
            return l;
        }
    }
    // An empty path gets a null log; any other gets a TLog, which still decides for itself whether
    // it can write.
    TNullLog* log = path.empty() ? new TNullLog(platform_, path) : new TLog(platform_, path, appendLog, appName_);
    logList_.push_back(log);
    return log;
}

void TLogManager::releaseLog(TNullLog* log) {
    auto it = std::find(logList_.begin(), logList_.end(), log);
    // A pointer that is not in the list is ignored.
    if (it == logList_.end()) return;
    // Each createLog, including one that reused a log, needs its own releaseLog before the object
    // is deleted.
    if (--log->refCount == 0) {
        logList_.erase(it);
        delete log;
    }
}

}  // namespace stampra
