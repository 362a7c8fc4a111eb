#include "support/MemFileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "base/Path.h"
#include "base/Wildcard.h"

namespace stampra::test {

constexpr uint32_t kNotFound = 2;
constexpr uint32_t kAccessDenied = 5;

class MemEnumeration final : public DirEnumeration {
public:
    MemEnumeration(MemFileSystem& fs, std::string key, std::string folder, std::string pattern, bool times)
        : fs_(fs), key_(std::move(key)), folder_(std::move(folder)), pattern_(std::move(pattern)), times_(times) {
        names_ = {".", ".."};
        const auto& children = fs_.nodes_.at(key_).children;
        names_.insert(names_.end(), children.begin(), children.end());
        fs_.maxOpenEnumerations = std::max(fs_.maxOpenEnumerations, ++fs_.openEnumerations);
    }
    ~MemEnumeration() override { --fs_.openEnumerations; }

    Result<bool> next(EntryRecord& entry) override {
        while (pos_ < names_.size()) {
            const std::string name = names_[pos_++];
            if (!MatchesWildcard(name, pattern_)) continue;
            if (name == "." || name == "..") {
                entry = EntryRecord{};
                entry.attributes = kAttrDirectory;
                entry.name = name;
                return true;
            }
            auto it = fs_.nodes_.find(key_.empty() ? name : key_ + "/" + name);
            if (it == fs_.nodes_.end()) continue;  // removed since the enumeration started
            entry = it->second.record;
            if (!times_ && !entry.isDirectory()) {  // a folder's times come at no cost, as from the system
                entry.creationTime = entry.lastAccessTime = entry.lastWriteTime = FILETIME{};
                entry.size = 0;
            }
            const std::string path = MemFileSystem::Normalize(folder_ + name);
            if (times_ && fs_.vanishAfterEnumeration.count(path)) fs_.remove(path);
            return true;
        }
        return false;
    }
private:
    MemFileSystem& fs_;
    std::string key_, folder_, pattern_;
    bool times_;
    std::vector<std::string> names_;
    size_t pos_ = 0;
};

namespace {

class MemReadable final : public ReadableFile {
public:
    explicit MemReadable(std::string data) : data_(std::move(data)) {}
    uint64_t size() const override { return data_.size(); }
    Result<size_t> readAt(uint64_t offset, void* buffer, size_t n) override {
        const size_t got = offset >= data_.size() ? 0 : std::min<size_t>(n, data_.size() - offset);
        if (got) std::memcpy(buffer, data_.data() + offset, got);
        return got;
    }

private:
    std::string data_;
};

std::string LastName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Parent(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

MemFileSystem::MemFileSystem() {
    Node root;
    root.record.attributes = kAttrDirectory;
    root.id = nextId_++;
    nodes_.emplace("", std::move(root));
}

std::string MemFileSystem::Normalize(const std::string& path) {
    std::string p = path;
    while (p.size() >= 2 && p.compare(0, 2, "./") == 0) p.erase(0, 2);
    if (p == ".") p.clear();
    while (!p.empty() && p.back() == '/') p.pop_back();
    return p;
}

MemFileSystem::Node& MemFileSystem::add(const std::string& path, EntryRecord record) {
    const std::string key = Normalize(path);
    Node* parent = find(Parent(key));
    EXPECT_TRUE(parent && parent->record.isDirectory()) << "no folder for " << path;
    record.name = LastName(key);
    if (parent && std::find(parent->children.begin(), parent->children.end(), record.name) == parent->children.end())
        parent->children.push_back(record.name);
    Node& node = nodes_[key];
    node.record = std::move(record);
    node.id = nextId_++;
    return node;
}

MemFileSystem::Node& MemFileSystem::addFolder(const std::string& path, uint32_t attributes) {
    EntryRecord r;
    r.attributes = attributes | kAttrDirectory;
    r.creationTime.value = nextTime_ += 10000000;
    r.lastWriteTime.value = nextTime_ += 10000000;
    r.lastAccessTime.value = nextTime_ += 10000000;
    return add(path, std::move(r));
}

MemFileSystem::Node& MemFileSystem::addFile(const std::string& path, FILETIME modified, FILETIME creation,
                                            FILETIME access, uint32_t attributes) {
    EntryRecord r;
    r.attributes = attributes ? attributes : kAttrArchive;
    r.creationTime = creation.value ? creation : FILETIME{nextTime_ += 10000000};
    r.lastWriteTime = modified.value ? modified : FILETIME{nextTime_ += 10000000};
    r.lastAccessTime = access.value ? access : FILETIME{nextTime_ += 10000000};
    return add(path, std::move(r));
}

MemFileSystem::Node& MemFileSystem::addLink(const std::string& path, const std::string& target, bool toFolder) {
    Node& n = toFolder ? addFolder(path, kAttrReparsePoint) : addFile(path, {}, {}, {}, kAttrReparsePoint);
    n.linkTarget = Normalize(target);
    return n;
}

void MemFileSystem::remove(const std::string& path) {
    const std::string key = Normalize(path);
    if (Node* parent = find(Parent(key))) {
        auto& c = parent->children;
        c.erase(std::remove(c.begin(), c.end(), LastName(key)), c.end());
    }
    const std::string prefix = key + "/";
    for (auto it = nodes_.begin(); it != nodes_.end();) {
        if (it->first == key || it->first.compare(0, prefix.size(), prefix) == 0) it = nodes_.erase(it);
        else ++it;
    }
}

MemFileSystem::Node* MemFileSystem::find(const std::string& path) {
    auto it = nodes_.find(Normalize(path));
    return it == nodes_.end() ? nullptr : &it->second;
}

EntryRecord& MemFileSystem::at(const std::string& path) {
    Node* n = find(path);
    if (!n) {
        ADD_FAILURE() << "no entry " << path;
        static EntryRecord none;
        return none;
    }
    return n->record;
}

MemFileSystem::Node* MemFileSystem::resolve(const std::string& path, bool followLast, std::string* key) {
    const std::string p = Normalize(path);
    std::string current;
    Node* node = &nodes_.at("");
    size_t start = 0;
    while (start < p.size()) {
        size_t end = p.find('/', start);
        if (end == std::string::npos) end = p.size();
        const std::string part = p.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        current = current.empty() ? part : current + "/" + part;
        auto it = nodes_.find(current);
        if (it == nodes_.end()) return nullptr;
        node = &it->second;
        const bool last = start > p.size();
        for (int hops = 0; !node->linkTarget.empty() && (!last || followLast); ++hops) {
            if (hops > 40) return nullptr;
            current = node->linkTarget;
            auto target = nodes_.find(current);
            if (target == nodes_.end()) return nullptr;
            node = &target->second;
        }
    }
    if (key) *key = current;
    return node;
}

Result<std::unique_ptr<DirEnumeration>> MemFileSystem::enumerate(const std::string& folder, const std::string& pattern,
                                                                 EnumNeeds needs) {
    std::string key;
    Node* node = resolve(folder, true, &key);
    if (!node || !node->record.isDirectory()) return std::unique_ptr<DirEnumeration>(std::make_unique<NoEntries>());
    if (listingSetsLastAccess.value) node->record.lastAccessTime = listingSetsLastAccess;
    return std::unique_ptr<DirEnumeration>(
        std::make_unique<MemEnumeration>(*this, key, folder, pattern, needs == EnumNeeds::Times));
}

Status MemFileSystem::setTimes(const std::string& path, OpenVariant variant, const FILETIME* creation,
                               const FILETIME* lastAccess, const FILETIME* lastWrite) {
    const std::string p = Normalize(path);
    const bool reparse = variant == OpenVariant::ReparseFile || variant == OpenVariant::ReparseFolder;
    Node* node = resolve(p, !reparse);
    if (!node) return Fail(kNotFound);
    EntryRecord& r = node->record;
    // Times need only the right to write attributes, which a read-only entry grants; a folder
    // needs the folder open.
    if (variant == OpenVariant::File && r.isDirectory()) return Fail(kAccessDenied);
    if (creation && creation->value) r.creationTime = *creation;
    if (lastAccess && lastAccess->value) r.lastAccessTime = *lastAccess;
    if (lastWrite && lastWrite->value) r.lastWriteTime = *lastWrite;
    return {};
}

Status MemFileSystem::setAttributes(const std::string& path, uint32_t attributes) {
    const std::string p = Normalize(path);
    Node* node = resolve(p, false);
    if (!node) return Fail(kNotFound);
    constexpr uint32_t kind = kAttrDirectory | kAttrReparsePoint;
    node->record.attributes = (node->record.attributes & kind) | (attributes & ~kind);
    return {};
}

Result<FolderId> MemFileSystem::folderId(const std::string& path) {
    Node* node = resolve(path, true);
    if (!node || !node->record.isDirectory()) return Fail(kNotFound);
    return FolderId{1, node->id};
}

// As the real backends: a listed folder that is a link by now is refused.
Result<FolderId> MemFileSystem::enterFolder(const std::string& path, FolderStep step) {
    if (step == FolderStep::Sub) {
        Node* own = resolve(path, false);
        if (own && !own->linkTarget.empty()) return Fail(kErrorFolderReplaced);
    }
    Result<FolderId> id = folderId(path);
    if (!id.ok() && step != FolderStep::Top) return Fail(kErrorFolderGone);
    return id;
}

Result<EntryRecord> MemFileSystem::lookUp(const std::string& path) {
    Node* node = resolve(Normalize(path), false);
    if (!node) return Fail(kNotFound);
    EntryRecord entry = node->record;
    entry.name = FileNamePart(path, "/");
    return entry;
}

Result<std::unique_ptr<ReadableFile>> MemFileSystem::openRead(const std::string& path) {
    Node* node = resolve(path, true);
    if (!node || node->record.isDirectory()) return Fail(kNotFound);
    return std::unique_ptr<ReadableFile>(std::make_unique<MemReadable>(node->content));
}

}  // namespace stampra::test
