// Lossless conversion between the core's UTF-8 text and UTF-16 code units. Unpaired
// surrogates, which Windows names may hold, travel as their three-byte WTF-8 form, so a name
// read from the system reaches the same entry again. Pure functions, tested on every platform.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace stampra {

// One code point (a lone surrogate included) in its UTF-8 form.
inline void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The character that begins at text[i] (i < text.size()) and its length in bytes; length 0
// when the byte there begins none. The one rule for all text: overlong forms, values beyond
// U+10FFFF and cut-off sequences are refused; lone surrogates are accepted (WTF-8), as Windows
// names may hold them.
struct Utf8Char {
    char32_t cp;
    size_t length;
};

inline Utf8Char DecodeUtf8(std::string_view text, size_t i) {
    const auto b = static_cast<uint8_t>(text[i]);
    if (b < 0x80) return {b, 1};
    const size_t len = (b >= 0xC2 && b <= 0xDF) ? 2 : (b >= 0xE0 && b <= 0xEF) ? 3 : (b >= 0xF0 && b <= 0xF4) ? 4 : 0;
    if (len == 0 || i + len > text.size()) return {0, 0};
    char32_t cp = len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (size_t k = 1; k < len; ++k) {
        const auto c = static_cast<uint8_t>(text[i + k]);
        if ((c & 0xC0) != 0x80) return {0, 0};
        cp = (cp << 6) | (c & 0x3F);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return {0, 0};
    return {cp, len};
}

// Unit is a 16-bit code unit type (char16_t, or wchar_t on Windows). Bytes that are not valid
// (W)UTF-8 become U+FFFD.
template <class Unit>
std::basic_string<Unit> Utf8ToUtf16(std::string_view text) {
    std::basic_string<Unit> out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<uint8_t>(text[i]);
        if (b < 0x80) {
            out += static_cast<Unit>(b);
            ++i;
            continue;
        }
        const Utf8Char c = DecodeUtf8(text, i);
        if (c.length == 0) {
            out += static_cast<Unit>(0xFFFD);
            ++i;
            continue;
        }
        char32_t cp = c.cp;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<Unit>(0xD800 + (cp >> 10));
            out += static_cast<Unit>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<Unit>(cp);
        }
        i += c.length;
    }
    return out;
}

template <class Unit>
std::string Utf16ToUtf8(std::basic_string_view<Unit> text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = static_cast<uint16_t>(text[i]);
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size()) {
            const char32_t low = static_cast<uint16_t>(text[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        AppendUtf8(out, cp);
    }
    return out;
}

}  // namespace stampra
