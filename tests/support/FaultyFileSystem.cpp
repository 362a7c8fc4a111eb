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
    Result<bool> next(EntryRecord& entry) override {
        if (ended_) return Fail(code_);
        Result<bool> got = inner_->next(entry);
        if (!got.ok() || !got.value()) return got;
        if (entry.name == "." || entry.name == "..") return true;
        if (left_-- > 0) return true;
        ended_ = true;
        return Fail(code_);
    }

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

Result<std::unique_ptr<DirEnumeration>> FaultyFileSystem::enumerate(const std::string& folder,
                                                                    const std::string& pattern, EnumNeeds needs) {
    const std::string key = Key(folder);
    if (uint32_t code = called("enumerate", key, "enumerate " + folder + "|" + pattern)) return Fail(code);
    auto e = ForwardingFileSystem::enumerate(folder, pattern, needs);
    auto ends = endsAfter_.find(key);
    if (!e.ok() || ends == endsAfter_.end()) return e;
    return std::unique_ptr<DirEnumeration>(
        std::make_unique<EndingEnumeration>(std::move(e.value()), ends->second.first, ends->second.second));
}

Status FaultyFileSystem::setTimes(const std::string& path, OpenVariant variant, const FILETIME* creation,
                                  const FILETIME* lastAccess, const FILETIME* lastWrite) {
    const std::string key = Key(path);
    if (uint32_t code = called("setTimes", key,
                               "setTimes " + key + " " + VariantName(variant) + " c=" + Time(creation) +
                                   " a=" + Time(lastAccess) + " w=" + Time(lastWrite)))
        return Fail(code);
    return ForwardingFileSystem::setTimes(path, variant, creation, lastAccess, lastWrite);
}

Status FaultyFileSystem::setAttributes(const std::string& path, uint32_t attributes) {
    const std::string key = Key(path);
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(attributes));
    if (uint32_t code = called("setAttributes", key, "setAttributes " + key + " " + hex)) return Fail(code);
    return ForwardingFileSystem::setAttributes(path, attributes);
}

Result<EntryRecord> FaultyFileSystem::lookUp(const std::string& path) {
    const std::string key = Key(path);
    if (uint32_t code = called("lookUp", key, "lookUp " + key)) return Fail(code);
    return ForwardingFileSystem::lookUp(path);
}

Result<FolderId> FaultyFileSystem::folderId(const std::string& path) {
    const std::string key = Key(path);
    if (uint32_t code = called("folderId", key, "folderId " + key)) return Fail(code);
    return ForwardingFileSystem::folderId(path);
}

Result<FolderId> FaultyFileSystem::enterFolder(const std::string& path, FolderStep step) {
    const std::string key = Key(path);
    if (uint32_t code = called("enterFolder", key, "enterFolder " + key)) return Fail(code);
    return ForwardingFileSystem::enterFolder(path, step);
}

Result<std::unique_ptr<ReadableFile>> FaultyFileSystem::openRead(const std::string& path) {
    const std::string key = Key(path);
    if (uint32_t code = called("openRead", key, "openRead " + key)) return Fail(code);
    return ForwardingFileSystem::openRead(path);
}

}  // namespace stampra::test
