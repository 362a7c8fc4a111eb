// Text at the Win32 edge: UTF-8 core text to wide strings and to and from code pages.
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "base/Wtf8.h"

namespace stampra::win32 {

inline std::wstring Wide(std::string_view utf8) { return Utf8ToUtf16<wchar_t>(utf8); }
inline std::string Narrow(std::wstring_view wide) { return Utf16ToUtf8<wchar_t>(wide); }

// UTF-8 text in a code page; characters the code page lacks become its default character.
inline std::string ToCodePage(std::string_view utf8, UINT codePage) {
    const std::wstring wide = Wide(utf8);
    if (wide.empty()) return {};
    const int n = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::string(utf8);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// Whether the code page holds every character of the text, with no best-fit substitutes.
inline bool CodePageCarries(std::string_view utf8, UINT codePage) {
    if (codePage == CP_UTF8) return true;
    const std::wstring wide = Wide(utf8);
    if (wide.empty()) return true;
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, &usedDefault);
    return n > 0 && !usedDefault;
}

// With MB_ERR_INVALID_CHARS, bytes that are no text in the code page give nothing.
inline std::optional<std::string> FromCodePage(std::string_view bytes, UINT codePage, DWORD flags) {
    if (bytes.empty()) return std::string();
    const int n = MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (n <= 0) return std::nullopt;
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), wide.data(), n);
    return Narrow(wide);
}

inline std::string FromCodePage(std::string_view bytes, UINT codePage) {
    return FromCodePage(bytes, codePage, 0).value_or(std::string(bytes));
}

// '\n' line ends as CR LF; a CR LF already there stays as it is.
inline std::string WithCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

}  // namespace stampra::win32
