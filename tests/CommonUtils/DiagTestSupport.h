// A diagnostic set-up over the in-memory platform, and helpers to read its logs.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "CommonUtils/DiagnosticUnits.h"
#include "support/MemPlatform.h"

namespace stampra::test {

inline constexpr const char* kDefaultLog = "/home/u/.local/state/Vantorelle/Stampra/logs/vantorelle.log";
inline constexpr const char* kStartupLog = "/tmp/u/Vantorelle.log";
inline constexpr const char* kCriticalLog = "/tmp/u/vantorelle_logger_critical_stampra.log";

// The lines of a log text, without their CR LF.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return out;
}

// The logger unit alone, as the program that it is asked to be.
struct LoggerSetup {
    MemPlatform p;
    StartupLog startup{p};
    AppIdentity identity{p, "/opt/stampra/stampra"};
    std::unique_ptr<Loggers> loggers;

    LoggerSetup() {
        identity.installProduct();
        loggers = std::make_unique<Loggers>(identity, startup);
    }
    TLogger& def() { return loggers->GetLogger(); }
    std::string defaultLog() { return p.memFacts.file(kDefaultLog); }
};

}  // namespace stampra::test
