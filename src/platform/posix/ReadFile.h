// Opening a file for reading only (the EXIF reader's access to images).
#pragma once
#include <fcntl.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/FileSystem.h"

namespace stampra::posix {

// Fails with errno's value when the path cannot be opened or is not a regular file. A relative
// path is taken from the folder dirFd.
Result<std::unique_ptr<ReadableFile>> OpenReadableFile(const std::string& path, int dirFd = AT_FDCWD);

}  // namespace stampra::posix
