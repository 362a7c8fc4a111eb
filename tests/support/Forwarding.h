// Test doubles that pass every call on to an inner part, so that a double overrides only the
// calls it changes: class Slow : public ForwardingClock { SYSTEMTIME localNow() override ... }.
#pragma once
#include <memory>
#include <string>

#include "platform/Clock.h"
#include "platform/FileSystem.h"

namespace stampra::test {

class ForwardingEnumeration : public DirEnumeration {
public:
    explicit ForwardingEnumeration(std::unique_ptr<DirEnumeration> inner) : inner_(std::move(inner)) {}
    Result<bool> next(EntryRecord& entry) override { return inner_->next(entry); }

protected:
    std::unique_ptr<DirEnumeration> inner_;
};

class ForwardingReadableFile : public ReadableFile {
public:
    explicit ForwardingReadableFile(std::unique_ptr<ReadableFile> inner) : inner_(std::move(inner)) {}
    uint64_t size() const override { return inner_->size(); }
    Result<size_t> readAt(uint64_t offset, void* buffer, size_t n) override { return inner_->readAt(offset, buffer, n); }

protected:
    std::unique_ptr<ReadableFile> inner_;
};

class ForwardingFileSystem : public FileSystem {
public:
    explicit ForwardingFileSystem(FileSystem& inner) : inner_(&inner) {}
    FileSystem& inner() const { return *inner_; }

    Result<std::unique_ptr<DirEnumeration>> enumerate(const std::string& folder, const std::string& pattern,
                                                      EnumNeeds needs) override {
        return inner_->enumerate(folder, pattern, needs);
    }
    Status setTimes(const std::string& path, OpenVariant variant, const FILETIME* creation, const FILETIME* lastAccess,
                    const FILETIME* lastWrite) override {
        return inner_->setTimes(path, variant, creation, lastAccess, lastWrite);
    }
    bool canSetCreationTime() override { return inner_->canSetCreationTime(); }
    Status setAttributes(const std::string& path, uint32_t attributes) override {
        return inner_->setAttributes(path, attributes);
    }
    Result<EntryRecord> lookUp(const std::string& path) override { return inner_->lookUp(path); }
    Result<FolderId> folderId(const std::string& path) override { return inner_->folderId(path); }
    // Passed on as well, so that a real backend keeps walking through the folder it opened.
    Result<FolderId> enterFolder(const std::string& path, FolderStep step) override {
        return inner_->enterFolder(path, step);
    }
    Result<std::unique_ptr<ReadableFile>> openRead(const std::string& path) override { return inner_->openRead(path); }
    std::string whoMayChangeTimes(const std::string& path, uint32_t error) override {
        return inner_->whoMayChangeTimes(path, error);
    }

private:
    FileSystem* inner_;
};

class ForwardingClock : public Clock {
public:
    explicit ForwardingClock(Clock& inner) : inner_(&inner) {}
    Clock& inner() const { return *inner_; }

    SYSTEMTIME localNow() override { return inner_->localNow(); }
    FILETIME utcNow() override { return inner_->utcNow(); }
    Result<SYSTEMTIME> utcToLocal(const SYSTEMTIME& utc) override { return inner_->utcToLocal(utc); }
    Result<SYSTEMTIME> localToUtc(const SYSTEMTIME& local) override { return inner_->localToUtc(local); }
    Result<FILETIME> fileTimeToLocalFileTime(FILETIME utc) override { return inner_->fileTimeToLocalFileTime(utc); }
    std::string shortDateFormat() override { return inner_->shortDateFormat(); }
    std::string dateSeparator() override { return inner_->dateSeparator(); }
    std::string timeSeparator() override { return inner_->timeSeparator(); }

private:
    Clock* inner_;
};

}  // namespace stampra::test
