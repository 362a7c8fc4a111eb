#include <gtest/gtest.h>

#include "platform/TerminalKeys.h"

namespace stampra::test {
namespace {

// Bytes as a terminal sends them; a pause makes later bytes arrive too late for a sequence.
class ScriptedBytes final : public KeyByteSource {
public:
    ScriptedBytes(std::string bytes, size_t pauseAt = std::string::npos) : bytes_(std::move(bytes)), pauseAt_(pauseAt) {}
    bool next(unsigned char& b, int waitMs) override {
        if (pos_ == pauseAt_ && waitMs >= 0) {
            pauseAt_ = std::string::npos;
            return false;
        }
        if (pos_ >= bytes_.size()) return false;
        b = static_cast<unsigned char>(bytes_[pos_++]);
        return true;
    }
    size_t pos_ = 0;

private:
    std::string bytes_;
    size_t pauseAt_;
};

}  // namespace

TEST(TerminalKeys, DecodesCharactersAndEscapeSequencesAsTheConsoleReportsThem) {
    const struct {
        std::string bytes;
        unsigned ch, ext;
    } cases[] = {
        {"y", 'y', 0},
        {"\r", 13, 0},
        {"\x7f", 8, 0},
        {"\x03", 3, 0},
        {"\xC5\x99", 0x59, 0},          // U+0159: its low 8 bits
        {"\xC3\xA4", 0xE4, 0},
        {"\xE0\x81\x81", '?', 0},        // overlong: no character
        {"\x1bOP", 0, 59},              // F1
        {"\x1b[11~", 0, 59},            // F1, older terminals
        {"\x1b[[A", 0, 59},             // F1, Linux console
        {"\x1b[24~", 0, 134},           // F12
        {"\x1b[A", 0, 72},              // up
        {"\x1b[D", 0, 75},
        {"\x1b[3~", 0, 83},             // delete
        {"\x1b[6~", 0, 81},
        {"\x1bOH", 0, 71},
        {"\x1b[F", 0, 79},              // end
        {"\x1b[Z", 9, 0},               // Shift+Tab keeps its tab
        {"\x1b[1;2Py", 'y', 0},         // Shift+F1 is dropped
        {"\x1b[1;5Cn", 'n', 0},         // Ctrl+Right is dropped
        {"\x1b[99~", 0, 0},             // no scan code known
        {"\x1bx", 'x', 0},              // Alt+x gives x
        {"\x1b\x1b", 27, 0},
        {"", 0, 79},                    // end of input
    };
    for (const auto& c : cases) {
        ScriptedBytes in(c.bytes);
        const KeyPress k = DecodeTerminalKey(in);
        EXPECT_EQ(k.ch, c.ch) << c.bytes;
        EXPECT_EQ(k.ext, c.ext) << c.bytes;
        // Only the end of input is marked, never the End key (also 0, 79).
        EXPECT_EQ(k.ended, c.bytes.empty()) << c.bytes;
    }
}

TEST(TerminalKeys, AnEscapeWithNothingAfterItIsEsc) {
    ScriptedBytes in("\x1b[A", 1);
    const KeyPress esc = DecodeTerminalKey(in);
    EXPECT_EQ(esc.ch, 27);
    EXPECT_EQ(in.pos_, 1u);
}

}  // namespace stampra::test
