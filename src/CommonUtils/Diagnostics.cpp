#include "CommonUtils/Diagnostics.h"

#include "CommonUtils/DiagnosticUnits.h"

namespace stampra {

Diagnostics::Diagnostics(Platform& platform)
    : platform_(platform), units_(std::make_unique<DiagnosticUnits>(platform, platform.facts().moduleLongName())) {
    units_->initialize();
}

Diagnostics::~Diagnostics() = default;

}  // namespace stampra
