// Opening a file for reading only (the EXIF reader's access to images).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/FileSystem.h"

namespace stampra::win32 {

// Shares the file with readers only, so nobody writes it while we read. Fails with the
// GetLastError code when it cannot be opened or is not a file on a disk.
Result<std::unique_ptr<ReadableFile>> OpenReadableFile(const std::string& path);

}  // namespace stampra::win32
