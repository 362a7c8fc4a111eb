// The texts that the logger builds, as pure functions: exception texts, the calling place,
// the escaped stream dump and the file-details message.
#pragma once
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "platform/SystemFacts.h"

namespace stampra {

// The platform word and configuration word of this build ("x64", "RELEASE").
const char* BuildPlatformWord();
const char* BuildConfigWord();

// " <class> <message>", then CR LF "Inner Exception: " and each nested exception's text.
std::string ExceptionText(const std::exception& e);
// The stack text that goes with an exception (this program has no address-based stack texts,
// so it is the "System stack trace:" heading and the inner exceptions' texts), trimmed.
std::string ExceptionStackText(const std::exception& e, const std::string& threadStack);

// The fourth and fifth fields of the frame `depth` lines down ("unit:line"), and with
// includeMethod the rest after the sixth in brackets; "unkown:? " when there is no such frame.
std::string CallingPlaceFromStack(std::string_view stack, uint8_t depth, bool includeMethod);

// Bytes decoded as UTF-8 (a byte that is not UTF-8 stands for itself); every character that is
// not printable becomes "[xHHHH]" (a character beyond the BMP: one per surrogate half).
std::string EscapeUnprintable(std::string_view bytes);

// The file-details message; localTimes are the three times in local time.
std::string FileDetailsMessage(const std::string& fn, const FileDetailFacts& d, const SYSTEMTIME localTimes[3],
                               const std::string& timesErrorText);
std::string AttributeNames(int64_t attributes);

}  // namespace stampra
