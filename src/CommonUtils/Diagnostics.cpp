#include "CommonUtils/Diagnostics.h"

#include "CommonUtils/DiagnosticUnits.h"

namespace stampra {
namespace {
// The running program file; when even that cannot be had, the start-up log says why.
std::string ModuleLongName(Platform& platform) {
    try {
        return platform.facts().moduleLongName();
    } catch (...) {
        StartupLog log(platform);
        log.SimpleLog("Simple logging initialized.", false);
        log.RaiseInitError(std::current_exception());
    }
}
}  // namespace

Diagnostics::Diagnostics(Platform& platform)
    : platform_(platform), units_(std::make_unique<DiagnosticUnits>(platform, ModuleLongName(platform))) {
    units_->initialize();
}

Diagnostics::~Diagnostics() = default;

}  // namespace stampra
