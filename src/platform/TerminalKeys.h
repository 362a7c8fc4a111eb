// Key presses from the bytes a terminal sends, as the console reports them: a character code,
// or character 0 with the PC scan code of a key that gives no character. Pure, so that the
// decoding is tested on every platform.
#pragma once
#include "platform/Console.h"

namespace stampra {

class KeyByteSource {
public:
    virtual ~KeyByteSource() = default;
    // The next byte; waitMs < 0 waits for ever. false at the end of input or after waitMs.
    virtual bool next(unsigned char& b, int waitMs) = 0;
};

// Reads one key. Escape sequences of arrow and function keys are never taken for Esc; a key
// with no character held with Shift, Ctrl or Alt is dropped and the next one read. At the end
// of input: character 0, extended code 79, marked as ended.
KeyPress DecodeTerminalKey(KeyByteSource& in);

}  // namespace stampra
