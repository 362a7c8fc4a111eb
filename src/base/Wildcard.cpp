#include "base/Wildcard.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/Text.h"
#include "base/Wtf8.h"

namespace stampra {
namespace {

// Pattern pieces after the DOS translation of '*', '?' and '.'.
enum class Piece : uint8_t { Literal, Star, DosStar, DosQm, DosDot };

struct Token {
    Piece piece;
    char32_t ch;
};

// UTF-8 to code points; a byte that starts no valid sequence stands for itself, offset so that
// it never equals a real character.
std::vector<char32_t> CodePoints(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const Utf8Char c = DecodeUtf8(text, i);
        if (c.length == 0) {
            out.push_back(0x110000 + static_cast<uint8_t>(text[i++]));
        } else {
            out.push_back(c.cp);
            i += c.length;
        }
    }
    return out;
}

std::vector<Token> Translate(const std::vector<char32_t>& p) {
    std::vector<Token> tokens;
    for (size_t k = 0; k < p.size(); ++k) {
        char32_t next = k + 1 < p.size() ? p[k + 1] : 0;
        if (p[k] == '?') {
            tokens.push_back({Piece::DosQm, 0});
        } else if (p[k] == '*') {
            tokens.push_back({next == '.' ? Piece::DosStar : Piece::Star, 0});
        } else if (p[k] == '.' && (next == '?' || next == '*' || k + 1 == p.size())) {
            tokens.push_back({Piece::DosDot, 0});
        } else {
            tokens.push_back({Piece::Literal, p[k]});
        }
    }
    return tokens;
}

}  // namespace

bool MatchesEveryName(std::string_view pattern) { return pattern == "*" || pattern == "*.*"; }

bool MatchesWildcard(std::string_view name, std::string_view pattern) {
    if (MatchesEveryName(pattern)) return true;
    const std::vector<char32_t> n = CodePoints(UpperCase(name));
    const std::vector<Token> t = Translate(CodePoints(UpperCase(pattern)));
    size_t lastDot = n.size();
    for (size_t i = n.size(); i-- > 0;) {
        if (n[i] == '.') { lastDot = i; break; }
    }

    // Simulate the pattern as an automaton: active[k] means piece k is next to match. Every
    // zero-width step moves forward, so one pass in order closes a position.
    std::vector<char> active(t.size() + 1, 0), next(t.size() + 1, 0);
    active[0] = 1;
    for (size_t i = 0;; ++i) {
        const bool atEnd = i == n.size();
        for (size_t k = 0; k < t.size(); ++k) {
            if (!active[k]) continue;
            const Piece piece = t[k].piece;
            if (piece == Piece::Star || piece == Piece::DosStar ||
                (piece == Piece::DosQm && (atEnd || n[i] == '.')) || (piece == Piece::DosDot && atEnd)) {
                active[k + 1] = 1;
            }
        }
        if (atEnd) return active[t.size()] != 0;
        std::fill(next.begin(), next.end(), 0);
        bool any = false;
        for (size_t k = 0; k < t.size(); ++k) {
            if (!active[k]) continue;
            const Token& tok = t[k];
            switch (tok.piece) {
                case Piece::Literal:
                    if (tok.ch == n[i]) next[k + 1] = 1, any = true;
                    break;
                case Piece::Star: next[k] = 1, any = true; break;
                case Piece::DosStar:
                    if (i != lastDot) next[k] = 1, any = true;
                    break;
                case Piece::DosQm:
                    if (n[i] != '.') next[k + 1] = 1, any = true;
                    break;
                case Piece::DosDot:
                    if (n[i] == '.') next[k + 1] = 1, any = true;
                    break;
            }
        }
        if (!any) return false;
        active.swap(next);
    }
}

}  // namespace stampra
