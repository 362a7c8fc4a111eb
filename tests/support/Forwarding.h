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
    bool next(EntryRecord& entry) override { return inner_->next(entry); }
    uint32_t error() const override { return inner_->error(); }

protected:
    std::unique_ptr<DirEnumeration> inner_;
};

class ForwardingReadableFile : public ReadableFile {
public:
    explicit ForwardingReadableFile(std::unique_ptr<ReadableFile> inner) : inner_(std::move(inner)) {}
    uint64_t size() const override { return inner_->size(); }
    bool readAt(uint64_t offset, void* buffer, size_t n, size_t& got, uint32_t& error) override {
        return inner_->readAt(offset, buffer, n, got, error);
    }

protected:
    std::unique_ptr<ReadableFile> inner_;
};

class ForwardingFileSystem : public FileSystem {
public:
    explicit ForwardingFileSystem(FileSystem& inner) : inner_(&inner) {}
    FileSystem& inner() const { return *inner_; }

    std::unique_ptr<DirEnumeration> enumerate(const std::string& folder, const std::string& pattern,
                                              EnumNeeds needs) override {
        return inner_->enumerate(folder, pattern, needs);
    }
    bool setTimes(const std::string& path, OpenVariant variant, const FILETIME* creation, const FILETIME* lastAccess,
                  const FILETIME* lastWrite, uint32_t& error) override {
        return inner_->setTimes(path, variant, creation, lastAccess, lastWrite, error);
    }
    bool canSetCreationTime() override { return inner_->canSetCreationTime(); }
    bool setAttributes(const std::string& path, uint32_t attributes, uint32_t& error) override {
        return inner_->setAttributes(path, attributes, error);
    }
    bool lookUp(const std::string& path, EntryRecord& entry, uint32_t& error) override {
        return inner_->lookUp(path, entry, error);
    }
    bool folderId(const std::string& path, FolderId& id) override { return inner_->folderId(path, id); }
    // Passed on as well, so that a real backend keeps walking through the folder it opened.
    bool enterFolder(const std::string& path, FolderStep step, FolderId& id, uint32_t& error) override {
        return inner_->enterFolder(path, step, id, error);
    }
    std::unique_ptr<ReadableFile> openRead(const std::string& path, uint32_t& error) override {
        return inner_->openRead(path, error);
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
    bool utcToLocal(const SYSTEMTIME& utc, SYSTEMTIME& local, uint32_t& error) override {
        return inner_->utcToLocal(utc, local, error);
    }
    bool localToUtc(const SYSTEMTIME& local, SYSTEMTIME& utc, uint32_t& error) override {
        return inner_->localToUtc(local, utc, error);
    }
    bool fileTimeToLocalFileTime(FILETIME utc, FILETIME& local, uint32_t& error) override {
        return inner_->fileTimeToLocalFileTime(utc, local, error);
    }
    std::string shortDateFormat() override { return inner_->shortDateFormat(); }
    std::string dateSeparator() override { return inner_->dateSeparator(); }
    std::string timeSeparator() override { return inner_->timeSeparator(); }

private:
    Clock* inner_;
};

}  // namespace stampra::test
