// Files and folders in memory: entries with all three times and attributes, folder links, and
// the ways a live file system changes under a walk. Faults and the call log are FaultyFileSystem's.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace stampra::test {

class MemFileSystem final : public FileSystem {
public:
    struct Node {
        EntryRecord record;                 // name, attributes and times
        std::vector<std::string> children;  // names in enumeration order (folders)
        std::string linkTarget;             // a link's target path (reparse points)
        std::string content;                // what openRead delivers (files)
        uint64_t id = 0;
    };

    MemFileSystem();

    // Building the tree. Paths use '/', without "./" and without a trailing separator; the
    // parent folder must exist. Times default to distinct values.
    Node& addFolder(const std::string& path, uint32_t attributes = 0);
    Node& addFile(const std::string& path, FILETIME modified = {}, FILETIME creation = {}, FILETIME access = {},
                  uint32_t attributes = 0);
    // A link to a folder (reparse point with the directory bit) or to a file.
    Node& addLink(const std::string& path, const std::string& target, bool toFolder);
    void remove(const std::string& path);

    // The node at path, links not followed; null when missing.
    Node* find(const std::string& path);
    // The record at path; fails the test when missing.
    EntryRecord& at(const std::string& path);

    // Entries removed right after an enumeration that needs times has yielded them.
    std::set<std::string> vanishAfterEnumeration;
    bool creationSettable = true;
    // Not 0: listing a folder sets its last access time to this, as many file systems do.
    FILETIME listingSetsLastAccess{};
    int openEnumerations = 0;
    int maxOpenEnumerations = 0;

    Result<std::unique_ptr<DirEnumeration>> enumerate(const std::string& folder, const std::string& pattern,
                                                      EnumNeeds needs) override;
    Status setTimes(const std::string& path, OpenVariant variant, const FILETIME* creation, const FILETIME* lastAccess,
                    const FILETIME* lastWrite) override;
    bool canSetCreationTime() override { return creationSettable; }
    Status setAttributes(const std::string& path, uint32_t attributes) override;
    Result<FolderId> folderId(const std::string& path) override;
    Result<FolderId> enterFolder(const std::string& path, FolderStep step) override;
    Result<EntryRecord> lookUp(const std::string& path) override;
    Result<std::unique_ptr<ReadableFile>> openRead(const std::string& path) override;

    static std::string Normalize(const std::string& path);

private:
    friend class MemEnumeration;
    // The node that path names, following links on the way and, when asked, at the end too.
    // Fills key with the node's own path.
    Node* resolve(const std::string& path, bool followLast, std::string* key = nullptr);
    Node& add(const std::string& path, EntryRecord record);

    std::map<std::string, Node> nodes_;
    uint64_t nextId_ = 1;
    uint64_t nextTime_ = 133000000000000000ULL;
};

}  // namespace stampra::test
