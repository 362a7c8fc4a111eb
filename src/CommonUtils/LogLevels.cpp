/*
 * Converts between the logger's TLogLevel values and their names, and maps the older TLevels type
 * onto TLogLevel and onto the text used in comma-separated logs.
 */
#include "CommonUtils/LogLevels.h"

#include <array>
#include <stdexcept>

#include "CommonUtils/TextUtils.h"

namespace stampra {
namespace {
// The order follows the TLogLevel enumerators, so a level's numeric value is its index here.
constexpr std::array<std::string_view, 8> kNames{"None", "Error", "Warn", "Info", "Debug", "FullDebug", "Disabled", "All"};
}

std::string LogLevelToStr(TLogLevel level) {
    auto i = static_cast<size_t>(level);
    return i < kNames.size() ? std::string(kNames[i]) : std::string();
}

TLogLevel StrToLogLevel(std::string_view name) {
    // Both sides get the "ll" prefix, so the match is on the bare name, and the error message
    // shows the prefixed form.
    std::string prefixed = "ll" + std::string(name);
    for (size_t i = 0; i < kNames.size(); ++i)
        if (SameTextAscii(prefixed, "ll" + std::string(kNames[i]))) return static_cast<TLogLevel>(i);
    throw std::invalid_argument("LogLevel name \"" + prefixed + "\" is not valid.");
}

TLogLevel LevelToLogLevel(TLevels level) {
    switch (level) {
        case lvNone: return llNone;
        case lvInfo: return llInfo;
        case lvWarning: return llWarn;
        case lvError: return llError;
        // lvDebug and lvLogNothing both map to llDebug.
        default: return llDebug;
    }
}

std::string LevelToStr(TLevels level) {
    switch (level) {
        case lvDebug: return "Debug";
        case lvInfo: return "Info";
        case lvWarning: return "Warning";
        case lvError: return "Error";
        // lvNone and lvLogNothing are written as "**".
        default: return "**";
    }
}

}  // namespace stampra
