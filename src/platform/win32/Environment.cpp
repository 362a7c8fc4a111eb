// The process command line, the option variable, the registry's default parameters, the
// program's own file and version resource, and the shell for documents.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdlib>
#include <cstring>

#include "platform/win32/Backends.h"
#include "platform/win32/WinText.h"

namespace stampra::win32 {
namespace {

std::optional<std::wstring> WideVariable(const std::wstring& name) {
    std::wstring value;
    DWORD size = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
    // The value can change between the calls; ask again until it fits.
    while (size != 0) {
        value.resize(size);
        const DWORD n = GetEnvironmentVariableW(name.c_str(), value.data(), size);
        if (n < size) {
            value.resize(n);
            return value;
        }
        size = n;
    }
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::wstring();
}

std::wstring ModulePath() {
    std::wstring path(MAX_PATH, L'\0');
    while (true) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

ProgramVersion Failure(const char* code, const char* call) {
    ProgramVersion v;
    v.failureCode = code;
    v.failureLog = std::string(call) + " failed with error " + std::to_string(GetLastError());
    return v;
}

uint32_t ShellOpen(const wchar_t* file, const wchar_t* parameters) {
    const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", file, parameters, nullptr, SW_SHOWNORMAL));
    return result > 32 ? 0 : static_cast<uint32_t>(result == 0 ? ERROR_NOT_ENOUGH_MEMORY : result);
}

class Win32Environment final : public Environment {
public:
    std::vector<std::string> arguments() override {
        std::vector<std::string> args;
        int count = 0;
        if (LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count)) {
            for (int i = 0; i < count; ++i) args.push_back(Narrow(argv[i]));
            LocalFree(argv);
        }
        return args;
    }
    std::optional<std::string> commandLine() override { return Narrow(GetCommandLineW()); }
    std::optional<std::string> optionVariable() override { return variable("Stampra"); }

    std::string defaultParams() override {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Vantorelle\\Stampra", 0, nullptr, 0, KEY_QUERY_VALUE,
                            nullptr, &key, nullptr) != ERROR_SUCCESS)
            return {};
        std::string result;
        DWORD type = 0, bytes = 0;
        if (RegQueryValueExW(key, L"DefaultParams", nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
            (type == REG_SZ || type == REG_EXPAND_SZ)) {
            std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
            DWORD got = static_cast<DWORD>(value.size() * sizeof(wchar_t));
            if (RegQueryValueExW(key, L"DefaultParams", nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &got) ==
                ERROR_SUCCESS) {
                value.resize(got / sizeof(wchar_t));
                // The stored terminator, if any, is no part of the text.
                while (!value.empty() && value.back() == L'\0') value.pop_back();
                result = Narrow(value);
            }
        }
        RegCloseKey(key);
        return result;
    }

    std::string defaultParamsName() override {
        return "the registry value HKEY_CURRENT_USER\\SOFTWARE\\Vantorelle\\Stampra\\DefaultParams";
    }

    std::optional<std::string> variable(const std::string& name) override {
        auto value = WideVariable(Wide(name));
        if (!value) return std::nullopt;
        return Narrow(*value);
    }

    std::string programPath() override { return Narrow(ModulePath()); }

    ProgramVersion programVersion() override {
        const std::wstring path = ModulePath();
        if (path.empty() || GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
            return Failure("-2.1", "GetModuleFileNameW");
        DWORD handle = 0;
        const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
        if (size == 0) return Failure("-2.4", "GetFileVersionInfoSizeW");
        std::string data(size, '\0');
        if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data())) return Failure("-2.3", "GetFileVersionInfoW");
        VS_FIXEDFILEINFO* info = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &length) || info == nullptr ||
            length < sizeof(VS_FIXEDFILEINFO))
            return Failure("-2.2", "VerQueryValueW");
        ProgramVersion v;
        v.ok = true;
        v.numbers = {HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS), HIWORD(info->dwFileVersionLS),
                     LOWORD(info->dwFileVersionLS)};
        return v;
    }

    const PathRules& pathRules() override { return rules_; }

    Status openDocument(const std::string& document) override {
        InitCom();
        return Status::FromCode(ShellOpen(Wide(document).c_str(), nullptr));
    }
    Status openDocumentFallback(const std::string& document) override {
        InitCom();
        return Status::FromCode(ShellOpen(L"notepad.exe", Wide(document).c_str()));
    }

    Status copyToClipboard(const std::string& text) override {
        const std::wstring wide = Wide(text);
        if (!OpenClipboard(nullptr)) return Fail(GetLastError());
        bool done = false;
        if (EmptyClipboard()) {
            const size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
            if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
                if (void* p = GlobalLock(memory)) {
                    std::memcpy(p, wide.c_str(), bytes);
                    GlobalUnlock(memory);
                    done = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
                }
                if (!done) GlobalFree(memory);
            }
        }
        const DWORD error = done ? 0 : GetLastError();
        CloseClipboard();
        if (!done) return Fail(error);
        return {};
    }

    std::string systemErrorText(uint32_t code) override {
        LPWSTR buffer = nullptr;
        const DWORD n = FormatMessageW(
            FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, code,
            0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
        std::string text = n ? Narrow(std::wstring_view(buffer, n)) : std::string();
        if (buffer) LocalFree(buffer);
        return text;
    }
    uint32_t invalidParameterCode() override { return ERROR_INVALID_PARAMETER; }

private:
    // Some shell handlers need COM on the calling thread.
    void InitCom() {
        if (!comReady_) comReady_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
    }
    bool comReady_ = false;
    PathRules rules_{"\\:", '\\', ".\\*.*", true, false, false};
};

}  // namespace

std::unique_ptr<Environment> makeEnvironment(int, char**) { return std::make_unique<Win32Environment>(); }

}  // namespace stampra::win32
