#include "base/Text.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "base/UpperTable.h"
#include "base/Wtf8.h"

namespace stampra {
namespace {

// Simple (one to one) case mapping from the Unicode data, as the file systems compare names:
// ß stays ß.
char32_t UpperCodePoint(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
    const auto* end = std::end(uppertable::kPairs);
    const auto* found = std::lower_bound(std::begin(uppertable::kPairs), end, c,
                                         [](const uint32_t (&pair)[2], char32_t cp) { return pair[0] < cp; });
    return found != end && (*found)[0] == c ? (*found)[1] : c;
}

}  // namespace

std::string UpperCase(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // ASCII, nearly every argument, goes without decoding.
    if (std::all_of(text.begin(), text.end(), [](char b) { return static_cast<unsigned char>(b) < 0x80; })) {
        out.assign(text);
        for (char& b : out)
            if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
        return out;
    }
    for (size_t i = 0; i < text.size();) {
        const Utf8Char c = DecodeUtf8(text, i);
        if (c.length == 0) {  // not a character: the byte passes unchanged
            out += text[i++];
            continue;
        }
        AppendUtf8(out, UpperCodePoint(c.cp));
        i += c.length;
    }
    return out;
}

std::string FirstChars(std::string_view text, size_t max) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<uint8_t>(text[i]) & 0xC0) != 0x80) {
            if (chars == max) return std::string(text.substr(0, i));
            ++chars;
        }
    }
    return std::string(text);
}

std::string ShownOnTerminal(std::string_view text, bool keepLineEnds) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    auto escaped = [](std::string& out, const char* prefix, unsigned value, int digits) {
        out += prefix;
        for (int d = digits - 1; d >= 0; --d) out += kHex[(value >> (4 * d)) & 0xF];
    };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<uint8_t>(text[i]);
        if (b < 0x80) {
            const bool lineEnd = b == '\n' || (b == '\r' && i + 1 < text.size() && text[i + 1] == '\n');
            if ((b < 0x20 && !(keepLineEnds && lineEnd)) || b == 0x7F) escaped(out, "\\x", b, 2);
            else out += static_cast<char>(b);
            ++i;
            continue;
        }
        const size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        bool whole = len > 1 && i + len <= text.size();
        for (size_t k = 1; whole && k < len; ++k) whole = (static_cast<uint8_t>(text[i + k]) & 0xC0) == 0x80;
        if (!whole) {
            if (b <= 0x9F) escaped(out, "\\x", b, 2);
            else out += static_cast<char>(b);
            ++i;
            continue;
        }
        // U+0080..U+009F: C2 80..C2 9F.
        const auto second = static_cast<uint8_t>(text[i + 1]);
        if (b == 0xC2 && second <= 0x9F) escaped(out, "\\u", second, 4);
        else out.append(text.substr(i, len));
        i += len;
    }
    return out;
}

}  // namespace stampra
