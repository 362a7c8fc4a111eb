#include "platform/TerminalKeys.h"

#include <string_view>

#include "base/Wtf8.h"

namespace stampra {
namespace {

constexpr int kSequenceWaitMs = 50;

// PC scan codes of the keys that escape sequences stand for.
unsigned char ScanOfLetter(unsigned char final) {
    switch (final) {
        case 'A': return 72;  // up
        case 'B': return 80;  // down
        case 'C': return 77;  // right
        case 'D': return 75;  // left
        case 'E': return 76;  // keypad centre
        case 'H': return 71;  // home
        case 'F': return 79;  // end
        case 'P': return 59;  // F1
        case 'Q': return 60;
        case 'R': return 61;
        case 'S': return 62;  // F4
        default: return 0;
    }
}

unsigned char ScanOfTilde(int code) {
    switch (code) {
        case 1: case 7: return 71;
        case 2: return 82;
        case 3: return 83;
        case 4: case 8: return 79;
        case 5: return 73;
        case 6: return 81;
        case 11: return 59; case 12: return 60; case 13: return 61; case 14: return 62; case 15: return 63;
        case 17: return 64; case 18: return 65; case 19: return 66; case 20: return 67; case 21: return 68;
        case 23: return 133; case 24: return 134;
        default: return 0;
    }
}

enum class Decoded { Key, Drop };

// After ESC '[': parameters, then a final byte. A modifier (Shift, Alt, Ctrl) on a key with
// no character drops the key, as the console does.
Decoded DecodeCsi(KeyByteSource& in, KeyPress& key) {
    int params[4] = {0, 0, 0, 0};
    int count = 0;
    unsigned char b = 0;
    for (int guard = 0; guard < 32; ++guard) {
        if (!in.next(b, kSequenceWaitMs)) return Decoded::Drop;
        if (b >= '0' && b <= '9') {
            if (count == 0) count = 1;
            if (count <= 4 && params[count - 1] < 1000) params[count - 1] = params[count - 1] * 10 + (b - '0');
        } else if (b == ';') {
            count = count == 0 ? 2 : count + 1;
        } else if (b == '[' && count == 0) {
            // Linux console: ESC [ [ A..E are F1..F5.
            if (!in.next(b, kSequenceWaitMs)) return Decoded::Drop;
            key = {0, static_cast<unsigned char>(b >= 'A' && b <= 'E' ? 59 + (b - 'A') : 0)};
            return Decoded::Key;
        } else if (b >= 0x40 && b <= 0x7E) {
            break;
        }
    }
    if (count >= 2 && params[1] > 1) return Decoded::Drop;
    if (b == 'Z') {  // Shift+Tab still carries the tab character
        key = {9, 0};
        return Decoded::Key;
    }
    key = {0, b == '~' ? ScanOfTilde(params[0]) : ScanOfLetter(b)};
    return Decoded::Key;
}

// The low 8 bits of the character that begins with lead, as the console reports it.
// A sequence that is no character (cut off, overlong) is a '?'.
unsigned char CharacterCode(KeyByteSource& in, unsigned char lead) {
    if (lead < 0xC0) return lead == 0x7F ? 8 : lead;
    const int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    char bytes[4] = {static_cast<char>(lead)};
    int got = 1;
    for (unsigned char b = 0; got <= more && in.next(b, kSequenceWaitMs); ++got) bytes[got] = static_cast<char>(b);
    const Utf8Char c = DecodeUtf8(std::string_view(bytes, static_cast<size_t>(got)), 0);
    return c.length == 0 ? '?' : static_cast<unsigned char>(c.cp & 0xFF);
}

}  // namespace

KeyPress DecodeTerminalKey(KeyByteSource& in) {
    while (true) {
        unsigned char b = 0;
        if (!in.next(b, -1)) return {0, 79, true};
        if (b == 0) continue;  // Ctrl+Space: no character, Ctrl held
        if (b != 0x1B) return {CharacterCode(in, b), 0};
        unsigned char next = 0;
        if (!in.next(next, kSequenceWaitMs)) return {27, 0};
        KeyPress key;
        if (next == '[') {
            if (DecodeCsi(in, key) == Decoded::Drop) continue;
            return key;
        }
        if (next == 'O') {
            unsigned char final = 0;
            if (!in.next(final, kSequenceWaitMs)) continue;
            return {0, ScanOfLetter(final)};
        }
        if (next == 0x1B) return {27, 0};
        return {CharacterCode(in, next), 0};  // Alt with a character: the character
    }
}

}  // namespace stampra
