// The decisions of the start-up environment report as pure functions over the system's facts:
// Windows version, edition and product type, and the user report.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/SystemFacts.h"

namespace stampra {

enum class TWindowsVersion {
    wvUnknown, wvWin95, wvWin95OSR2, wvWin98, wvWin98SE, wvWinME, wvWinNT31, wvWinNT35, wvWinNT351, wvWinNT4,
    wvWin2000, wvWinXP, wvWin2003, wvWinXP64, wvWin2003R2, wvWinVista, wvWinServer2008, wvWin7, wvWinServer2008R2,
    wvWin8, wvWin8RT, wvWinServer2012, wvWin81, wvWin81RT, wvWinServer2012R2
};
enum class TNtProductType {
    ptUnknown, ptWorkStation, ptServer, ptAdvancedServer, ptPersonal, ptProfessional, ptDatacenterServer, ptEnterprise, ptWebEdition
};
enum class TWindowsEdition {
    weUnknown, weWinXPHome, weWinXPPro, weWinXPHomeN, weWinXPProN, weWinXPHomeK, weWinXPProK, weWinXPHomeKN, weWinXPProKN,
    weWinXPStarter, weWinXPMediaCenter, weWinXPTablet, weWinVistaStarter, weWinVistaHomeBasic, weWinVistaHomeBasicN,
    weWinVistaHomePremium, weWinVistaBusiness, weWinVistaBusinessN, weWinVistaEnterprise, weWinVistaUltimate,
    weWin7Starter, weWin7HomeBasic, weWin7HomePremium, weWin7Professional, weWin7Enterprise, weWin7Ultimate, weWin8,
    weWin8Pro, weWin8Enterprise, weWin8RT, weWin81, weWin81Pro, weWin81Enterprise, weWin81RT
};

std::string Name(TWindowsVersion v);
std::string Name(TNtProductType t);
std::string Name(TWindowsEdition e);

// A line of the report: written at the report's level (Info), at llNone, or as an error with
// an exception that carries errorMessage.
struct ReportEntry {
    enum Kind { Info, None, Error } kind = Info;
    std::string text;
    std::string errorMessage;
};
using ReportLog = std::vector<ReportEntry>;
// The system's text for an error code, trimmed.
using ErrorText = std::function<std::string(uint32_t)>;

TWindowsVersion DetectWindowsVersion(const WindowsVersionFacts& f, const ErrorText& errorText, ReportLog& log);
TWindowsEdition DetectWindowsEdition(const std::string& productName);
TNtProductType DetectNtProductType(const WindowsVersionFacts& f, TWindowsVersion v, const ErrorText& errorText, ReportLog& log);
// The user report message; the look-ups that failed add their lines to log.
std::string UserReport(const UserFacts& u, ReportLog& log);

}  // namespace stampra
