// System facts in memory: log files and folders in maps (thread-safe, so that threads can log
// at once), fault injection, and scripted version and user facts.
#pragma once
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "platform/SystemFacts.h"

namespace stampra::test {

// Files and folders live in files_ and folders_ and are touched only while holding m_. The public
// scripting sets and maps are read under m_ too, but tests write them directly, with no lock.
class MemSystemFacts final : public SystemFacts {
public:
    std::string temp = "/tmp/u/";
    std::string data = "/home/u/.local/state/";
    std::string documents = "/home/u/Documents/";
    std::string module = "/opt/stampra/stampra";
    std::string stack;  // the call-stack text
    // Besides threadErrorCode, most failing calls here hand back this same value as their code.
    uint32_t lastErrorCode = 0;  // the thread's last error, and the code of failed calls
    WindowsVersionFacts version;
    UserFacts user;
    std::set<std::string> failFolders;   // makeFolders fails for these and below
    std::set<std::string> lockedFiles;   // held by another writer: a retry may help
    std::set<std::string> brokenFiles;   // cannot be opened at all (a planted link)
    std::set<std::string> sharedFolders;  // another user owns or can write these and below
    // Each append subtracts its text length. When the text is longer than what is left, only the
    // remaining bytes land and the call fails. Example: with 5 left, appending "abcdefgh" writes
    // "abcde", sets 0 and returns WriteFailed with code 28.
    std::map<std::string, size_t> spaceLeft;  // bytes that these files still take (a disk filling)
    // Counted before the lock and before any check, so rejected appends count too. Because it is
    // atomic, threads need no m_ for it.
    std::atomic<int> appendCalls{0};

    // Folders are stored without a trailing '/'. The data root is not seeded, so appends under it
    // fail until makeFolders or privateLogFolder has made it.
    MemSystemFacts() {
        folders_.insert("/tmp/u");
        folders_.insert("/home/u/Documents");
    }

    // A missing file reads as "", the same as an empty one; use fileExists to tell them apart.
    std::string file(const std::string& path) {
        std::lock_guard l(m_);
        auto it = files_.find(path);
        return it == files_.end() ? std::string() : it->second;
    }
    void setFile(const std::string& path, std::string content) {
        std::lock_guard l(m_);
        files_[path] = std::move(content);
    }
    // Returns a copy taken under the lock, so the caller can iterate while other threads keep
    // writing.
    std::map<std::string, std::string> files() {
        std::lock_guard l(m_);
        return files_;
    }
    bool hasFolder(const std::string& path) {
        std::lock_guard l(m_);
        return folders_.count(path) > 0;
    }

    uint32_t processId() override { return 4242; }
    // Each thread takes the next number on its first call and keeps it. The counter is shared
    // process-wide, so ids do not restart between instances.
    uint32_t threadId() override {
        static std::atomic<uint32_t> next{1};
        thread_local uint32_t id = next++;
        return id;
    }
    uint32_t threadErrorCode() override { return lastErrorCode; }

    Status makeFolders(const std::string& path) override {
        std::lock_guard l(m_);
        std::string p = path;
        while (p.size() > 1 && p.back() == '/') p.pop_back();
        // This is a text prefix test, so "/a/b" in failFolders also fails "/a/bc".
        for (const auto& f : failFolders)
            if (p.rfind(f, 0) == 0) return Fail(lastErrorCode);
        // Inserts each prefix that ends before a '/', plus the whole path. For "/a/b" that is "/a"
        // and "/a/b"; for "/" it is just "/".
        for (size_t i = 1; i <= p.size(); ++i)
            if (i == p.size() || p[i] == '/') folders_.insert(p.substr(0, i));
        return {};
    }
    AppendStatus appendToFile(const std::string& path, std::string_view bytes) override {
        ++appendCalls;
        std::lock_guard l(m_);
        // The locked check comes first, so a locked file reports OpenExistingFailed even when its
        // folder is missing.
        if (lockedFiles.count(path)) return {AppendResult::OpenExistingFailed, lastErrorCode};
        if (brokenFiles.count(path) || !folders_.count(parent(path))) return {AppendResult::Failed, lastErrorCode};
        std::string& file = files_[path];
        std::string text(bytes);
        // When existing content lacks a final '\n', "\r\n" is put in front. Example: "a" plus
        // "b\n" gives "a\r\nb\n". The separator also counts against spaceLeft.
        if (!text.empty() && !file.empty() && file.back() != '\n') text = "\r\n" + text;
        if (auto space = spaceLeft.find(path); space != spaceLeft.end()) {
            if (text.size() > space->second) {
                file += text.substr(0, space->second);
                space->second = 0;
                return {AppendResult::WriteFailed, 28};
            }
            space->second -= text.size();
        }
        file += text;
        return {};
    }
    // Takes no lock itself, because makeFolders locks m_ and a std::mutex is not recursive.
    LogFolder privateLogFolder(const std::string& path) override {
        std::string p = path;
        while (p.size() > 1 && p.back() == '/') p.pop_back();
        for (const auto& f : sharedFolders)
            if (p.rfind(f, 0) == 0) return {LogFolder::NotPrivate, {}};
        if (!makeFolders(p)) return {LogFolder::CannotCreate, {}};
        // Hands back the trimmed path, e.g. "/x/logs/" becomes "/x/logs".
        return {LogFolder::Ok, p};
    }
    Result<std::vector<std::string>> fileNames(const std::string& folder) override {
        std::lock_guard l(m_);
        std::string f = folder;
        while (f.size() > 1 && f.back() == '/') f.pop_back();
        std::vector<std::string> names;
        for (const auto& [path, content] : files_)
            if (parent(path) == f) names.push_back(path.substr(f.size() == 1 ? 1 : f.size() + 1));
        return names;
    }
    Status writeFile(const std::string& path, std::string_view bytes) override {
        std::lock_guard l(m_);
        // Replaces any existing content; lockedFiles is not consulted here.
        if (brokenFiles.count(path) || !folders_.count(parent(path))) return Fail(lastErrorCode);
        files_[path] = std::string(bytes);
        return {};
    }
    Result<int64_t> fileSize(const std::string& path) override {
        std::lock_guard l(m_);
        if (brokenFiles.count(path)) return Fail(lastErrorCode);
        auto it = files_.find(path);
        // A missing file has size 0 rather than an error; only brokenFiles fail.
        return it == files_.end() ? int64_t{0} : static_cast<int64_t>(it->second.size());
    }
    bool fileExists(const std::string& path) override {
        std::lock_guard l(m_);
        return files_.count(path) > 0;
    }
    bool folderExists(const std::string& path) override { return hasFolder(path); }
    Status moveFile(const std::string& from, const std::string& to) override {
        std::lock_guard l(m_);
        auto it = files_.find(from);
        // Never overwrites: an existing target fails, and the target's folder is not checked.
        if (it == files_.end() || files_.count(to)) return Fail(lastErrorCode);
        files_[to] = std::move(it->second);
        files_.erase(it);
        return {};
    }
    Status deleteFile(const std::string& path) override {
        std::lock_guard l(m_);
        // A missing file fails with code 2, not lastErrorCode.
        if (files_.erase(path) == 0) return Fail(2);
        return {};
    }
    std::string absolutePath(const std::string& path) override {
        // Relative paths are put under "/work/" as they are, with no normalizing.
        return !path.empty() && path[0] == '/' ? path : "/work/" + path;
    }
    // Fixed facts: all three times share one value and count as valid only for an existing file.
    // fileExists and hasFolder lock separately, so the result is not one snapshot.
    FileDetailFacts fileDetails(const std::string& path) override {
        FileDetailFacts d;
        d.fileExists = fileExists(path);
        d.folderExists = hasFolder(parent(path));
        d.attributes = d.fileExists ? 0x20 : -1;
        d.volumeOk = true;
        d.caseSensitive = d.casePreserving = d.local = true;
        d.timesOk = d.fileExists;
        d.timesError = 2;
        d.creation.value = d.lastAccess.value = d.lastWrite.value = 133780000000000000ULL;
        return d;
    }
    std::string tempFolder() override { return temp; }
    std::string dataRoot() override { return data; }
    std::string documentsFolder() override { return documents; }
    std::string moduleLongName() override { return module; }
    std::string callStackText() override { return stack; }
    std::optional<ThreadInfo> threadInfo(uint32_t) override { return std::nullopt; }
    WindowsVersionFacts versionFacts() override { return version; }
    UserFacts userFacts(const WindowsVersionFacts&) override { return user; }

private:
    // "/a/b" gives "/a", "/x" gives "/" and a name without '/' gives "/". A trailing '/' is cut:
    // "/a/" gives "/a".
    static std::string parent(const std::string& path) {
        size_t p = path.find_last_of('/');
        return p == std::string::npos || p == 0 ? std::string("/") : path.substr(0, p);
    }
    std::mutex m_;
    std::map<std::string, std::string> files_;
    std::set<std::string> folders_;
};

}  // namespace stampra::test
