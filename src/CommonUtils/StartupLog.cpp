/*
 * Keeps the start-up log, the archiving every log shares, and the init and finit convention of
 * diagnostic units. SimpleLog finds the file name once, cycles the file through CycleLogFile, puts
 * CycleNotice's text in front, appends the line with a few retries and then hands the text to the
 * hook from setHook. Unit::initialize and finalize wrap doInit and doFinit in start and done
 * lines; a failing doInit goes through RaiseInitError, which logs the error with its nested
 * exceptions and rethrows it. UnitInitOrder records each unit name once and throws when a
 * prerequisite is not yet recorded.
 */
#include "CommonUtils/StartupLog.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "CommonUtils/TextUtils.h"

namespace stampra {

namespace {

// "<base> Archived yyyy-mm-dd hh-nn-ss.log", and nothing else: other files beside a log are
// never removed.
bool IsArchiveOf(const std::string& name, const std::string& prefix, bool caseSensitive) {
    static constexpr std::string_view kStamp = "0000-00-00 00-00-00";
    // The prefix, the 19-character stamp and ".log" (4): for the prefix "app Archived " that is 13
    // + 19 + 4 = 36 characters.
    if (name.size() != prefix.size() + kStamp.size() + 4) return false;
    auto same = [caseSensitive](std::string_view a, std::string_view b) { return caseSensitive ? a == b : SameTextAscii(a, b); };
    // Prefix and extension compare exactly only when the path rules call names case sensitive.
    if (!same(std::string_view(name).substr(0, prefix.size()), prefix)) return false;
    if (!same(std::string_view(name).substr(name.size() - 4), ".log")) return false;
    for (size_t i = 0; i < kStamp.size(); ++i) {
        const char c = name[prefix.size() + i];
        // A '0' in the pattern accepts any digit and every other character must match, so
        // "9999-99-99 99-99-99" passes too: the digits are not checked as a time.
        if (kStamp[i] == '0' ? c < '0' || c > '9' : c != kStamp[i]) return false;
    }
    return true;
}

void RemoveOldArchives(Platform& platform, const std::string& file) {
    const PathRules& rules = platform.env().pathRules();
    SystemFacts& facts = platform.facts();
    const std::string folder = FolderPart(file, rules.separators);
    // The file's name without folder and extension, plus " Archived ": "x.log" in any folder gives
    // "x Archived ".
    std::string prefix = FileNamePart(ChangeExtension(file, rules.separators, ""), rules.separators) + " Archived ";
    std::vector<std::string> archives;
    Result<std::vector<std::string>> names = facts.fileNames(folder);
    for (std::string& name : names.value())
        if (IsArchiveOf(name, prefix, rules.caseSensitiveNames)) archives.push_back(std::move(name));
    // kLogArchivesKept or fewer matching archives leave nothing to remove.
    if (archives.size() <= kLogArchivesKept) return;
    // The stamp orders them; it is the same length in every name.
    std::sort(archives.begin(), archives.end(), [&prefix](const std::string& a, const std::string& b) {
        // Comparing from prefix.size() skips the prefix, whose letter case may differ between
        // names that are not case sensitive; the oldest sort first.
        return a.compare(prefix.size(), std::string::npos, b, prefix.size(), std::string::npos) < 0;
    });
    // An archive that cannot be removed now is removed by a later cycle.
    for (size_t i = 0; i + kLogArchivesKept < archives.size(); ++i) (void)facts.deleteFile(folder + archives[i]);
}

}  // namespace

int CycleLogFile(Platform& platform, const std::string& file, int64_t maxSize) {
    SystemFacts& facts = platform.facts();
    const Result<int64_t> size = facts.fileSize(file);
    if (!size.ok()) return -1;
    // Below maxSize nothing happens; a file of exactly maxSize is archived.
    if (size.value() < maxSize) return 0;
    const std::string& separators = platform.env().pathRules().separators;
    // "x.log" becomes "x Archived <stamp>.log" in the same folder, stamped with local time to the
    // second.
    const std::string archive =
        ChangeExtension(file, separators, " Archived " + FormatArchiveStamp(platform.clock().localNow()) + ".log");
    if (!facts.moveFile(file, archive)) return -1;
    // Old archives are pruned only after a successful move.
    RemoveOldArchives(platform, file);
    return 1;
}

// Any other value, such as 0, gives an empty text, so nothing precedes the line.
std::string CycleNotice(int cycled) {
    if (cycled == 1) return "log file was cycled due to reaching maximum limit.\r\n";
    if (cycled == -1) return "ERROR - error cycling file.\r\n";
    return {};
}

StartupLog::StartupLog(Platform& platform, int32_t maxSize)
    : platform_(platform), facts_(platform.facts()), maxSize_(maxSize) {}

// The temporary folder is found once a run, so the name is made once as well (under a plain
// lock: std::call_once ends with a system call to wake waiters, wanted or not).
const std::string& StartupLog::fileName() const {
    std::lock_guard lock(nameLock_);
    if (!named_) {
        std::string temp = facts_.tempFolder();
        // An empty temporary folder leaves the name empty while named_ is still set, so SimpleLog
        // writes nothing for the rest of the run.
        if (!temp.empty()) name_ = temp + "Vantorelle.log";
        named_ = true;
    }
    return name_;
}

void StartupLog::SimpleLog(const std::string& text, bool forward) {
    try {
        const std::string& file = fileName();
        if (!file.empty()) {
            // Cycling runs before every write, so the notice opens the first line of the fresh
            // file.
            std::string line = CycleNotice(CycleLogFile(platform_, file, maxSize_)) + text + "\r\n";
            // Only an existing file held by another writer is worth waiting for.
            for (int failed = 0; failed < 5; ++failed) {
                const AppendStatus r = facts_.appendToFile(file, line);
                // At most five tries with sleeps of 50, 100, 150 and 200 ms and none after the
                // fifth, so a held file costs up to half a second.
                if (r.step() != AppendResult::OpenExistingFailed || failed == 4) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(50 * (failed + 1)));
            }
        }
    } catch (...) {
    }
    // Outside the try, so the hook gets the text even when writing failed or there is no file
    // name.
    if (forward) callHook(text, nullptr);
}

void StartupLog::setHook(Hook hook) {
    std::lock_guard lock(hookLock_);
    hook_ = std::move(hook);
}

void StartupLog::callHook(const std::string& text, const std::exception* e) {
    Hook hook;
    {
        std::lock_guard lock(hookLock_);
        // Copied under the lock and called outside it, so a hook that logs or calls setHook cannot
        // deadlock, and setHook during a call does not destroy the running function.
        hook = hook_;
    }
    if (!hook) return;
    try {
        hook(text, e);
    } catch (...) {
    }
}

std::string InitErrorDetails(const std::exception& e) {
    // Trim leaves the bare message without surrounding blanks or line breaks.
    std::string details = Trim(std::string(e.what()) + "\r\n");
    try {
        // Throws the nested exception when e carries one; each level adds an "Inner Exception:"
        // heading and recurses, so a chain of three gives two headings. A nested exception not
        // derived from std::exception adds nothing.
        std::rethrow_if_nested(e);
    } catch (const std::exception& inner) {
        details = Trim(details + "\r\nInner Exception:\r\n" + InitErrorDetails(inner));
    } catch (...) {
    }
    return details;
}

void StartupLog::RaiseInitError(std::exception_ptr ep) {
    try {
        // Rethrowing inside a try is how the exception_ptr is examined; an exception not derived
        // from std::exception is logged with the heading only and never reaches the hook.
        std::rethrow_exception(ep);
    } catch (const std::exception& e) {
        // forward is false because the hook gets the exception object itself on the next line.
        SimpleLog("Error during initialization of some unit " + InitErrorDetails(e), false);
        callHook("Error during initialization of some unit ", &e);
    } catch (...) {
        SimpleLog("Error during initialization of some unit ", false);
    }
    // Rethrown in every case, so initialize never writes its done line after a failure.
    std::rethrow_exception(ep);
}

namespace {
// Drops the last dot and what follows, then appends ".pas": "Foo", "Foo.pas" and "Foo.Bar" all
// give "Foo.pas".
std::string PasName(const std::string& name) {
    std::string n = name;
    size_t dot = n.rfind('.');
    if (dot != std::string::npos) n.resize(dot);
    return n + ".pas";
}
}  // namespace

void UnitInitOrder::CheckUnitInitOrder(const std::string& unitName, const std::vector<std::string>& prerequisites) {
    std::string unit = PasName(unitName);
    // Stored in lower case, so ASCII case is ignored; a repeated name throws before any
    // prerequisite is checked.
    if (!units_.insert(LowerAscii(unit)).second)
        throw std::logic_error(Format("Unit %s already initialized.", unit));
    for (const std::string& p : prerequisites)
        if (!units_.count(LowerAscii(PasName(p))))
            throw std::logic_error(Format("Unit %s not initialized yet OR it is not calling CheckUnitInitOrder.", p));
}

void Unit::initialize() {
    // counter_ starts at 0 and only the call that takes it to -1 runs doInit; later calls just
    // count down.
    if (--counter_ != -1) return;
    log_.SimpleLog(name_ + " - init");
    try {
        doInit();
    } catch (...) {
        log_.RaiseInitError(std::current_exception());
    }
    log_.SimpleLog(name_ + " - init - done");
}

void Unit::finalize() {
    // Counts back up, and only the call that finds -1 runs doFinit: after two initialize calls
    // (-2) the first finalize only makes it -1 and the second does the work.
    if (counter_++ != -1) return;
    log_.SimpleLog(name_ + " - finit");
    try {
        // A failing doFinit is ignored so the exit goes on and the done line is still written.
        doFinit();
    } catch (...) {
    }
    log_.SimpleLog(name_ + " - finit - done");
}

}  // namespace stampra
