// Opening the log files on Windows: a link (reparse point) planted at a log path is refused,
// never followed, as on POSIX.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "platform/SystemFacts.h"

namespace stampra::win32 {

// The attribute word of an open entry, INVALID_FILE_ATTRIBUTES when it cannot be read.
using AttributeReader = DWORD (*)(HANDLE);
DWORD HandleAttributes(HANDLE h);

// Opens the entry itself (never a link's target); a reparse point is closed again and refused
// with ERROR_CANT_ACCESS_FILE.
HANDLE OpenLogFile(const std::wstring& path, DWORD access, DWORD share, DWORD disposition,
                   AttributeReader attributesOf = HandleAttributes);

// The system facts with another attribute reader, so that a reparse point can be shown where
// the system cannot make one.
std::unique_ptr<SystemFacts> makeSystemFacts(AttributeReader attributesOf);

}  // namespace stampra::win32
