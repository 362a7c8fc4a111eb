// System facts of Windows: log folders and files, the program's identity, and the version,
// edition, product type and rights that the environment report prints.
#include <windows.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <stdexcept>
#include <vector>

#include "base/Path.h"
#include "platform/win32/Backends.h"
#include "platform/win32/LogFiles.h"
#include "platform/win32/WinText.h"

namespace stampra::win32 {
namespace {

// Converts exactly n wide characters. It suits buffers whose length comes from an API count rather
// than a terminator.
std::string NarrowN(const wchar_t* w, size_t n) { return Narrow(std::wstring_view(w, n)); }

// The system allocates the message buffer, which is why LocalFree follows. A code with no system
// text yields "System error <code>".
std::string ErrorText(DWORD code) {
    wchar_t* buf = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
    std::string text = n ? NarrowN(buf, n) : "System error " + std::to_string(code);
    // After the buffer is freed, trailing bytes up to and including space are trimmed. This
    // removes the line break that system messages end with.
    if (buf) LocalFree(buf);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.pop_back();
    return text;
}

// Appends one backslash unless the text is empty or already ends in one. An empty result stays
// empty, so a failed lookup never turns into a root path. Example: "C:\Temp" becomes "C:\Temp\".
std::string Backslash(std::string folder) {
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    return folder;
}

std::string EnvVar(const wchar_t* name) {
    wchar_t buf[32768];
    // The buffer holds the largest possible variable. A result of 0 means unset or empty, and a
    // result that reaches the buffer size means it did not fit; both give an empty string.
    DWORD n = GetEnvironmentVariableW(name, buf, 32768);
    return n && n < 32768 ? NarrowN(buf, n) : std::string();
}

// A registry text under HKEY_LOCAL_MACHINE; empty when absent.
std::string RegText(const wchar_t* key, const wchar_t* value) {
    // size is in bytes and comes back including the terminator, so wcsnlen stops at the terminator
    // within it. A value too long for the buffer fails the call and reads as empty.
    wchar_t buf[1024];
    DWORD size = sizeof buf;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key, value, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ, nullptr, buf, &size) != ERROR_SUCCESS)
        return {};
    return NarrowN(buf, wcsnlen(buf, size / sizeof(wchar_t)));
}

FILETIME Core(const ::FILETIME& ft) {
    FILETIME out;
    // Joins the two 32-bit halves into one 64-bit count. Example: high 1 and low 5 give
    // 0x100000005.
    out.value = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return out;
}

// Closes the handle at scope exit. It treats both null and INVALID_HANDLE_VALUE as nothing to
// close, because OpenProcess reports failure with null and CreateFileW with INVALID_HANDLE_VALUE.
struct Handle {
    HANDLE h = INVALID_HANDLE_VALUE;
    explicit Handle(HANDLE v) : h(v) {}
    ~Handle() {
        if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    bool ok() const { return h && h != INVALID_HANDLE_VALUE; }
};

// WriteFile may write fewer bytes than asked, so the loop drops what was written and repeats until
// the view is empty.
bool WriteAll(HANDLE h, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD done = 0;
        if (!WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr)) return false;
        bytes.remove_prefix(done);
    }
    return true;
}

// The domain and name of the account that runs the shell.
std::string InteractiveUserName(bool vistaOrLater) {
    std::string shell = RegText(L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\WinLogon", L"Shell");
    if (shell.empty()) shell = "explorer.exe";
    // The snapshot names processes by their file name alone.
    shell = FileNamePart(shell, "\\/");
    std::wstring shellW = Wide(shell);
    Handle snap(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snap.ok()) throw std::runtime_error(ErrorText(GetLastError()));
    PROCESSENTRY32W pe{};
    pe.dwSize = sizeof pe;
    DWORD pid = 0;
    for (BOOL more = Process32FirstW(snap.h, &pe); more; more = Process32NextW(snap.h, &pe))
        if (lstrcmpiW(pe.szExeFile, shellW.c_str()) == 0) {
            pid = pe.th32ProcessID;
            break;
        }
    if (!pid) throw std::runtime_error(ErrorText(ERROR_NOT_FOUND));
    Handle process(OpenProcess(vistaOrLater ? PROCESS_ALL_ACCESS : PROCESS_QUERY_INFORMATION, FALSE, pid));
    if (!process.ok()) throw std::runtime_error(ErrorText(GetLastError()));
    HANDLE tokenRaw = nullptr;
    if (!OpenProcessToken(process.h, TOKEN_QUERY, &tokenRaw)) throw std::runtime_error(ErrorText(GetLastError()));
    Handle token(tokenRaw);
    DWORD size = 0;
    // This first call only asks for the size and is expected to fail. The buffer keeps at least
    // one byte so that data() is never null.
    GetTokenInformation(token.h, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buf(size ? size : 1);
    if (!GetTokenInformation(token.h, TokenUser, buf.data(), size, &size)) throw std::runtime_error(ErrorText(GetLastError()));
    PSID sid = reinterpret_cast<TOKEN_USER*>(buf.data())->User.Sid;
    wchar_t name[256], domain[256];
    DWORD nameLen = 256, domainLen = 256;
    SID_NAME_USE use;
    if (!LookupAccountSidW(nullptr, sid, name, &nameLen, domain, &domainLen, &use))
        throw std::runtime_error(ErrorText(GetLastError()));
    // On success LookupAccountSidW sets both lengths to character counts without the terminator,
    // which is what NarrowN needs.
    return NarrowN(domain, domainLen) + "\\" + NarrowN(name, nameLen);
}

// Implements SystemFacts on Win32. attributesOf_ is passed to every OpenLogFile call, so a
// substituted reader changes the link check in appendToFile, writeFile and fileSize.
class Win32Facts final : public SystemFacts {
public:
    explicit Win32Facts(AttributeReader attributesOf) : attributesOf_(attributesOf) {}

    uint32_t processId() override { return GetCurrentProcessId(); }
    uint32_t threadId() override { return GetCurrentThreadId(); }
    // This reflects the last API call made on the calling thread, so it must be read before any
    // other call overwrites it.
    uint32_t threadErrorCode() override { return GetLastError(); }

    // Removes trailing separators but keeps three characters, so "C:\" stays a root. It then
    // creates missing parents first. Example: "C:\a\b\" becomes "C:\a\b" and recurses on "C:\a";
    // there the character before the cut is ':', so no further recursion happens. C:\a is created,
    // then C:\a\b.
    Status makeFolders(const std::string& path) override {
        std::wstring w = Wide(path);
        while (w.size() > 3 && (w.back() == L'\\' || w.back() == L'/')) w.pop_back();
        DWORD a = GetFileAttributesW(w.c_str());
        if (a != INVALID_FILE_ATTRIBUTES) {
            if (!(a & FILE_ATTRIBUTE_DIRECTORY)) return Fail(ERROR_ALREADY_EXISTS);
            return {};
        }
        size_t cut = w.find_last_of(L"\\/");
        // The recursion stops at a drive ("C:"), at a leading separator (cut 0), and where two
        // backslashes meet, as at the start of "\\server".
        if (cut != std::wstring::npos && cut > 0 && w[cut - 1] != L':' && w[cut - 1] != L'\\')
            if (Status parent = makeFolders(Narrow(w.substr(0, cut))); !parent) return parent;
        // ERROR_ALREADY_EXISTS counts as success, which covers a folder made by someone else
        // between the check and the create.
        if (!CreateDirectoryW(w.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return Fail(GetLastError());
        return {};
    }

    // The per-user profile folders are trusted as the system set them up; only what is missing
    // is created.
    LogFolder privateLogFolder(const std::string& path) override {
        LogFolder folder;
        if (!makeFolders(path)) return folder;
        folder.fit = LogFolder::Ok;
        folder.path = absolutePath(path);
        while (folder.path.size() > 3 && folder.path.back() == '\\') folder.path.pop_back();
        return folder;
    }

    // Opens an existing file first and creates it only on ERROR_FILE_NOT_FOUND. A missing folder
    // and a refused link count as Failed, and other open errors count as OpenExistingFailed.
    // FILE_APPEND_DATA without write-data access makes every write land at the end. FILE_READ_DATA
    // allows the last-byte check, and FILE_READ_ATTRIBUTES is needed by the link check.
    AppendStatus appendToFile(const std::string& path, std::string_view bytes) override {
        std::wstring w = Wide(path);
        const DWORD access = FILE_APPEND_DATA | FILE_READ_DATA | FILE_READ_ATTRIBUTES;
        HANDLE h = OpenLogFile(w, access, FILE_SHARE_READ, OPEN_EXISTING, attributesOf_);
        if (h == INVALID_HANDLE_VALUE) {
            DWORD err = GetLastError();
            if (err == ERROR_PATH_NOT_FOUND || err == ERROR_CANT_ACCESS_FILE) return {AppendResult::Failed, err};
            if (err != ERROR_FILE_NOT_FOUND) return {AppendResult::OpenExistingFailed, err};
            h = OpenLogFile(w, access, FILE_SHARE_READ, CREATE_NEW, attributesOf_);
            if (h == INVALID_HANDLE_VALUE) {
                err = GetLastError();
                // ERROR_FILE_EXISTS means another process created the file between the two opens.
                // That is reported like a failed open of an existing file.
                return {err == ERROR_FILE_EXISTS ? AppendResult::OpenExistingFailed : AppendResult::Failed, err};
            }
        }
        Handle file(h);
        std::string joined;
        LARGE_INTEGER size{};
        // If the file is not empty and its last byte is not '\n', "\r\n" is prefixed so the new
        // text starts on its own line. Example: a file ending in "done" gets "\r\n" plus the
        // bytes. If the last byte cannot be read, nothing is prefixed.
        if (!bytes.empty() && GetFileSizeEx(h, &size) && size.QuadPart > 0) {
            char last = '\n';
            DWORD got = 0;
            OVERLAPPED at{};
            at.Offset = static_cast<DWORD>(size.QuadPart - 1);
            at.OffsetHigh = static_cast<DWORD>((size.QuadPart - 1) >> 32);
            if (ReadFile(h, &last, 1, &got, &at) && got == 1 && last != '\n') {
                joined.reserve(bytes.size() + 2);
                joined.append("\r\n").append(bytes);
                // bytes now views joined, which lives until the end of the function, past the
                // write.
                bytes = joined;
            }
        }
        if (!WriteAll(h, bytes)) return {AppendResult::WriteFailed, GetLastError()};
        return {};
    }

    // Opened without truncation, so that a refused link leaves its target as it was.
    Status writeFile(const std::string& path, std::string_view bytes) override {
        Handle file(OpenLogFile(Wide(path), GENERIC_WRITE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ, OPEN_ALWAYS, attributesOf_));
        if (!(file.ok() && SetEndOfFile(file.h) && WriteAll(file.h, bytes))) return Fail(GetLastError());
        return {};
    }

    // A missing file or folder reads as size 0, so an absent log behaves like an empty one. Full
    // sharing lets the open succeed while others write or delete. A refused link is an error.
    Result<int64_t> fileSize(const std::string& path) override {
        Handle file(OpenLogFile(Wide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                                attributesOf_));
        if (!file.ok()) {
            DWORD err = GetLastError();
            if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) return int64_t{0};
            return Fail(err);
        }
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(file.h, &size)) return Fail(GetLastError());
        return static_cast<int64_t>(size.QuadPart);
    }
    // These check attributes by path without opening anything, and a path that cannot be read
    // counts as absent.
    bool fileExists(const std::string& path) override {
        DWORD a = GetFileAttributesW(Wide(path).c_str());
        return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
    }
    bool folderExists(const std::string& path) override {
        DWORD a = GetFileAttributesW(Wide(path).c_str());
        return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
    }
    Status moveFile(const std::string& from, const std::string& to) override {
        if (!MoveFileW(Wide(from).c_str(), Wide(to).c_str())) return Fail(GetLastError());
        return {};
    }
    Status deleteFile(const std::string& path) override {
        if (!DeleteFileW(Wide(path).c_str())) return Fail(GetLastError());
        return {};
    }
    // Lists only non-folder entries of the folder, which drops "." and "..". Names come in the
    // order FindNextFileW gives them, and the list ends at its first failure.
    Result<std::vector<std::string>> fileNames(const std::string& folder) override {
        std::vector<std::string> names;
        WIN32_FIND_DATAW found;
        HANDLE find = FindFirstFileW(Wide(Backslash(folder) + "*").c_str(), &found);
        if (find == INVALID_HANDLE_VALUE) return Fail(GetLastError());
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(NarrowN(found.cFileName, wcslen(found.cFileName)));
        } while (FindNextFileW(find, &found));
        FindClose(find);
        return names;
    }
    // The first call returns the needed length including the terminator. The second returns the
    // length without it, and resize drops the terminator. If the call fails, the input comes back
    // unchanged. Example: "logs" in C:\app gives "C:\app\logs".
    std::string absolutePath(const std::string& path) override {
        std::wstring w = Wide(path);
        DWORD n = GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
        if (!n) return path;
        std::wstring out(n, L'\0');
        n = GetFullPathNameW(w.c_str(), n, out.data(), nullptr);
        out.resize(n);
        return Narrow(out);
    }

    // Each part is filled independently. Attributes are -1 when unreadable. The volume facts need
    // the full path, its volume root and the volume information; if any of these fails, volumeOk
    // stays false and the failing step's error text is kept. The times come from a handle that
    // FILE_FLAG_BACKUP_SEMANTICS lets open folders too.
    FileDetailFacts fileDetails(const std::string& path) override {
        FileDetailFacts d;
        std::wstring w = Wide(path);
        DWORD a = GetFileAttributesW(w.c_str());
        d.attributes = a == INVALID_FILE_ATTRIBUTES ? -1 : static_cast<int64_t>(a);
        d.fileExists = a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
        const std::string folder = FolderPart(path, "\\:");
        d.folderExists = !folder.empty() && folderExists(folder);
        wchar_t full[MAX_PATH], root[MAX_PATH];
        if (GetFullPathNameW(w.c_str(), MAX_PATH, full, nullptr) && GetVolumePathNameW(full, root, MAX_PATH)) {
            DWORD flags = 0;
            if (GetVolumeInformationW(root, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0)) {
                d.volumeOk = true;
                UINT type = GetDriveTypeW(root);
                d.caseSensitive = flags & FILE_CASE_SENSITIVE_SEARCH;
                d.casePreserving = flags & FILE_CASE_PRESERVED_NAMES;
                d.local = type == DRIVE_FIXED;
                d.network = type == DRIVE_REMOTE;
                d.removable = type == DRIVE_REMOVABLE;
                d.symLinks = flags & FILE_SUPPORTS_REPARSE_POINTS;
            }
        }
        if (!d.volumeOk) d.volumeError = ErrorText(GetLastError());
        Handle file(CreateFileW(w.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        ::FILETIME c{}, la{}, lw{};
        d.timesOk = file.ok() && GetFileTime(file.h, &c, &la, &lw);
        if (d.timesOk) {
            d.creation = Core(c);
            d.lastAccess = Core(la);
            d.lastWrite = Core(lw);
        } else {
            d.timesError = GetLastError();
        }
        return d;
    }

    // TEMP wins. Otherwise GetTempPathW is used, and if both fail the result is empty.
    std::string tempFolder() override {
        std::string t = EnvVar(L"TEMP");
        if (t.empty()) {
            wchar_t buf[MAX_PATH + 1];
            DWORD n = GetTempPathW(MAX_PATH + 1, buf);
            t = n ? NarrowN(buf, n) : std::string();
        }
        return Backslash(t);
    }
    std::string dataRoot() override {
        std::string r = EnvVar(L"LOCALAPPDATA");
        if (r.empty()) r = EnvVar(L"APPDATA");
        return Backslash(r);
    }
    std::string documentsFolder() override {
        wchar_t buf[MAX_PATH];
        // CSIDL_FLAG_CREATE makes the folder if it is missing. Any result other than S_OK gives an
        // empty string.
        if (SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, 0, buf) != S_OK) return {};
        return Backslash(NarrowN(buf, wcslen(buf)));
    }

    std::string moduleLongName() override {
        std::wstring module(MAX_PATH, L'\0');
        for (;;) {
            // A result equal to the buffer size means the name was cut off, so the buffer doubles
            // and the call repeats. Only a smaller result is complete.
            DWORD n = GetModuleFileNameW(nullptr, module.data(), static_cast<DWORD>(module.size()));
            if (n == 0) throw std::runtime_error("ShortToLongName: " + ErrorText(GetLastError()));
            if (n < module.size()) {
                module.resize(n);
                break;
            }
            module.resize(module.size() * 2);
        }
        // The buffer doubles while the answer fills it exactly, seven attempts at most.
        std::wstring buf(1024, L'\0');
        for (int attempt = 0; attempt < 7; ++attempt) {
            // If the buffer is too small the call returns the size needed, including the
            // terminator. Example: a 1500-character path returns 1501 at 1024, then 1500 at 2048.
            DWORD n = GetLongPathNameW(module.c_str(), buf.data(), static_cast<DWORD>(buf.size()));
            if (n == 0) throw std::runtime_error("ShortToLongName: " + ErrorText(GetLastError()));
            if (n < buf.size()) return NarrowN(buf.data(), n);
            buf.assign(buf.size() * 2, L'\0');
        }
        throw std::runtime_error("Cannot convert short path name to long name.");
    }

    // Nothing here supplies a call stack or per-thread details, so these return empty.
    std::string callStackText() override { return {}; }
    std::optional<ThreadInfo> threadInfo(uint32_t) override { return std::nullopt; }

    WindowsVersionFacts versionFacts() override {
        WindowsVersionFacts f;
        // The run time's view: without a manifest the query reports 6.2 from Windows 8.1 on.
        OSVERSIONINFOW basic{};
        basic.dwOSVersionInfoSize = sizeof basic;
        if (GetVersionExW(&basic)) {
            f.platform = basic.dwPlatformId;
            f.major = basic.dwMajorVersion;
            f.minor = basic.dwMinorVersion;
            f.csdVersion = NarrowN(basic.szCSDVersion, wcsnlen(basic.szCSDVersion, 128));
        }
        OSVERSIONINFOEXW ex{};
        ex.dwOSVersionInfoSize = sizeof ex;
        f.versionQueryOk = GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&ex)) != 0;
        f.versionQueryError = GetLastError();
        f.productType = ex.wProductType;
        f.suiteMask = ex.wSuiteMask;
        f.servicePackMajor = ex.wServicePackMajor;
        // GetNativeSystemInfo reports the machine's own architecture, even for a 32-bit process on
        // a 64-bit system.
        f.serverR2 = GetSystemMetrics(SM_SERVERR2) != 0;
        SYSTEM_INFO si{};
        GetNativeSystemInfo(&si);
        f.processorArchitecture = si.wProcessorArchitecture;
        // These registry texts are a second source beside the version query, and each is empty
        // when absent.
        f.productName = RegText(L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", L"ProductName");
        f.registryProductType = RegText(L"SYSTEM\\CurrentControlSet\\Control\\ProductOptions", L"ProductType");
        return f;
    }

    // Platform id 1 is the Windows 9x family: there the user name counts as read but stays empty,
    // and every group counts as a member. groupTests runs before the final branch because the
    // pre-Vista branch copies groups[0], the 544 group, as the elevation answer.
    UserFacts userFacts(const WindowsVersionFacts& v) override {
        UserFacts u;
        bool nineX = v.platform == 1;
        bool vista = v.major >= 6;
        if (nineX) u.interactiveUserName = {true, {}, {}};
        else try {
            u.interactiveUserName = {true, InteractiveUserName(vista), {}};
        } catch (const std::exception& e) {
            u.interactiveUserName = {false, {}, e.what()};
        }
        groupTests(u, nineX);
        if (vista) {
            DWORD lua = 0, size = sizeof lua;
            // A missing or zero EnableLUA value reads as UAC off.
            bool on = RegGetValueW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System", L"EnableLUA",
                                   RRF_RT_REG_DWORD, nullptr, &lua, &size) == ERROR_SUCCESS && lua != 0;
            u.uacEnabled = {true, on, {}};
            HANDLE token = nullptr;
            TOKEN_ELEVATION elevation{};
            DWORD got = 0;
            // Elevation comes from the process token. If the open or the query fails, the answer
            // is false and is still reported as obtained.
            bool elevated = OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) &&
                            GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &got) && elevation.TokenIsElevated;
            if (token) CloseHandle(token);
            u.elevated = {true, elevated, {}};
        } else {
            u.uacEnabled = {true, false, {}};
            u.elevated = u.groups[0];
        }
        return u;
    }

private:
    AttributeReader attributesOf_;

    // Membership of the built-in groups 544..561 in the thread's token (or the process's):
    // present and not for deny only.
    static void groupTests(UserFacts& u, bool nineX) {
        if (nineX) {
            for (auto& g : u.groups) g = {true, true, {}};
            return;
        }
        HANDLE token = nullptr;
        if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token) &&
            !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
            std::string err = ErrorText(GetLastError());
            for (auto& g : u.groups) g = {false, false, err};
            return;
        }
        Handle holder(token);
        DWORD size = 0;
        GetTokenInformation(token, TokenGroups, nullptr, 0, &size);
        std::vector<unsigned char> buf(size ? size : 1);
        if (!GetTokenInformation(token, TokenGroups, buf.data(), size, &size)) {
            std::string err = ErrorText(GetLastError());
            for (auto& g : u.groups) g = {false, false, err};
            return;
        }
        const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buf.data());
        SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
        for (DWORD i = 0; i < u.groups.size(); ++i) {
            PSID sid = nullptr;
            // Index i checks the SID S-1-5-32-(544+i). For example, i = 0 gives 544 and i = 1
            // gives 545.
            if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, 544 + i, 0, 0, 0, 0, 0, 0, &sid)) {
                u.groups[i] = {false, false, ErrorText(GetLastError())};
                continue;
            }
            bool member = false;
            for (DWORD k = 0; k < groups->GroupCount; ++k)
                if (EqualSid(sid, groups->Groups[k].Sid) && !(groups->Groups[k].Attributes & SE_GROUP_USE_FOR_DENY_ONLY)) member = true;
            FreeSid(sid);
            u.groups[i] = {true, member, {}};
        }
    }
};

}  // namespace

// The handle needs attribute-read access. Every OpenLogFile caller requests it, either explicitly
// or through GENERIC_READ.
DWORD HandleAttributes(HANDLE h) {
    BY_HANDLE_FILE_INFORMATION info;
    return GetFileInformationByHandle(h, &info) ? info.dwFileAttributes : INVALID_FILE_ATTRIBUTES;
}

// FILE_FLAG_OPEN_REPARSE_POINT opens a link itself rather than its target, so its attributes
// reveal the reparse flag. Such a handle is closed and refused. If the attributes cannot be read,
// that error is returned instead, or ERROR_CANT_ACCESS_FILE when no error code was set.
HANDLE OpenLogFile(const std::wstring& path, DWORD access, DWORD share, DWORD disposition, AttributeReader attributesOf) {
    HANDLE h = CreateFileW(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return h;
    DWORD a = attributesOf(h);
    if (a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_REPARSE_POINT)) return h;
    // The error is saved before CloseHandle, which could replace it, and set again just before
    // returning.
    DWORD err = a == INVALID_FILE_ATTRIBUTES ? GetLastError() : ERROR_CANT_ACCESS_FILE;
    CloseHandle(h);
    SetLastError(err ? err : ERROR_CANT_ACCESS_FILE);
    return INVALID_HANDLE_VALUE;
}

std::unique_ptr<SystemFacts> makeSystemFacts(AttributeReader attributesOf) { return std::make_unique<Win32Facts>(attributesOf); }
// The usual factory uses the real attribute read. The overload above lets a caller inject one that
// reports a reparse point.
std::unique_ptr<SystemFacts> makeSystemFacts() { return makeSystemFacts(HandleAttributes); }

}  // namespace stampra::win32
