// Placeholder until the file-processing work lands.
#include "platform/posix/Backends.h"
#include "platform/posix/ReadFile.h"

namespace stampra::posix {
namespace {
class NoFileSystem final : public FileSystem {
public:
    std::unique_ptr<DirEnumeration> enumerate(const std::string&, const std::string&, EnumNeeds) override { return nullptr; }
    bool setTimes(const std::string&, OpenVariant, const FILETIME*, const FILETIME*, const FILETIME*, uint32_t& e) override { e = 1; return false; }
    bool canSetCreationTime() override { return false; }
    bool setAttributes(const std::string&, uint32_t, uint32_t& e) override { e = 1; return false; }
    bool folderId(const std::string&, FolderId&) override { return false; }
    std::unique_ptr<ReadableFile> openRead(const std::string& path, uint32_t& e) override { return OpenReadableFile(path, e); }
};
}  // namespace
std::unique_ptr<FileSystem> makeFileSystem() { return std::make_unique<NoFileSystem>(); }
}  // namespace stampra::posix
