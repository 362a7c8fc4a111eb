/*
 * Checks the Windows detection and reporting code by feeding it hand-built WindowsVersionFacts and
 * UserFacts in place of live system queries, then comparing the returned enums and the lines
 * written to a ReportLog. DetectWindowsVersion, DetectWindowsEdition and DetectNtProductType are
 * driven by tables that pair input facts with the expected result. Each row gets a fresh log, so
 * its last line can be checked. UserReport is checked for how failed queries read in the report
 * and in the log. A final test runs the whole diagnostic start-up on a MemPlatform and reads the
 * default log file back in order.
 */
#include <gtest/gtest.h>

#include "CommonUtils/WindowsReport.h"
#include "DiagTestSupport.h"

namespace stampra::test {

namespace {
using enum TWindowsVersion;
using enum TNtProductType;
using enum TWindowsEdition;

// Error formatter handed to every detector. It renders code 0 as "error 0", which is the exact
// text the expected log lines below contain.
ErrorText Text = [](uint32_t code) { return "error " + std::to_string(code); };

// Builds facts for a successful query with platform 2, where the nineX rows use 1. The optional
// product name is what the 6.2 rows use to tell 8.1 apart from 8.
WindowsVersionFacts Nt(uint32_t major, uint32_t minor, uint8_t productType, std::string productName = {}) {
    WindowsVersionFacts f;
    f.platform = 2;
    f.major = major;
    f.minor = minor;
    f.versionQueryOk = true;
    f.productType = productType;
    f.productName = std::move(productName);
    return f;
}

// Flattens a log to its text fields, ignoring each entry's kind, so whole sequences can be
// compared with EXPECT_EQ and searched with std::find.
std::vector<std::string> Texts(const ReportLog& log) {
    std::vector<std::string> out;
    for (const auto& e : log) out.push_back(e.text);
    return out;
}
}  // namespace

// Each row must both return the expected version and leave "GetWindowsVersion = <name>" as the
// last log line. Names are compared rather than raw enums so that a failure prints readable
// values.
TEST(WindowsReport, VersionTable) {
    struct Row {
        WindowsVersionFacts f;
        TWindowsVersion expected;
    };
    // The CSD letter picks between releases that share one minor version, and it is trimmed first,
    // as the " B " row shows. A kernelHi of 0x4005A alone turns a 4.10 "A" row from wvWin98SE into
    // wvWinME.
    auto nineX = [](uint32_t minor, std::string csd, uint32_t kernelHi = 0) {
        WindowsVersionFacts f;
        f.platform = 1;
        f.major = 4;
        f.minor = minor;
        f.csdVersion = std::move(csd);
        f.kernelVersionHi = kernelHi;
        return f;
    };
    // Marks the query as failed and clears productType. The 6.2 row built this way still yields
    // wvWinServer2012, so a failed query is not taken as a type-1 product.
    auto failedQuery = [](WindowsVersionFacts f) {
        f.versionQueryOk = false;
        f.productType = 0;
        return f;
    };
    // xp64 differs from the plain 5.2 type-1 row only by processorArchitecture 9, and r2 differs
    // from the 5.2 type-3 row only by serverR2. Each flag replaces the wvWin2003 result those rows
    // otherwise give.
    WindowsVersionFacts xp64 = Nt(5, 2, 1);
    xp64.processorArchitecture = 9;
    WindowsVersionFacts r2 = Nt(5, 2, 3);
    r2.serverR2 = true;
    // The 3.2, 6.4 and 10.0 rows all give wvUnknown, as does a nineX minor of 91 while 90 is
    // wvWinME. A 6.2 row with an 8.1 product name becomes wvWin81 or wvWinServer2012R2, while 6.3
    // maps to wvWin81 directly.
    const Row rows[] = {
        {nineX(0, " B "), wvWin95OSR2}, {nineX(0, "C"), wvWin95OSR2}, {nineX(9, "A"), wvWin95},
        {nineX(10, "A"), wvWin98SE},    {nineX(10, "B"), wvWin98SE},  {nineX(10, "C"), wvWin98},
        {nineX(10, "A", 0x4005A), wvWinME}, {nineX(90, ""), wvWinME}, {nineX(91, ""), wvUnknown},
        {Nt(3, 1, 1), wvWinNT31}, {Nt(3, 5, 1), wvWinNT35}, {Nt(3, 51, 1), wvWinNT351}, {Nt(3, 2, 1), wvUnknown},
        {Nt(4, 0, 1), wvWinNT4}, {Nt(5, 0, 1), wvWin2000}, {Nt(5, 1, 1), wvWinXP},
        {r2, wvWin2003R2}, {xp64, wvWinXP64}, {Nt(5, 2, 1), wvWin2003}, {Nt(5, 2, 3), wvWin2003},
        {Nt(6, 0, 1), wvWinVista}, {Nt(6, 0, 3), wvWinServer2008}, {Nt(6, 1, 1), wvWin7}, {Nt(6, 1, 2), wvWinServer2008R2},
        {Nt(6, 2, 1), wvWin8}, {Nt(6, 2, 3), wvWinServer2012}, {failedQuery(Nt(6, 2, 1)), wvWinServer2012},
        {Nt(6, 2, 1, "Windows 8.1 Pro"), wvWin81}, {Nt(6, 2, 3, "Windows Server 2012 R2 Standard"), wvWinServer2012R2},
        {Nt(6, 3, 1), wvWin81}, {Nt(6, 4, 1), wvUnknown}, {Nt(10, 0, 1), wvUnknown},
    };
    for (const Row& r : rows) {
        ReportLog log;
        EXPECT_EQ(Name(DetectWindowsVersion(r.f, Text, log)), Name(r.expected))
            << r.f.platform << " " << r.f.major << "." << r.f.minor << " " << r.f.productName;
        // log.back() needs at least one log entry per call; the final entry always carries the
        // result name.
        EXPECT_EQ(log.back().text, "GetWindowsVersion = " + Name(r.expected));
    }
}

// Pins the exact log text. The first entry is one CRLF-joined block of the raw facts, and the
// lines that follow explain the decision, ending with the result.
TEST(WindowsReport, VersionLines) {
    WindowsVersionFacts f = Nt(6, 2, 1, "Windows 8.1 Enterprise");
    // A CSD of only spaces is logged as empty after "TrimmedWin32CSDVersion = ", so the value is
    // trimmed before it is logged.
    f.csdVersion = "  ";
    ReportLog log;
    DetectWindowsVersion(f, Text, log);
    EXPECT_EQ(Texts(log), (std::vector<std::string>{
                              "GetWindowsVersion: \r\nTrimmedWin32CSDVersion = \r\nWin32Platform = 2\r\nKernelVersionHi = 00000000\r\n"
                              "Win32MajorVersion = 6\r\nWin32MinorVersion = 2\r\n",
                              "  applying workaround for Win8.1 detection forcing Win32MinorVersionEx to 3",
                              "  GetVersionEx signals product type 1 resulting in wvWin81", "GetWindowsVersion = wvWin81"}));

    WindowsVersionFacts server = Nt(6, 0, 3);
    server.versionQueryError = 0;
    log.clear();
    DetectWindowsVersion(server, Text, log);
    EXPECT_EQ(log[1].text, "  previous GetVersionEx resulted in: error 0");
    EXPECT_EQ(log[2].text, "  GetVersionEx signals product type 3 resulting in wvWinServer2008");

    log.clear();
    // w2003 never sets versionQueryError yet still logs "error 0", so the field defaults to zero
    // and is reported for this version too.
    WindowsVersionFacts w2003 = Nt(5, 2, 1);
    DetectWindowsVersion(w2003, Text, log);
    EXPECT_EQ(log[1].text, "  previous GetVersionEx resulted in: error 0");
    EXPECT_EQ(log[2].text, "  GetVersionEx signals product type 1 resulting in wvWin2003");

    log.clear();
    WindowsVersionFacts r2 = Nt(5, 2, 3);
    r2.serverR2 = true;
    DetectWindowsVersion(r2, Text, log);
    // With serverR2 set, the deciding line is the SM_SERVERR2 one rather than the product-type
    // line.
    EXPECT_EQ(log[1].text, "  GetSystemMetrics(SM_SERVERR2) signals wvWin2003R2");

    log.clear();
    // A default facts object with only the nineX fields set. A kernelVersionHi of 0x4000a logs as
    // 0004000A: upper-case hex, zero-padded to eight digits.
    WindowsVersionFacts nineX;
    nineX.platform = 1;
    nineX.major = 4;
    nineX.minor = 10;
    nineX.kernelVersionHi = 0x4000a;
    DetectWindowsVersion(nineX, Text, log);
    EXPECT_NE(log[0].text.find("KernelVersionHi = 0004000A\r\n"), std::string::npos);
}

// A 6.2 report carrying the name "Windows 10 Pro" is neither an 8.1 name nor a known edition. The
// version must stay wvWin8, and no log line may mention the workaround.
TEST(WindowsReport, LaterWindowsReportingSixTwoStaysWin8) {
    ReportLog log;
    WindowsVersionFacts f = Nt(6, 2, 1, "Windows 10 Pro");
    EXPECT_EQ(DetectWindowsVersion(f, Text, log), wvWin8);
    EXPECT_EQ(DetectWindowsEdition(f.productName), weUnknown);
    for (const auto& e : log) EXPECT_EQ(e.text.find("workaround"), std::string::npos);
}

// Edition comes from the product name alone. The longer N, K and KN names must win over the
// shorter ones they extend, and both "(TM)" and "(tm)" Vista spellings match. A bare family name,
// "Microsoft Windows XP", a server name and the empty string all give weUnknown.
TEST(WindowsReport, EditionTable) {
    const std::pair<const char*, TWindowsEdition> rows[] = {
        {"Microsoft Windows XP", weUnknown},
        {"Windows XP Home Edition N", weWinXPHomeN}, {"Windows XP Professional N", weWinXPProN},
        {"Windows XP Home Edition K", weWinXPHomeK}, {"Windows XP Professional K", weWinXPProK},
        {"Windows XP Home Edition KN", weWinXPHomeKN}, {"Windows XP Professional KN", weWinXPProKN},
        {"Windows XP Home Edition", weWinXPHome}, {"Windows XP Professional", weWinXPPro}, {"Windows XP Starter", weWinXPStarter},
        {"Windows XP Media Center Edition", weWinXPMediaCenter}, {"Windows XP Tablet PC Edition", weWinXPTablet},
        {"Windows XP", weUnknown},
        {"Windows Vista (TM) Starter", weWinVistaStarter}, {"Windows Vista Home Basic N", weWinVistaHomeBasicN},
        {"Windows Vista (tm) Home Basic", weWinVistaHomeBasic}, {"Windows Vista Home Premium", weWinVistaHomePremium},
        {"Windows Vista Business N", weWinVistaBusinessN}, {"Windows Vista Business", weWinVistaBusiness},
        {"Windows Vista Enterprise", weWinVistaEnterprise}, {"Windows Vista Ultimate", weWinVistaUltimate},
        {"Windows Vista", weUnknown},
        {"Windows 7 Starter", weWin7Starter}, {"Windows 7 Home Basic", weWin7HomeBasic}, {"Windows 7 Home Premium", weWin7HomePremium},
        {"Windows 7 Professional", weWin7Professional}, {"Windows 7 Enterprise", weWin7Enterprise}, {"Windows 7 Ultimate", weWin7Ultimate},
        {"Windows 7", weUnknown},
        {"Windows 8.1 Pro", weWin81Pro}, {"Windows 8.1 Enterprise", weWin81Enterprise}, {"Windows 8.1", weWin81},
        {"Windows 8 Pro", weWin8Pro}, {"Windows 8 Enterprise", weWin8Enterprise}, {"Windows 8", weWin8},
        {"Windows RT 8.1", weWin81RT}, {"Windows RT", weWin8RT}, {"Windows Server 2012", weUnknown}, {"", weUnknown},
    };
    for (const auto& [name, edition] : rows) EXPECT_EQ(Name(DetectWindowsEdition(name)), Name(edition)) << name;
}

// Each row names the log line that should decide the result, so the test checks which branch
// produced the product type and not just its value. The last line is always "NtProductType =
// <name>".
TEST(WindowsReport, ProductTypeTable) {
    struct Row {
        WindowsVersionFacts f;
        TWindowsVersion v;
        TNtProductType expected;
        const char* decisiveLine;
    };
    // Sets the suite mask, service pack major, query success and registry product string. In these
    // rows the registry string is read only where the query failed or where NT4 has a service pack
    // below 6.
    auto with = [](WindowsVersionFacts f, uint16_t suite, uint16_t sp = 0, bool ok = true, std::string reg = {}) {
        f.suiteMask = suite;
        f.servicePackMajor = sp;
        f.versionQueryOk = ok;
        f.registryProductType = std::move(reg);
        return f;
    };
    // From the rows, 0x80 gives ptDatacenterServer, 0x2 gives ptEnterprise or ptAdvancedServer
    // depending on the version, and 0x400 gives ptWebEdition. However, 0x410 falls back to
    // ptServer, and 0x200 on a 5.1 client gives ptPersonal.
    const Row rows[] = {
        {with(Nt(4, 0, 1), 0, 6), wvWinNT4, ptWorkStation, "IsWinNT4 and (GetWindowsServicePackVersion >= 6) returns"},
        {with(Nt(4, 0, 3), 2, 6), wvWinNT4, ptEnterprise, "IsWinNT4 and (GetWindowsServicePackVersion >= 6) returns"},
        {with(Nt(4, 0, 3), 0, 6), wvWinNT4, ptServer, "IsWinNT4 and (GetWindowsServicePackVersion >= 6) returns"},
        {with(Nt(4, 0, 3), 0, 6, false, "LanmanNT"), wvWinNT4, ptServer,
         "IsWinNT4 and (GetWindowsServicePackVersion >= 6) GetVersionEx failed with error 0"},
        {with(Nt(4, 0, 1), 0, 5, true, "WinNT"), wvWinNT4, ptWorkStation, "JclCheckWinVersion(5, 1) failed"},
        {with(Nt(5, 0, 3), 0x80), wvWin2000, ptDatacenterServer, "IsWin2K returns"},
        {with(Nt(5, 0, 2), 0x2), wvWin2000, ptAdvancedServer, "IsWin2K returns"},
        {with(Nt(5, 0, 3), 0), wvWin2000, ptServer, "IsWin2K returns"},
        {with(Nt(5, 0, 1), 0), wvWin2000, ptProfessional, "IsWin2K returns"},
        {with(Nt(5, 0, 1), 0, 0, false, "ServerNT"), wvWin2000, ptAdvancedServer, "IsWin2K GetVersionEx failed with error 0"},
        {with(Nt(5, 2, 3), 0x80), wvWin2003, ptDatacenterServer, "IsWinXP64 or IsWin2003 or IsWin2003R2 returns"},
        {with(Nt(5, 2, 3), 0x2), wvWin2003R2, ptEnterprise, "IsWinXP64 or IsWin2003 or IsWin2003R2 returns"},
        {with(Nt(5, 2, 3), 0x400), wvWin2003, ptWebEdition, "IsWinXP64 or IsWin2003 or IsWin2003R2 returns"},
        {with(Nt(5, 2, 3), 0x410), wvWin2003, ptServer, "IsWinXP64 or IsWin2003 or IsWin2003R2 returns"},
        {with(Nt(5, 2, 1), 0), wvWinXP64, ptProfessional, "IsWinXP64 or IsWin2003 or IsWin2003R2 returns"},
        {with(Nt(5, 2, 7), 0), wvWin2003, ptUnknown, "IsWinXP64 or IsWin2003 or IsWin2003R2 unknown product type 7"},
        {with(Nt(5, 1, 1), 0x200), wvWinXP, ptPersonal, "IsWinXP or IsWinVista or IsWin7 or IsWin8 or IsWin81 returns"},
        {with(Nt(6, 1, 1), 0), wvWin7, ptProfessional, "IsWinXP or IsWinVista or IsWin7 or IsWin8 or IsWin81 returns"},
        {with(Nt(6, 1, 3), 0x80), wvWinServer2008R2, ptDatacenterServer, "IsWinServer2008 or IsWinServer2008R2 returns"},
        {with(Nt(6, 0, 2), 0x2), wvWinServer2008, ptEnterprise, "IsWinServer2008 or IsWinServer2008R2 returns"},
        {with(Nt(6, 0, 3), 0), wvWinServer2008, ptServer, "IsWinServer2008 or IsWinServer2008R2 returns"},
        {with(Nt(6, 0, 5), 0), wvWinServer2008, ptUnknown,
         "IsWinServer2008 or IsWinServer2008R2 OSVersionInfo.wProductType 5 not server or domain controller"},
        {with(Nt(6, 2, 1), 0, 0, false, "something"), wvWin8, ptUnknown, "JclCheckWinVersion(5, 1) GetVersionEx failed with error 0"},
    };
    for (const Row& r : rows) {
        ReportLog log;
        TNtProductType t = DetectNtProductType(r.f, r.v, Text, log);
        EXPECT_EQ(Name(t), Name(r.expected)) << r.decisiveLine;
        auto texts = Texts(log);
        EXPECT_NE(std::find(texts.begin(), texts.end(), r.decisiveLine), texts.end()) << r.decisiveLine;
        EXPECT_EQ(texts.back(), "NtProductType = " + Name(r.expected));
        // fellBack is true when a registry-read line appears, and the string must match the logged
        // text letter for letter. The next check requires that line to be exactly second to last,
        // so reading the registry is always the step just before the result.
        bool fellBack = std::find(texts.begin(), texts.end(), "  read prodcut from registry: " + r.f.registryProductType) != texts.end();
        EXPECT_EQ(fellBack, texts.size() >= 3 && texts[texts.size() - 2].starts_with("  read prodcut")) << r.decisiveLine;
    }
    // A workstation 6.1 client needs no registry fallback.
    ReportLog log;
    // A 6.1 workstation whose query succeeds logs only the deciding line and the result, two
    // entries in all.
    DetectNtProductType(Nt(6, 1, 1), wvWin7, Text, log);
    EXPECT_EQ(log.size(), 2u);
}

// Builds user facts in which the interactive name query and one group query fail. Each field is a
// triple of success flag, value and error text.
TEST(WindowsReport, UserReportWithFailures) {
    UserFacts u;
    u.interactiveUserName = {false, {}, "The system cannot find the file specified."};
    for (auto& g : u.groups) g = {true, false, {}};
    u.groups[0].value = true;
    // Per the expected report, groups[0] is shown as IsAdministrator and groups[3] as IsPowerUser.
    u.groups[3] = {false, false, "Access is denied."};
    u.uacEnabled = {true, true, {}};
    u.elevated = {true, false, {}};
    ReportLog log;
    // The report is CRLF-joined with no trailing line end, so its first line runs up to the first
    // "\r\n" and it ends with the IsElevated value.
    std::string report = UserReport(u, log);
    EXPECT_EQ(report.substr(0, report.find("\r\n")),
              "Interactive user name = Cannot get function value for VL_GetInteractiveUserName: The system cannot find the file specified.");
    EXPECT_NE(report.find("\r\n  IsAdministrator = True\r\n  IsUser = False\r\n"), std::string::npos);
    EXPECT_NE(report.find("\r\n  IsPowerUser = Cannot get function value for IsPowerUser: Access is denied.\r\n"), std::string::npos);
    EXPECT_TRUE(report.ends_with("\r\n  IsUACEnabled = True\r\n  IsElevated = False"));
    // Only failures reach the log, giving three entries. The first is an Error entry for the name
    // query whose text stops after the colon. The second is a plain entry quoting the returned
    // text, and the third is an IsPowerUser entry that keeps the system message in errorMessage
    // rather than in its text.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].kind, ReportEntry::Error);
    EXPECT_EQ(log[0].text, "Cannot get function value for VL_GetInteractiveUserName: ");
    EXPECT_EQ(log[1].kind, ReportEntry::None);
    EXPECT_EQ(log[1].text, "  returning Cannot get function value for IsPowerUser: Access is denied.");
    EXPECT_EQ(log[2].text, "Cannot get function value for IsPowerUser: ");
    EXPECT_EQ(log[2].errorMessage, "Access is denied.");
}

// Runs the full start-up through DiagnosticUnits on a MemPlatform, then reads the default log
// file.
TEST(WindowsReport, WholeReportInTheDefaultLog) {
    MemPlatform p;
    p.memFacts.version = Nt(6, 2, 1, "Windows 8.1 Pro");
    p.memFacts.user.interactiveUserName = {true, "PC\\ann", {}};
    for (auto& g : p.memFacts.user.groups) g = {true, false, {}};
    p.memFacts.user.uacEnabled = p.memFacts.user.elevated = {true, false, {}};
    // A failing version-resource read must surface as an Error line carrying its message, and that
    // line comes before the program line.
    p.memEnv.version = {false, {}, "-2.4", "GetFileVersionInfoSizeW failed: no version"};
    p.memEnv.args = {"Stampra.exe", "-debug"};
    DiagnosticUnits units(p, "C:\\Program Files\\Stampra\\Stampra.exe");
    units.initialize();
    std::string log = p.memFacts.file(kDefaultLog);
    const char* inOrder[] = {
        ") InitSysInfo: IsWinNT = True\r\n",
        ")   applying workaround for Win8.1 detection forcing Win32MinorVersionEx to 3\r\n",
        ") GetWindowsVersion = wvWin81\r\n",
        ") GetWindowsEdition = weWin81Pro\r\n",
        ") NtProductType = ptProfessional\r\n",
        ") Interactive user name = PC\\ann\r\n  IsAdministrator = False\r\n",
        "  IsElevated = False\r\n",
        "Error [12/12/2026 10:30:15:250] :  (ThreadID:1) GetFileVersionInfoSizeW failed: no version\r\n",
        ") C:\\Program Files\\Stampra\\Stampra.exe (x64) - -2.4 - x64 ",
    };
    // Each search starts where the previous match began, not where it ended. The fragments must
    // therefore appear in this order, though neighbouring ones may overlap.
    size_t at = 0;
    for (const char* text : inOrder) {
        size_t found = log.find(text, at);
        ASSERT_NE(found, std::string::npos) << text << "\n" << log;
        at = found;
    }
    EXPECT_NE(log.find(" (with Common package having madExcept)\r\n"), std::string::npos);
    EXPECT_EQ(units.logging().LogAppName(), "Stampra.exe");
    EXPECT_EQ(units.logging().ErrorLogFileName(), "/home/u/Documents/vantorelle.log");
    // The registry unit must report the same version the log shows, wvWin81.
    EXPECT_EQ(units.stdRegistry().windowsVersion(), wvWin81);
}

}  // namespace stampra::test
