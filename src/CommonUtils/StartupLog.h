// The start-up log (SimpleLog), the convention every diagnostic unit follows when it is
// initialised and finalised, the error path of a failing initialisation, and the check of
// initialisation order.
#pragma once
#include <exception>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace stampra {

// The size at which a log is archived, and how many archives of each log are kept.
inline constexpr int32_t kLogMaxSize = 0x100000;
inline constexpr size_t kLogArchivesKept = 5;

// Before a write: a log that has reached maxSize becomes "<name> Archived <stamp>.log" beside
// it, and only the newest kLogArchivesKept archives of it stay. 0: nothing to do, 1: archived,
// -1: its size could not be read or it could not be moved.
int CycleLogFile(Platform& platform, const std::string& file, int64_t maxSize);
// What a log says in front of its next line after CycleLogFile gave cycled.
std::string CycleNotice(int cycled);

// The start-up log: "Vantorelle.log" in the per-user temporary folder, one UTF-8 line each,
// ended by CR LF, archived like the other logs. It never disturbs its caller.
class StartupLog {
public:
    using Hook = std::function<void(const std::string& text, const std::exception* e)>;

    explicit StartupLog(Platform& platform, int32_t maxSize = kLogMaxSize);
    const std::string& fileName() const;
    void SimpleLog(const std::string& text, bool forward = true);
    // The logger forwards start-up lines while it exists.
    void setHook(Hook hook);
    void callHook(const std::string& text, const std::exception* e);

    // Logs a failing initialisation and rethrows it: the program does not start.
    [[noreturn]] void RaiseInitError(std::exception_ptr e);

private:
    Platform& platform_;
    SystemFacts& facts_;
    int32_t maxSize_;
    mutable std::mutex nameLock_;
    mutable bool named_ = false;
    mutable std::string name_;
    std::mutex hookLock_;
    Hook hook_;
};

// "message" CR LF stack, then each inner exception, trimmed.
std::string InitErrorDetails(const std::exception& e);

// Unit names registered in initialisation order; the development environment that lets a
// unit be entered twice does not exist for this program.
class UnitInitOrder {
public:
    void CheckUnitInitOrder(const std::string& unitName, const std::vector<std::string>& prerequisites);

private:
    std::set<std::string> units_;
};

// One diagnostic unit: "<name> - init", the work, "<name> - init - done"; the reverse at exit.
// The work runs once however often the unit is initialised.
class Unit {
public:
    Unit(StartupLog& log, std::string name) : log_(log), name_(std::move(name)) {}
    virtual ~Unit() = default;
    void initialize();
    void finalize();
    const std::string& name() const { return name_; }

protected:
    virtual void doInit() = 0;
    virtual void doFinit() {}
    StartupLog& log_;

private:
    std::string name_;
    int counter_ = 0;
};

}  // namespace stampra
