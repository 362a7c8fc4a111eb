// The diagnostic units of this program in their initialisation order. The program starts them
// through Diagnostics with its own module; tests start them with the module they want to be.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "CommonUtils/AppIdentity.h"
#include "CommonUtils/Logger.h"
#include "CommonUtils/LoggingUnit.h"
#include "CommonUtils/StartupLog.h"
#include "CommonUtils/StdRegistry.h"

namespace stampra {

class DiagnosticUnits {
public:
    // Every log is archived at logMaxSize.
    DiagnosticUnits(Platform& platform, std::string moduleLongName, int32_t logMaxSize = kLogMaxSize);
    ~DiagnosticUnits();
    DiagnosticUnits(const DiagnosticUnits&) = delete;
    DiagnosticUnits& operator=(const DiagnosticUnits&) = delete;

    // Initialises every unit in order. When one fails, those before it are finalised and the
    // error is thrown on.
    void initialize();
    // Finalises the initialised units in reverse order; the start-up log's last line.
    void finalize();

    StartupLog& startupLog() { return startupLog_; }
    AppIdentity& identity() { return identity_; }
    UnitInitOrder& unitOrder() { return order_; }
    Loggers& loggers() { return *loggers_; }
    LoggingUnit& logging() { return *logging_; }
    StdRegistry& stdRegistry() { return *stdRegistry_; }

private:
    Platform& platform_;
    StartupLog startupLog_;
    AppIdentity identity_;
    UnitInitOrder order_;
    std::unique_ptr<Loggers> loggers_;
    std::unique_ptr<LoggingUnit> logging_;
    std::unique_ptr<StdRegistry> stdRegistry_;
    std::vector<std::unique_ptr<Unit>> units_;
    int32_t logMaxSize_;
    size_t initialized_ = 0;
    bool started_ = false;
};

}  // namespace stampra
