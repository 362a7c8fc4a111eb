#include "CommonUtils/StartupLog.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "CommonUtils/TextUtils.h"

namespace stampra {

StartupLog::StartupLog(SystemFacts& facts) : facts_(facts) {}

std::string StartupLog::fileName() const {
    std::string temp = facts_.tempFolder();
    return temp.empty() ? std::string() : temp + "Vantorelle.log";
}

void StartupLog::SimpleLog(const std::string& text, bool forward) {
    try {
        std::string file = fileName();
        if (!file.empty()) {
            std::string line = text + "\r\n";
            // Only an existing file held by another writer is worth waiting for.
            for (int failed = 0; failed < 5; ++failed) {
                AppendResult r = facts_.appendToFile(file, line);
                if (r != AppendResult::OpenExistingFailed || failed == 4) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(50 * (failed + 1)));
            }
        }
    } catch (...) {
    }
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
        hook = hook_;
    }
    if (!hook) return;
    try {
        hook(text, e);
    } catch (...) {
    }
}

std::string InitErrorDetails(const std::exception& e) {
    std::string details = Trim(std::string(e.what()) + "\r\n");
    try {
        std::rethrow_if_nested(e);
    } catch (const std::exception& inner) {
        details = Trim(details + "\r\nInner Exception:\r\n" + InitErrorDetails(inner));
    } catch (...) {
    }
    return details;
}

void StartupLog::RaiseInitError(std::exception_ptr ep) {
    try {
        std::rethrow_exception(ep);
    } catch (const std::exception& e) {
        SimpleLog("Error during initialization of some unit " + InitErrorDetails(e), false);
        callHook("Error during initialization of some unit ", &e);
    } catch (...) {
        SimpleLog("Error during initialization of some unit ", false);
    }
    std::rethrow_exception(ep);
}

namespace {
std::string PasName(const std::string& name) {
    std::string n = name;
    size_t dot = n.rfind('.');
    if (dot != std::string::npos) n.resize(dot);
    return n + ".pas";
}
}  // namespace

void UnitInitOrder::CheckUnitInitOrder(const std::string& unitName, const std::vector<std::string>& prerequisites) {
    std::string unit = PasName(unitName);
    if (!units_.insert(LowerAscii(unit)).second)
        throw std::logic_error(Format("Unit %s already initialized.", unit));
    for (const std::string& p : prerequisites)
        if (!units_.count(LowerAscii(PasName(p))))
            throw std::logic_error(Format("Unit %s not initialized yet OR it is not calling CheckUnitInitOrder.", p));
}

void Unit::initialize() {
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
    if (counter_++ != -1) return;
    log_.SimpleLog(name_ + " - finit");
    try {
        doFinit();
    } catch (...) {
    }
    log_.SimpleLog(name_ + " - finit - done");
}

}  // namespace stampra
