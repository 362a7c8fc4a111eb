#include "support/FaultyFileSystem.h"

#include <cstdio>

namespace stampra::test {

namespace {

std::string Time(const FILETIME* t) { return t ? std::to_string(t->value) : "-"; }

const char* VariantName(OpenVariant v) {
    switch (v) {
        case OpenVariant::File: return "File";
        case OpenVariant::Folder: return "Folder";
        case OpenVariant::ReparseFile: return "ReparseFile";
        case OpenVariant::ReparseFolder: return "ReparseFolder";
    }
    return "?";
}

// Ends the pass with an error after a number of entries, as a device gone mid-listing does.
class EndingEnumeration final : public ForwardingEnumeration {
public:
    EndingEnumeration(std::unique_ptr<DirEnumeration> inner, int entries, uint32_t code)
        : ForwardingEnumeration(std::move(inner)), left_(entries), code_(code) {}
    bool next(EntryRecord& entry) override {
        if (ended_) return false;
        if (!inner_->next(entry)) return false;
        if (entry.name == "." || entry.name == "..") return true;
        if (left_-- > 0) return true;
        ended_ = true;
        return false;
    }
    uint32_t error() const override { return ended_ ? code_ : inner_->error(); }

private:
    int left_;
    uint32_t code_;
    bool ended_ = false;
};

}  // namespace

std::string FaultyFileSystem::Key(const std::string& path) {
    std::string p = path;
    while (p.size() >= 2 && p[0] == '.' && (p[1] == '/' || p[1] == '\\')) p.erase(0, 2);
    if (p == ".") p.clear();
    while (p.size() > 1 && (p.back() == '/' || p.back() == '\\')) p.pop_back();
    return p;
}

uint32_t FaultyFileSystem::called(const std::string& call, const std::string& key, const std::string& line) {
    log.push_back(line);
    if (auto f = faults_.find({call, key}); f != faults_.end()) return f->second;
    return rule ? rule(call, key) : 0;
}

std::unique_ptr<DirEnumeration> FaultyFileSystem::enumerate(const std::string& folder, const std::string& pattern,
                                                            EnumNeeds needs) {
    const std::string key = Key(folder);
    if (called("enumerate", key, "enumerate " + folder + "|" + pattern)) return nullptr;
    auto e = ForwardingFileSystem::enumerate(folder, pattern, needs);
    auto ends = endsAfter_.find(key);
    if (!e || ends == endsAfter_.end()) return e;
    return std::make_unique<EndingEnumeration>(std::move(e), ends->second.first, ends->second.second);
}

bool FaultyFileSystem::setTimes(const std::string& path, OpenVariant variant, const FILETIME* creation,
                                const FILETIME* lastAccess, const FILETIME* lastWrite, uint32_t& error) {
    const std::string key = Key(path);
    if (uint32_t code = called("setTimes", key,
                               "setTimes " + key + " " + VariantName(variant) + " c=" + Time(creation) +
                                   " a=" + Time(lastAccess) + " w=" + Time(lastWrite)))
        return error = code, false;
    return ForwardingFileSystem::setTimes(path, variant, creation, lastAccess, lastWrite, error);
}

bool FaultyFileSystem::setAttributes(const std::string& path, uint32_t attributes, uint32_t& error) {
    const std::string key = Key(path);
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(attributes));
    if (uint32_t code = called("setAttributes", key, "setAttributes " + key + " " + hex)) return error = code, false;
    return ForwardingFileSystem::setAttributes(path, attributes, error);
}

bool FaultyFileSystem::lookUp(const std::string& path, EntryRecord& entry, uint32_t& error) {
    const std::string key = Key(path);
    if (uint32_t code = called("lookUp", key, "lookUp " + key)) return error = code, false;
    return ForwardingFileSystem::lookUp(path, entry, error);
}

bool FaultyFileSystem::folderId(const std::string& path, FolderId& id) {
    const std::string key = Key(path);
    if (called("folderId", key, "folderId " + key)) return false;
    return ForwardingFileSystem::folderId(path, id);
}

bool FaultyFileSystem::enterFolder(const std::string& path, FolderStep step, FolderId& id, uint32_t& error) {
    const std::string key = Key(path);
    if (uint32_t code = called("enterFolder", key, "enterFolder " + key)) return error = code, false;
    return ForwardingFileSystem::enterFolder(path, step, id, error);
}

std::unique_ptr<ReadableFile> FaultyFileSystem::openRead(const std::string& path, uint32_t& error) {
    const std::string key = Key(path);
    if (uint32_t code = called("openRead", key, "openRead " + key)) return error = code, nullptr;
    return ForwardingFileSystem::openRead(path, error);
}

}  // namespace stampra::test
