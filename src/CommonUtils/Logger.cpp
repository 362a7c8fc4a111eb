/*
 * Writes timestamped log lines to files, one TLogger per normalised file name, kept in the Loggers
 * registry. The first GetLogger runs InitLoggers, which builds the critical logger and then the
 * default logger and swaps them so that the default sits at index 0. TLogger::log tests the
 * message level against the calling thread's own level, or the global level when the thread has
 * none, builds the whole line and appends it in one call with retries. When that fails, a line
 * describing the failure goes to the critical file through Loggers::writeCritical. Until finalize
 * or the destructor removes it, a hook passes start-up log entries to the default logger.
 */
#include "CommonUtils/Logger.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "CommonUtils/LoggerText.h"
#include "base/TimeConvert.h"

namespace stampra {
namespace {

// Appends with the retries that meet other writers of the same file: five attempts, 20 ms apart.
AppendStatus AppendWithRetries(SystemFacts& facts, const std::string& file, std::string_view bytes) {
    // Only a failure to open an existing file is retried, as another writer may hold it; any other
    // result returns at once, and the fifth attempt returns as it is, after at most 80 ms of
    // waiting.
    for (int attempt = 1;; ++attempt) {
        AppendStatus r = facts.appendToFile(file, bytes);
        if (r.step() != AppendResult::OpenExistingFailed || attempt == 5) return r;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Names the step that failed, with that step's own error.
std::runtime_error FileError(Platform& p, const std::string& file, const AppendStatus& failed) {
    // WriteFailed is reported as a write error; every other failed step is reported as an open
    // error.
    const char* what = failed.step() == AppendResult::WriteFailed ? "Cannot write to file" : "Cannot open file";
    return std::runtime_error(Format("%s \"%s\". %s", what, file, Trim(p.env().systemErrorText(failed.error()))));
}

}  // namespace

// ---- TLogger ----

void TLogger::Create() {
    // Always throws: a TLogger can only be made by the registry, through the private constructor.
    throw std::logic_error("Must use singleton: getLogger(logFile:string; ALogMaxSize:integer).");
}

TLogger::TLogger(Loggers& owner, const std::string& name, int32_t maxSize, bool critical)
    : owner_(owner), requestedName_(name), FLogID(owner.identity().moduleLongName()), FLogMaxSize(maxSize) {
    Platform& p = owner_.platform();
    SystemFacts& facts = p.facts();
    const std::string& seps = owner_.identity().separators();
    std::vector<std::pair<std::string, std::exception_ptr>> problems;

    std::string folder = FolderPart(name, seps);
    // The folder's trailing separator is removed unless the folder is a single character.
    if (folder.size() > 1 && seps.find(folder.back()) != std::string::npos) folder.pop_back();
    std::string file = name;
    bool unsafe = false;
    try {
        if (!folder.empty()) {
            // absolutePath and privateLogFolder may throw; the catch below records that like any
            // other failure.
            folder = facts.absolutePath(folder);
            // The folder's one test; a folder that another user owns or can reach into is
            // treated like one that cannot be created: the lines go to the private fallback.
            LogFolder checked = facts.privateLogFolder(folder);
            // On success the file is placed in the checked path, which can differ from the folder
            // asked for, with the requested file name.
            if (checked.fit == LogFolder::Ok)
                file = WithTrailingSeparator(checked.path, owner_.identity().separator()) + FileNamePart(name, seps);
            else if ((unsafe = checked.fit == LogFolder::NotPrivate))
                problems.emplace_back("Log folder not used: " + folder +
                                          " belongs to another user, others can write to it, or it is reached through "
                                          "another user's link. Give it to this user with no write access for others.",
                                      nullptr);
            else
                problems.emplace_back("Cannot create log path: " + folder + "\r\n" + facts.callStackText(), nullptr);
        }
    } catch (const std::exception& ex) {
        // While the critical logger itself is being built critical_ is not yet set, so its own
        // failures are collected; other loggers report theirs to the critical logger.
        if (critical) problems.emplace_back("Cannot create log path: " + folder + " with message: " + ex.what(), nullptr);
        else owner_.critical_->log("  Cannot create log path: " + folder, llError, &ex);
    }
    if (!unsafe) {
        std::lock_guard lock(cs);
        // An empty append creates the file or shows that it can be opened; it is skipped for a
        // folder that is not private, so such a folder is never touched.
        const AppendStatus created = facts.appendToFile(file, "");
        if (!created) {
            auto err = FileError(p, file, created);
            if (critical) problems.emplace_back("Error initializing log file: " + name + " (" + err.what() + ")", nullptr);
            else owner_.critical_->log("  Error initializing log file: " + name, llError, &err);
        }
    }
    // Without problems, the checked path is used.
    if (problems.empty()) {
        FLogFile = file;
        return;
    }
    std::string temp = facts.tempFolder();
    // The fallback sits in the temp folder: with tempFolder "/tmp/" and name "x/app.log" it is
    // "/tmp/Criticalapp.log"; an empty temp folder leaves FLogFile empty.
    FLogFile = temp.empty() ? std::string() : temp + "Critical" + FileNamePart(name, seps);
    // Each problem is written at llError into the fallback file, so the reason for the fallback
    // appears in that file.
    for (const auto& [text, ep] : problems) log(text, llError);
}

TLogLevel TLogger::GetThreadLogLevel(TLogLevel aDefault) {
    std::lock_guard lock(tsll);
    auto it = FThreadSpecificLogLevels.find(owner_.platform().facts().threadId());
    // A thread's own level replaces aDefault; threads without one use aDefault.
    return it == FThreadSpecificLogLevels.end() ? aDefault : it->second;
}

void TLogger::log(const std::string& s, TLogLevel level, const std::exception* e, uint8_t callDepth) {
    // Higher enum values are more detailed, so a message is written only when its level is at or
    // below the effective one: at llInfo, llWarn is written and llDebug is not, and llNone always
    // is.
    if (level > GetThreadLogLevel(owner_.globalLevel_)) return;
    Platform& p = owner_.platform();
    std::string failure, excText, stack;
    try {
        if (e) {
            excText = ExceptionText(*e);
            stack = ExceptionStackText(*e, std::string());
        }
        std::lock_guard lock(cs);
        // The file is checked against FLogMaxSize before the append, and CycleNotice's text for
        // that result starts the line.
        std::string text = CycleNotice(CycleLogFile(p, FLogFile, FLogMaxSize));
        // callDepth + 1 skips this frame, so the place shown is the caller's.
        if (FLogCallingPlace) text += owner_.getCallingPlace(static_cast<uint8_t>(callDepth + 1), false) + " ";
        // A line reads, for example, "Info [date time] : (ProcessID:40 ThreadID:12) text", with
        // the process part only when FLogProcessID is set.
        text += LogLevelToStr(level) + " " + owner_.timestampText() + " (";
        if (FLogProcessID) text += "ProcessID:" + std::to_string(p.facts().processId()) + " ";
        text += "ThreadID:" + std::to_string(p.facts().threadId()) + ") " + s + excText + "\r\n";
        if (e) text += "Stack trace follows:\r\n" + stack + "\r\n";
        // One append for the whole message, so that no other writer's line lands inside it.
        const AppendStatus r = AppendWithRetries(p.facts(), FLogFile, text);
        if (!r) failure = FileError(p, FLogFile, r).what();
    } catch (const std::exception& ex) {
        failure = ex.what();
    } catch (...) {
        failure = "unknown error";
    }
    if (failure.empty()) return;
    // cs is released: a level change holding the global lock may be waiting for it.
    try {
        // The critical line carries the failure, the original message, the file and the level, so
        // the lost entry can still be read.
        std::string line = owner_.timestampText() + "critical error: <" + failure + "> while logging message: <" + s +
                           "> in file: [" + FLogFile + "] with log level: " + LogLevelToStr(level) + " (" + excText + ")\r\n";
        if (e) line += "Stack trace for logged error follows:\r\n" + stack + "\r\n";
        // writeCritical takes the global lock; the empty catch keeps log from throwing here too.
        owner_.writeCritical(line);
    } catch (...) {
    }
}

void TLogger::log(const std::exception& e, TLogLevel level, uint8_t callDepth) {
    // The exception-only form logs empty text, one frame deeper.
    log(std::string(), level, &e, static_cast<uint8_t>(callDepth + 1));
}

void TLogger::logError(const std::string& s, const std::exception* e, uint8_t callDepth) {
    Platform& p = owner_.platform();
    // The thread's last system error is read first, before the calls below could change it.
    uint32_t code = p.facts().threadErrorCode();
    std::string text = s;
    if (code != 0) text += "\r\n" + std::to_string(code) + " - " + Trim(p.env().systemErrorText(code));
    log(text, llError, e, static_cast<uint8_t>(callDepth + 1));
}

// Each wrapper adds one frame, so the calling place names the wrapper's caller.
void TLogger::logWarning(const std::string& s, uint8_t d) { log(s, llWarn, nullptr, static_cast<uint8_t>(d + 1)); }
void TLogger::logInfo(const std::string& s, uint8_t d) { log(s, llInfo, nullptr, static_cast<uint8_t>(d + 1)); }
void TLogger::logDebug(const std::string& s, uint8_t d) { log(s, llDebug, nullptr, static_cast<uint8_t>(d + 1)); }
void TLogger::logFullDebug(const std::string& s, uint8_t d) { log(s, llFullDebug, nullptr, static_cast<uint8_t>(d + 1)); }

void TLogger::logFileDetails(const std::string& fn, TLogLevel level) {
    if (level > GetThreadLogLevel(owner_.globalLevel_)) return;
    Platform& p = owner_.platform();
    FileDetailFacts d = p.facts().fileDetails(fn);
    SYSTEMTIME local[3];
    const FILETIME utc[3] = {d.creation, d.lastAccess, d.lastWrite};
    // Each of the three times is turned into local time; a failed conversion keeps the UTC value,
    // and a failed system-time conversion gives an all-zero time.
    for (int i = 0; i < 3; ++i) {
        const Result<FILETIME> converted = p.clock().fileTimeToLocalFileTime(utc[i]);
        const FILETIME l = converted.ok() ? converted.value() : utc[i];
        if (!FileTimeToSystemTime(l, local[i])) local[i] = SYSTEMTIME{};
    }
    std::string timesError = d.timesOk ? std::string() : Trim(p.env().systemErrorText(d.timesError));
    // Depth 1 skips this method's own frame.
    log(FileDetailsMessage(fn, d, local, timesError), level, nullptr, 1);
}

void TLogger::logStream(std::istream& stream, const std::string& s, TLogLevel level, uint8_t callDepth) {
    std::string content;
    // The position is saved, the stream is read whole from its start and the position is restored;
    // clear resets the end-of-file and fail flags before each seek, and a failed tellg (-1) leaves
    // the stream at its end.
    std::istream::pos_type pos = stream.tellg();
    try {
        stream.clear();
        stream.seekg(0, std::ios::beg);
        content.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    } catch (...) {
    }
    stream.clear();
    if (pos != std::istream::pos_type(-1)) stream.seekg(pos);
    log(s + EscapeUnprintable(content), level, nullptr, static_cast<uint8_t>(callDepth + 1));
}

void TLogger::printStackTrace(TLogLevel level) {
    // Three separate calls, so lines from other threads can land between them.
    log("printing stacktrace", level);
    log("\r\n" + owner_.platform().facts().callStackText(), level);
    log("done with stacktrace.", level);
}

void TLogger::printThreadStackTrace(uint32_t threadId, TLogLevel level) {
    auto info = owner_.platform().facts().threadInfo(threadId);
    if (!info) {
        log("<COULD NOT GET THREAD INFO>", level);
        return;
    }
    log(Format("Thread with ID %u has priority %d. Is it suspended? %s", threadId, info->priority, BoolStr(info->suspended)), level);
    log(info->stackText, level);
}

void TLogger::setThreadLevel(uint32_t thread, TLogLevel level, bool change) {
    std::lock_guard lock(tsll);
    // A thread's first entry reports the global level as the previous one.
    auto [it, added] = FThreadSpecificLogLevels.try_emplace(thread, level);
    TLogLevel previous = added ? owner_.globalLevel_.load() : it->second;
    it->second = level;
    if (change)
        log(Format("Changed Thread specific log level for %u from %s to %s", thread, LogLevelToStr(previous), LogLevelToStr(level)), llNone);
}

void TLogger::clearThreadLevel(uint32_t thread) {
    // Only the given thread's entry is erased.
    log("Cleared local thread log levels.", llNone);
    std::lock_guard lock(tsll);
    FThreadSpecificLogLevels.erase(thread);
}

// ---- Loggers ----

Loggers::Loggers(AppIdentity& identity, StartupLog& startupLog, int32_t logMaxSize)
    : identity_(identity), startupLog_(startupLog), logMaxSize_(logMaxSize) {
    Clock& clock = identity_.platform().clock();
    dateFormat_.shortDate = clock.shortDateFormat();
    // An empty short-date format from the clock falls back to DateFormat's default.
    if (dateFormat_.shortDate.empty()) dateFormat_.shortDate = DateFormat{}.shortDate;
    dateFormat_.dateSeparator = clock.dateSeparator();
    dateFormat_.timeSeparator = clock.timeSeparator();
}

Loggers::~Loggers() {
    // Removing the hook keeps the start-up log from calling into loggers that are about to be
    // freed.
    startupLog_.setHook(nullptr);
}

std::string Loggers::timestampText() {
    SYSTEMTIME now = identity_.platform().clock().localNow();
    return "[" + FormatShortDate(now, dateFormat_) + " " + FormatLongTime(now, dateFormat_) + "] : ";
}

void Loggers::writeCritical(const std::string& text) {
    std::lock_guard lock(globalLock_);
    // The last resort of a failed log line: where even this fails there is nobody left to tell.
    if (!criticalName_.empty()) (void)identity_.platform().facts().appendToFile(criticalName_, text);
}

std::string Loggers::CriticalLogFileName() {
    std::string temp = identity_.platform().facts().tempFolder();
    if (temp.empty()) return {};
    std::string module = identity_.moduleFileName();
    size_t dot = module.rfind('.');
    // Removes the extension: "app.exe" becomes "app", while a name whose only dot is its first
    // character is kept whole.
    if (dot != std::string::npos && dot > 0) module.resize(dot);
    return temp + identity_.companyName() + "_Logger_Critical_" + module + ".log";
}

void Loggers::setDefaultDirectory(const std::string& dir) {
    std::lock_guard lock(globalLock_);
    // An empty dir selects the folder of the running program file.
    std::string d = dir.empty() ? FolderPart(identity_.moduleLongName(), identity_.separators()) : dir;
    defaultDir_ = WithTrailingSeparator(d, identity_.separator());
}

std::string Loggers::GetLogDir() {
    std::lock_guard lock(globalLock_);
    return defaultDir_;
}

namespace {
// Windows names are lower-cased whole; where letter case tells files apart only the file name is.
std::string NormalizeLogName(const std::string& path, const PathRules& rules) {
    // "C:\Logs\App.LOG" becomes "c:\logs\app.log"; under case-sensitive rules "/var/Logs/App.log"
    // becomes "/var/Logs/app.log".
    if (!rules.caseSensitiveNames) return LowerAscii(path);
    return FolderPart(path, rules.separators) + LowerAscii(FileNamePart(path, rules.separators));
}
}  // namespace

void Loggers::InitLoggers() {
    TLogger* def = nullptr;
    {
        std::lock_guard lock(globalLock_);
        // A second call, after another thread has finished, returns here.
        if (default_) return;
        const PathRules& rules = identity_.platform().env().pathRules();
        std::string appDir = identity_.ProjectAppDir();
        setDefaultDirectory(appDir + "logs" + identity_.separator());
        criticalName_ = NormalizeLogName(CriticalLogFileName(), rules);
        // The critical logger comes first, so that the default logger's failures can be written to
        // it.
        registry_.push_back(std::unique_ptr<TLogger>(new TLogger(*this, criticalName_, logMaxSize_, true)));
        critical_ = registry_.back().get();
        critical_->log("ProjectAppDir = " + appDir, llInfo);
        // A folder that cannot be made shows in the default log's own failure, just below.
        (void)identity_.platform().facts().makeFolders(defaultDir_);
        std::string defName = NormalizeLogName(defaultDir_ + identity_.companyName() + ".log", rules);
        try {
            registry_.push_back(std::unique_ptr<TLogger>(new TLogger(*this, defName, logMaxSize_, false)));
        } catch (const std::exception& ex) {
            critical_->log("  error creating log file", llError, &ex);
            throw;
        }
        // The swap puts the default logger at index 0 and the critical one at 1, so GetLogger(0)
        // is the default.
        std::swap(registry_[0], registry_[1]);
        def = registry_[0].get();
        default_ = def;
    }
    // These lines are written after the global lock is released.
    def->logInfo(Format("This is just an information message that the Logging system is up and running (module: %s %s %s).",
                        identity_.moduleLongName(), BuildPlatformWord(), BuildConfigWord()));
    def->logInfo(Format("Current log level is: %s", LogLevelToStr(globalLevel_)));
    def->logInfo(Format("MadExcept in CommonUtils package is: %s", "enabled"));
    // Start-up entries with an exception become errors and the rest debug lines; depth 3 skips the
    // hook's own frames.
    startupLog_.setHook([def](const std::string& text, const std::exception* e) {
        if (e) def->logError(text, e, 3);
        else def->logDebug(text, 3);
    });
}

TLogger& Loggers::GetLogger(const std::string& logFile, int32_t maxSize) {
    // Unlocked test; InitLoggers tests again under the lock.
    if (!default_) InitLoggers();
    if (logFile.empty()) return *default_;
    const PathRules& rules = identity_.platform().env().pathRules();
    std::string name = NormalizeLogName(logFile, rules);
    bool absolute = rules.separators == "/" && !name.empty() && name.front() == '/';
    // A name whose folder part is under three characters, such as a bare "my.log", goes into the
    // default folder unless it starts with '/' under "/" rules.
    if (FolderPart(name, rules.separators).size() < 3 && !absolute) name = NormalizeLogName(GetLogDir(), rules) + name;
    std::lock_guard lock(globalLock_);
    for (auto& l : registry_)
        if (l->FLogID == identity_.moduleLongName() && SameTextAscii(l->requestedName_, name)) return *l;
    try {
        registry_.push_back(std::unique_ptr<TLogger>(new TLogger(*this, name, maxSize, false)));
    } catch (const std::exception& ex) {
        critical_->log("  error creating log file", llError, &ex);
        throw;
    }
    return *registry_.back();
}

TLogger& Loggers::GetLogger(int index) {
    std::lock_guard lock(globalLock_);
    // at throws std::out_of_range for an index outside the registry.
    return *registry_.at(static_cast<size_t>(index));
}

int Loggers::GetLoggerCount() {
    std::lock_guard lock(globalLock_);
    return static_cast<int>(registry_.size());
}

void Loggers::SetThreadLogLevel(TLogLevel level, bool change) {
    std::lock_guard lock(globalLock_);
    uint32_t thread = identity_.platform().facts().threadId();
    for (auto& l : registry_)
        if (l->FLogID == identity_.moduleLongName()) l->setThreadLevel(thread, level, change);
}

void Loggers::SetAllThreadsLogLevel(TLogLevel level, bool change) {
    std::lock_guard lock(globalLock_);
    uint32_t thread = identity_.platform().facts().threadId();
    for (auto& l : registry_) l->setThreadLevel(thread, level, change);
}

void Loggers::ClearThreadLogLevel() {
    std::lock_guard lock(globalLock_);
    uint32_t thread = identity_.platform().facts().threadId();
    for (auto& l : registry_) l->clearThreadLevel(thread);
}

void Loggers::SetGlobalLogLevel(TLogLevel level) {
    // The change is logged through the default logger at llNone, and then the calling thread's
    // entry in every logger is set to the new level as well.
    GetLogger().log(Format("Changed log level from %s to %s", LogLevelToStr(globalLevel_), LogLevelToStr(level)), llNone);
    globalLevel_ = level;
    SetAllThreadsLogLevel(level, false);
}

std::string Loggers::getCallingPlace(uint8_t depth, bool includeMethod) {
    try {
        return CallingPlaceFromStack(identity_.platform().facts().callStackText(), depth, includeMethod);
    } catch (...) {
        return "unkown:? ";
    }
}

void Loggers::finalize() {
    // default_ is read once, so a concurrent finalize cannot clear it between the test and the
    // call.
    if (TLogger* def = default_) def->log("Finalizing logging unit. No more entries after this line.", llDebug);
    startupLog_.setHook(nullptr);
    std::lock_guard lock(globalLock_);
    // With default_ cleared, a later GetLogger runs InitLoggers again and builds a new registry.
    default_ = nullptr;
    critical_ = nullptr;
    registry_.clear();
    defaultDir_.clear();
}

}  // namespace stampra
