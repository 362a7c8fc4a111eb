/*
 * Converts paths between WTF-8 bytes and UTF-16. WidePath decodes one byte sequence at a time and
 * turns code points above U+FFFF into surrogate pairs. NarrowPath joins valid pairs and writes
 * every other unit, lone surrogates included, as its own one- to three-byte sequence. A lone
 * surrogate therefore survives both directions. Input bytes that are not WTF-8 become U+FFFD, one
 * per rejected starting byte.
 */
#include "platform/win32/PathText.h"

#include <cstdint>

namespace stampra::win32 {

// Each pass reads one lead byte and its continuation bytes, then either emits the code point or
// emits U+FFFD and moves on by exactly one byte. The next pass retries from the following byte.
std::wstring WidePath(std::string_view s) {
    std::wstring out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<uint8_t>(s[i]);
        // The lead byte fixes the sequence length. C0 and C1 could only start an overlong two-byte
        // form, and F5..FF only values above U+10FFFF, so both get 0. A stray continuation byte
        // 80..BF also gets 0.
        const size_t len = b < 0x80 ? 1 : (b >= 0xC2 && b < 0xE0) ? 2 : (b >= 0xE0 && b < 0xF0) ? 3 : (b >= 0xF0 && b < 0xF5) ? 4 : 0;
        char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        // A sequence cut off by the end of the input is rejected here, before any continuation
        // byte is read.
        bool ok = len != 0 && i + len <= s.size();
        for (size_t k = 1; ok && k < len; ++k) {
            const auto cb = static_cast<uint8_t>(s[i + k]);
            ok = (cb & 0xC0) == 0x80;
            c = (c << 6) | (cb & 0x3F);
        }
        // This rejects the overlong three- and four-byte forms and values past U+10FFFF. Example:
        // C3 A9 gives (0x03 << 6) | 0x29 = 0xE9, which is accepted.
        ok = ok && !(len == 3 && c < 0x800) && !(len == 4 && (c < 0x10000 || c > 0x10FFFF));
        if (!ok) {
            // Not WTF-8: the byte alone, as the replacement character would lose it.
            out += static_cast<wchar_t>(0xFFFD);
            ++i;
            continue;
        }
        // Example: F0 9F 98 80 decodes to 0x1F600. Subtracting 0x10000 leaves 0xF600, which splits
        // into D800+0x3D = D83D and DC00+0x200 = DE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<wchar_t>(0xD800 + (c >> 10));
            out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<wchar_t>(c);  // an encoded lone surrogate comes back as itself
        }
        i += len;
    }
    return out;
}

std::string NarrowPath(std::wstring_view w) {
    std::string out;
    out.reserve(w.size());
    for (size_t i = 0; i < w.size(); ++i) {
        char32_t c = static_cast<uint16_t>(w[i]);
        // A high surrogate counts as paired only when a low surrogate follows. One at the very
        // end, or one followed by anything else, is encoded alone below.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < w.size()) {
            const char32_t low = static_cast<uint16_t>(w[i + 1]);
            if (low >= 0xDC00 && low < 0xE000) {
                // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace stampra::win32
