// Files and folders in memory, with fault injection. Filled in by the file-processing work.
#pragma once
#include "platform/FileSystem.h"

namespace stampra::test {

class MemFileSystem final : public FileSystem {
public:
    std::unique_ptr<DirEnumeration> enumerate(const std::string&, const std::string&, EnumNeeds) override { return nullptr; }
    bool setTimes(const std::string&, OpenVariant, const FILETIME*, const FILETIME*, const FILETIME*, uint32_t& e) override { e = 2; return false; }
    bool canSetCreationTime() override { return true; }
    bool setAttributes(const std::string&, uint32_t, uint32_t& e) override { e = 2; return false; }
    bool folderId(const std::string&, FolderId&) override { return false; }
    std::unique_ptr<ReadableFile> openRead(const std::string&, uint32_t& e) override { e = 2; return nullptr; }
};

}  // namespace stampra::test
