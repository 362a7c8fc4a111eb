// Opening a file for reading only (the EXIF reader's access to images), and reading a small
// file whole.
#pragma once
#include <fcntl.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/FileSystem.h"

namespace stampra::posix {

// Fails with errno's value when the path cannot be opened or is not a regular file. A relative
// path is taken from the folder dirFd.
Result<std::unique_ptr<ReadableFile>> OpenReadableFile(const std::string& path, int dirFd = AT_FDCWD);

// The whole content of a regular file; nothing when it is missing, unreadable or not a file
// (a FIFO or a device would block or never end).
std::optional<std::string> ReadRegularFile(const std::string& path);

}  // namespace stampra::posix
