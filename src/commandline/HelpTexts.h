// The program's fixed texts: version, banner, usage and welcome, and the maker's addresses.
#pragma once
#include <string>

#include "base/BuildArchitecture.h"
#include "run/RunContext.h"
#include "platform/Environment.h"

namespace stampra {

inline constexpr const char* kProgramName = "Stampra";
inline constexpr const char* kMakerHomePage = "https://www.vantorelle.com/";
inline constexpr const char* kSupportPage = "https://www.vantorelle.com/support/";
inline constexpr const char* kProductHomePage = "https://www.vantorelle.com/stampra/";
inline constexpr const char* kSupportEmail = "support@vantorelle.com";

// "6.5", "6.5.1", "6.5.1.7", or the failure code of the version look-up ("-2.1" .. "-2.4").
std::string VersionText(const ProgramVersion& version);

// "Stampra v6.5 x64  <notice>".
std::string BannerLine(const std::string& versionText);

// Written line by line to the console channel, whatever quiet says.
void ShowUsage(RunContext& run);
void ShowWelcome(RunContext& run);

}  // namespace stampra
