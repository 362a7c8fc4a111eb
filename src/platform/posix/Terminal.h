// The terminal mode that key reading changes, restorable from a signal handler.
#pragma once

namespace stampra::posix {

// Puts the terminal back as it was before a key was read; does nothing when it was not
// changed. Async-signal-safe.
void RestoreTerminal() noexcept;

}  // namespace stampra::posix
