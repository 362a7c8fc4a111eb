// The logger's levels and the older level type of the logging unit, with their texts.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace stampra {

enum class TLogLevel : uint8_t { llNone, llError, llWarn, llInfo, llDebug, llFullDebug, llDisabled, llAll };
using enum TLogLevel;

// The level's name without "ll".
std::string LogLevelToStr(TLogLevel level);
// A level name without "ll", ASCII case ignored; throws "LogLevel name "ll<name>" is not valid.".
TLogLevel StrToLogLevel(std::string_view name);

enum class TLevels : uint8_t { lvNone, lvDebug, lvInfo, lvWarning, lvError, lvLogNothing };
using enum TLevels;

TLogLevel LevelToLogLevel(TLevels level);
// The text in comma-separated logs.
std::string LevelToStr(TLevels level);

}  // namespace stampra
