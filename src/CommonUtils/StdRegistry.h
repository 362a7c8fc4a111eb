// The start-up environment report (unit StdRegistry): the system's version, edition, product
// type, the user's rights and the running program, written to the default log.
#pragma once
#include "CommonUtils/LoggingUnit.h"
#include "CommonUtils/WindowsReport.h"

namespace stampra {

class StdRegistry {
public:
    explicit StdRegistry(LoggingUnit& logging, Loggers& loggers) : logging_(logging), loggers_(loggers) {}
    // Writes the report and installs the program's log names; throws when it cannot. The
    // report is gathered only when its level is written.
    void init();
    TWindowsVersion windowsVersion() const { return version_; }

private:
    void write(const ReportLog& log);
    void writeReport();
    LoggingUnit& logging_;
    Loggers& loggers_;
    TWindowsVersion version_ = TWindowsVersion::wvUnknown;
};

// The build description at the end of the report's last line.
std::string BuildDescription();

}  // namespace stampra
