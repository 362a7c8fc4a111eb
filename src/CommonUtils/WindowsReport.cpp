#include "CommonUtils/WindowsReport.h"

#include <array>
#include <string_view>
#include <utility>

#include "CommonUtils/TextUtils.h"

namespace stampra {
namespace {

constexpr std::array<const char*, 25> kVersionNames{
    "wvUnknown", "wvWin95", "wvWin95OSR2", "wvWin98", "wvWin98SE", "wvWinME", "wvWinNT31", "wvWinNT35", "wvWinNT351",
    "wvWinNT4", "wvWin2000", "wvWinXP", "wvWin2003", "wvWinXP64", "wvWin2003R2", "wvWinVista", "wvWinServer2008",
    "wvWin7", "wvWinServer2008R2", "wvWin8", "wvWin8RT", "wvWinServer2012", "wvWin81", "wvWin81RT", "wvWinServer2012R2"};
constexpr std::array<const char*, 9> kProductNames{"ptUnknown", "ptWorkStation", "ptServer", "ptAdvancedServer", "ptPersonal",
                                                   "ptProfessional", "ptDatacenterServer", "ptEnterprise", "ptWebEdition"};
constexpr std::array<const char*, 34> kEditionNames{
    "weUnknown", "weWinXPHome", "weWinXPPro", "weWinXPHomeN", "weWinXPProN", "weWinXPHomeK", "weWinXPProK",
    "weWinXPHomeKN", "weWinXPProKN", "weWinXPStarter", "weWinXPMediaCenter", "weWinXPTablet", "weWinVistaStarter",
    "weWinVistaHomeBasic", "weWinVistaHomeBasicN", "weWinVistaHomePremium", "weWinVistaBusiness", "weWinVistaBusinessN",
    "weWinVistaEnterprise", "weWinVistaUltimate", "weWin7Starter", "weWin7HomeBasic", "weWin7HomePremium",
    "weWin7Professional", "weWin7Enterprise", "weWin7Ultimate", "weWin8", "weWin8Pro", "weWin8Enterprise", "weWin8RT",
    "weWin81", "weWin81Pro", "weWin81Enterprise", "weWin81RT"};

constexpr uint8_t kWorkstation = 1, kDomainController = 2, kServer = 3;
constexpr uint16_t kSuiteEnterprise = 0x2, kSuiteDatacenter = 0x80, kSuitePersonal = 0x200, kSuiteBlade = 0x400;

using enum TWindowsVersion;
using enum TNtProductType;
using enum TWindowsEdition;

void Info(ReportLog& log, std::string text) { log.push_back({ReportEntry::Info, std::move(text), {}}); }

bool IsServerType(uint8_t t) { return t == kServer || t == kDomainController; }

}  // namespace

std::string Name(TWindowsVersion v) { return kVersionNames.at(static_cast<size_t>(v)); }
std::string Name(TNtProductType t) { return kProductNames.at(static_cast<size_t>(t)); }
std::string Name(TWindowsEdition e) { return kEditionNames.at(static_cast<size_t>(e)); }

TWindowsVersion DetectWindowsVersion(const WindowsVersionFacts& f, const ErrorText& errorText, ReportLog& log) {
    std::string csd = Trim(f.csdVersion);
    Info(log, Format("GetWindowsVersion: \r\nTrimmedWin32CSDVersion = %s\r\nWin32Platform = %u\r\nKernelVersionHi = %.8X\r\n"
                     "Win32MajorVersion = %u\r\nWin32MinorVersion = %u\r\n",
                     csd, f.platform, f.kernelVersionHi, f.major, f.minor));
    TWindowsVersion v = wvUnknown;
    auto byProductType = [&](TWindowsVersion client, TWindowsVersion server) {
        if (f.versionQueryOk && f.productType == kWorkstation) {
            v = client;
        } else {
            Info(log, "  previous GetVersionEx resulted in: " + errorText(f.versionQueryError));
            v = server;
        }
        Info(log, Format("  GetVersionEx signals product type %d resulting in %s", f.productType, Name(v)));
    };
    if (f.platform == 1) {
        if (f.minor <= 9) v = (csd == "B" || csd == "C") ? wvWin95OSR2 : wvWin95;
        else if (f.minor <= 89) v = f.kernelVersionHi == 0x4005A ? wvWinME : (csd == "A" || csd == "B") ? wvWin98SE : wvWin98;
        else if (f.minor == 90) v = wvWinME;
    } else if (f.platform == 2) {
        if (f.major == 3) {
            v = f.minor == 1 ? wvWinNT31 : f.minor == 5 ? wvWinNT35 : f.minor == 51 ? wvWinNT351 : wvUnknown;
        } else if (f.major == 4) {
            v = wvWinNT4;
        } else if (f.major == 5 && f.minor == 0) {
            v = wvWin2000;
        } else if (f.major == 5 && f.minor == 1) {
            v = wvWinXP;
        } else if (f.major == 5 && f.minor == 2) {
            if (f.serverR2) {
                v = wvWin2003R2;
                Info(log, "  GetSystemMetrics(SM_SERVERR2) signals wvWin2003R2");
            } else if (f.processorArchitecture != 0 && f.versionQueryOk && f.productType == kWorkstation) {
                v = wvWinXP64;
                Info(log, " wProcessorArchitecture is not INTEL and wProductType is workstation resulting in wvWinXP64");
            } else {
                v = wvWin2003;
                Info(log, "  previous GetVersionEx resulted in: " + errorText(f.versionQueryError));
                Info(log, Format("  GetVersionEx signals product type %d resulting in wvWin2003", f.productType));
            }
        } else if (f.major == 6) {
            uint32_t minorEx = f.minor;
            if (minorEx == 2 && (f.productName.starts_with("Windows 8.1") || f.productName.starts_with("Windows Server 2012 R2"))) {
                minorEx = 3;
                Info(log, "  applying workaround for Win8.1 detection forcing Win32MinorVersionEx to 3");
            }
            static constexpr std::pair<TWindowsVersion, TWindowsVersion> kByMinor[] = {
                {wvWinVista, wvWinServer2008}, {wvWin7, wvWinServer2008R2}, {wvWin8, wvWinServer2012}, {wvWin81, wvWinServer2012R2}};
            if (minorEx <= 3) byProductType(kByMinor[minorEx].first, kByMinor[minorEx].second);
        }
    }
    Info(log, "GetWindowsVersion = " + Name(v));
    return v;
}

TWindowsEdition DetectWindowsEdition(const std::string& productName) {
    std::string name = productName;
    for (size_t p; (p = LowerAscii(name).find("(tm) ")) != std::string::npos;) name.erase(p, 5);
    using Row = std::pair<std::string_view, TWindowsEdition>;
    auto firstContained = [&name](std::initializer_list<Row> rows, TWindowsEdition otherwise) {
        for (const Row& r : rows)
            if (name.find(r.first) != std::string::npos) return r.second;
        return otherwise;
    };
    // The KN editions are looked for before the K editions, which their names contain.
    if (name.starts_with("Windows XP"))
        return firstContained({{"Home Edition N", weWinXPHomeN}, {"Professional N", weWinXPProN}, {"Home Edition KN", weWinXPHomeKN},
                               {"Professional KN", weWinXPProKN}, {"Home Edition K", weWinXPHomeK}, {"Professional K", weWinXPProK},
                               {"Home", weWinXPHome}, {"Professional", weWinXPPro}, {"Starter", weWinXPStarter},
                               {"Media Center", weWinXPMediaCenter}, {"Tablet", weWinXPTablet}},
                              weUnknown);
    if (name.starts_with("Windows Vista"))
        return firstContained({{"Starter", weWinVistaStarter}, {"Home Basic N", weWinVistaHomeBasicN}, {"Home Basic", weWinVistaHomeBasic},
                               {"Home Premium", weWinVistaHomePremium}, {"Business N", weWinVistaBusinessN},
                               {"Business", weWinVistaBusiness}, {"Enterprise", weWinVistaEnterprise}, {"Ultimate", weWinVistaUltimate}},
                              weUnknown);
    if (name.starts_with("Windows 7"))
        return firstContained({{"Starter", weWin7Starter}, {"Home Basic", weWin7HomeBasic}, {"Home Premium", weWin7HomePremium},
                               {"Professional", weWin7Professional}, {"Enterprise", weWin7Enterprise}, {"Ultimate", weWin7Ultimate}},
                              weUnknown);
    if (name.starts_with("Windows 8.1")) return firstContained({{"Pro", weWin81Pro}, {"Enterprise", weWin81Enterprise}}, weWin81);
    if (name.starts_with("Windows 8")) return firstContained({{"Pro", weWin8Pro}, {"Enterprise", weWin8Enterprise}}, weWin8);
    if (name.starts_with("Windows RT 8.1")) return weWin81RT;
    if (name.starts_with("Windows RT")) return weWin8RT;
    return weUnknown;
}

TNtProductType DetectNtProductType(const WindowsVersionFacts& f, TWindowsVersion v, const ErrorText& errorText, ReportLog& log) {
    TNtProductType t = ptUnknown;
    auto serverKind = [&f](TNtProductType enterprise) {
        if (f.suiteMask & kSuiteDatacenter) return ptDatacenterServer;
        if (f.suiteMask & kSuiteEnterprise) return enterprise;
        return ptServer;
    };
    auto failed = [&](const char* what) { Info(log, std::string(what) + " GetVersionEx failed with " + errorText(f.versionQueryError)); };
    if (v == wvWinNT4 && f.servicePackMajor >= 6) {
        const char* what = "IsWinNT4 and (GetWindowsServicePackVersion >= 6)";
        if (!f.versionQueryOk) {
            failed(what);
        } else {
            t = f.productType == kWorkstation ? ptWorkStation : (f.suiteMask & kSuiteEnterprise) ? ptEnterprise : ptServer;
            Info(log, std::string(what) + " returns");
        }
    } else if (v == wvWin2000) {
        if (!f.versionQueryOk) {
            failed("IsWin2K");
        } else {
            t = IsServerType(f.productType) ? serverKind(ptAdvancedServer) : ptProfessional;
            Info(log, "IsWin2K returns");
        }
    } else if (v == wvWinXP64 || v == wvWin2003 || v == wvWin2003R2) {
        const char* what = "IsWinXP64 or IsWin2003 or IsWin2003R2";
        if (!f.versionQueryOk) {
            failed(what);
        } else {
            if (IsServerType(f.productType)) {
                t = serverKind(ptEnterprise);
                if (t == ptServer && f.suiteMask == kSuiteBlade) t = ptWebEdition;
            } else if (f.productType == kWorkstation) {
                t = ptProfessional;
            } else {
                Info(log, Format("%s unknown product type %d", what, f.productType));
            }
            Info(log, std::string(what) + " returns");
        }
    } else if (!(f.major > 5 || (f.major == 5 && f.minor >= 1))) {
        Info(log, "JclCheckWinVersion(5, 1) failed");
    } else if (!f.versionQueryOk) {
        failed("JclCheckWinVersion(5, 1)");
    } else if (f.productType == kWorkstation) {
        t = (f.suiteMask & kSuitePersonal) ? ptPersonal : ptProfessional;
        Info(log, "IsWinXP or IsWinVista or IsWin7 or IsWin8 or IsWin81 returns");
    } else {
        Info(log, Format("IsWinXP or IsWinVista or IsWin7 or IsWin8 or IsWin81 product type %d not workstation", f.productType));
        if (IsServerType(f.productType)) {
            t = serverKind(ptEnterprise);
            Info(log, "IsWinServer2008 or IsWinServer2008R2 returns");
        } else {
            Info(log, Format("IsWinServer2008 or IsWinServer2008R2 OSVersionInfo.wProductType %d not server or domain controller",
                             f.productType));
        }
    }
    if (t == ptUnknown) {
        Info(log, "  read prodcut from registry: " + f.registryProductType);
        const std::string& r = f.registryProductType;
        t = SameTextAscii(r, "WINNT") ? ptWorkStation : SameTextAscii(r, "SERVERNT") ? ptAdvancedServer
            : SameTextAscii(r, "LANMANNT")                                              ? ptServer
                                                                                        : ptUnknown;
    }
    Info(log, "NtProductType = " + Name(t));
    return t;
}

std::string UserReport(const UserFacts& u, ReportLog& log) {
    static constexpr std::array<const char*, 20> kTests{
        "IsAdministrator", "IsUser", "IsGuest", "IsPowerUser", "IsAccountOperator", "IsSystemOperator", "IsPrintOperator",
        "IsBackupOperator", "IsReplicator", "IsRASServer", "IsPreWin2000CompAccess", "IsRemoteDesktopUser",
        "IsNetworkConfigurationOperator", "IsIncomingForestTrustBuilder", "IsMonitoringUser", "IsLoggingUser",
        "IsAuthorizationAccess", "IsTSLicenseServer", "IsUACEnabled", "IsElevated"};
    auto failure = [&log](const char* name, const std::string& message) {
        log.push_back({ReportEntry::Error, Format("Cannot get function value for %s: ", name), message});
        return Format("Cannot get function value for %s: %s", name, message);
    };
    std::string user = u.interactiveUserName.ok ? u.interactiveUserName.value
                                                : failure("VL_GetInteractiveUserName", u.interactiveUserName.error);
    std::string message = "Interactive user name = " + user;
    for (size_t i = 0; i < kTests.size(); ++i) {
        const Guarded<bool>& g = i < 18 ? u.groups[i] : i == 18 ? u.uacEnabled : u.elevated;
        std::string value;
        if (g.ok) {
            value = BoolStr(g.value);
        } else {
            value = Format("Cannot get function value for %s: %s", kTests[i], g.error);
            log.push_back({ReportEntry::None, "  returning " + value, {}});
            failure(kTests[i], g.error);
        }
        message += Format("\r\n  %s = %s", kTests[i], value);
    }
    return message;
}

}  // namespace stampra
