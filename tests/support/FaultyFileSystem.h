// Fault injection around any file system, the in-memory one or a real backend: fails chosen
// calls with chosen error codes, ends enumerations early, and logs every call.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/Forwarding.h"

namespace stampra::test {

class FaultyFileSystem final : public ForwardingFileSystem {
public:
    using ForwardingFileSystem::ForwardingFileSystem;

    // Call names: "enumerate", "setTimes", "setAttributes", "lookUp", "folderId", "enterFolder",
    // "openRead". Paths are keyed as Key() gives them.
    // Fails call on path with code.
    void fail(const std::string& call, const std::string& path, uint32_t code) { faults_[{call, Key(path)}] = code; }
    // Every enumeration of folder ends with code after n entries ("." and ".." not counted).
    void endEnumerationAfter(const std::string& folder, int n, uint32_t code = 59) {
        endsAfter_[Key(folder)] = {n, code};
    }
    // Fails any call for which this gives a code other than 0; asked after the chosen faults.
    std::function<uint32_t(const std::string& call, const std::string& path)> rule;

    // Every call, one line each: "enumerate <folder>|<pattern>", "setTimes <path> <variant>
    // c=<n> a=<n> w=<n>" (- for none), "setAttributes <path> <hex>", "lookUp <path>",
    // "folderId <path>", "enterFolder <path>", "openRead <path>"; paths as Key() gives them,
    // the enumerated folder as passed.
    std::vector<std::string> log;

    // The path without leading "./" and trailing separators, so that "top/a/" and "./top/a" are one key.
    static std::string Key(const std::string& path);

    Result<std::unique_ptr<DirEnumeration>> enumerate(const std::string& folder, const std::string& pattern,
                                                      EnumNeeds needs) override;
    Status setTimes(const std::string& path, OpenVariant variant, const FILETIME* creation, const FILETIME* lastAccess,
                    const FILETIME* lastWrite) override;
    Status setAttributes(const std::string& path, uint32_t attributes) override;
    Result<EntryRecord> lookUp(const std::string& path) override;
    Result<FolderId> folderId(const std::string& path) override;
    Result<FolderId> enterFolder(const std::string& path, FolderStep step) override;
    Result<std::unique_ptr<ReadableFile>> openRead(const std::string& path) override;

private:
    // Logs the call and gives the code it is to fail with, 0 to pass it on.
    uint32_t called(const std::string& call, const std::string& key, const std::string& line);

    std::map<std::pair<std::string, std::string>, uint32_t> faults_;
    std::map<std::string, std::pair<int, uint32_t>> endsAfter_;
};

}  // namespace stampra::test
