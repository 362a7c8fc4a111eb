// System facts of a POSIX system: private log folders and files that are never reached
// through a symbolic link, the program's identity, and what the environment report prints.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sys/syscall.h>
#endif

#include "base/Path.h"
#include "base/TimeConvert.h"
#include "platform/posix/Backends.h"
#include "platform/posix/ReadFile.h"

namespace stampra::posix {
namespace {

using Steady = std::chrono::steady_clock;

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string Slash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

std::string HomeFolder() {
    std::string home = Env("HOME");
    if (!home.empty()) return home;
    struct passwd pw {};
    struct passwd* res = nullptr;
    std::vector<char> buf(16384);
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &res) == 0 && res && res->pw_dir) return res->pw_dir;
    return {};
}

std::string Parent(const std::string& resolved) {
    std::string folder = FolderPart(resolved, "/");
    if (folder.size() > 1) folder.pop_back();
    return folder.empty() ? std::string("/") : folder;
}

// The one test of a log folder. The path is walked from the root one name at a time, creating
// what is missing (mode 0700). A link is followed only when this user or root owns it; every
// folder on the way must belong to this user or root and be writable by nobody else unless it
// is sticky (as /tmp is), so that nobody can swap what lies below it; the folder itself must
// be this user's and writable by nobody else. The result is reached through no link at all, so
// a link changed later cannot redirect the logs.
LogFolder SecureFolder(const std::string& path) {
    LogFolder result;
    if (path.empty()) return result;
    std::string start = path;
    if (start[0] != '/') {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd)) return result;
        start = Slash(cwd) + start;
    }
    const uid_t uid = geteuid();
    std::vector<std::string> todo;  // names still to walk, the next one last
    auto push = [&todo](const std::string& p) {
        std::vector<std::string> names;
        for (size_t i = 0; i <= p.size();) {
            size_t j = p.find('/', i);
            if (j == std::string::npos) j = p.size();
            if (j > i) names.push_back(p.substr(i, j - i));
            i = j + 1;
        }
        todo.insert(todo.end(), names.rbegin(), names.rend());
    };
    push(start);
    std::string current = "/";
    struct stat st {};
    if (lstat("/", &st) != 0 || (st.st_uid != 0 && st.st_uid != uid)) {
        result.fit = LogFolder::NotPrivate;
        return result;
    }
    int links = 0;
    while (!todo.empty()) {
        const std::string name = todo.back();
        todo.pop_back();
        if (name == ".") continue;
        if (name == "..") {
            current = Parent(current);
            continue;
        }
        const std::string next = current == "/" ? "/" + name : current + "/" + name;
        if (lstat(next.c_str(), &st) != 0) {
            if (errno != ENOENT || (mkdir(next.c_str(), 0700) != 0 && errno != EEXIST) || lstat(next.c_str(), &st) != 0)
                return result;
        }
        if (st.st_uid != uid && st.st_uid != 0) {
            result.fit = LogFolder::NotPrivate;
            return result;
        }
        if (S_ISLNK(st.st_mode)) {
            std::string target(PATH_MAX, '\0');
            const ssize_t n = readlink(next.c_str(), target.data(), target.size());
            if (n <= 0 || static_cast<size_t>(n) >= target.size() || ++links > 40) return result;
            target.resize(static_cast<size_t>(n));
            if (target[0] == '/') current = "/";
            push(target);
            continue;
        }
        if (!S_ISDIR(st.st_mode)) return result;
        const bool last = todo.empty();
        const bool othersWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
        if (last ? st.st_uid != uid || othersWrite : othersWrite && !(st.st_mode & S_ISVTX)) {
            result.fit = LogFolder::NotPrivate;
            return result;
        }
        current = next;
    }
    result.fit = LogFolder::Ok;
    result.path = current;
    return result;
}

// Opens a regular file without following a link or blocking on a special file;
// st receives what it is.
int OpenRegular(const std::string& path, int flags, bool& missing, struct stat& st) {
    missing = false;
    int fd = open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        missing = errno == ENOENT;
        return -1;
    }
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// A write cut short is continued, to finish the line or to learn why it cannot be finished.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

FILETIME ToFileTime(const struct timespec& ts) {
    FILETIME ft;
    ft.value = static_cast<uint64_t>(ts.tv_sec) * kTicksPerSecond + kUnixEpochTicks + static_cast<uint64_t>(ts.tv_nsec) / 100;
    return ft;
}

#define STAMPRA_MTIME(st) (st).st_mtim
#define STAMPRA_ATIME(st) (st).st_atim

// The lines of a small system file, without their line ends; none when it cannot be read. Not
// a file stream: that would bring the C++ locale machinery into every start.
std::vector<std::string> FileLines(const char* file) {
    std::vector<std::string> lines;
    const std::optional<std::string> text = ReadRegularFile(file);
    if (!text) return lines;
    for (size_t pos = 0; pos < text->size();) {
        size_t end = text->find('\n', pos);
        if (end == std::string::npos) end = text->size();
        lines.emplace_back(*text, pos, end - pos);
        pos = end + 1;
    }
    return lines;
}

std::string OsReleaseName() {
    for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
        for (const std::string& line : FileLines(file)) {
            if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
            std::string v = line.substr(12);
            if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
            return v;
        }
    }
    return {};
}

// The colon-separated fields of the line of a local account file (/etc/passwd, /etc/group)
// whose field `key` equals `value`. Read directly: the name-service modules would cost more than
// the rest of the start-up together.
std::vector<std::string> AccountLine(const char* file, size_t key, const std::string& value) {
    for (const std::string& line : FileLines(file)) {
        std::vector<std::string> fields;
        size_t pos = 0;
        for (size_t colon; (colon = line.find(':', pos)) != std::string::npos; pos = colon + 1)
            fields.push_back(line.substr(pos, colon - pos));
        fields.push_back(line.substr(pos));
        if (fields.size() > key && fields[key] == value) return fields;
    }
    return {};
}

std::string UserName(uid_t uid, std::string& error) {
    std::vector<std::string> local = AccountLine("/etc/passwd", 2, std::to_string(uid));
    if (!local.empty()) return local[0];
    struct passwd pw {};
    struct passwd* res = nullptr;
    std::vector<char> buf(16384);
    int rc = getpwuid_r(uid, &pw, buf.data(), buf.size(), &res);
    if (rc == 0 && res) return res->pw_name;
    error = std::strerror(rc ? rc : ENOENT);
    return {};
}

// Membership of sudo, wheel or admin: by group id or by name in the member list.
bool AdminGroupMember(const std::string& user) {
    std::vector<gid_t> groups(static_cast<size_t>(std::max(getgroups(0, nullptr), 0)) + 1);
    int n = getgroups(static_cast<int>(groups.size()), groups.data());
    groups.resize(n > 0 ? static_cast<size_t>(n) : 0);
    groups.push_back(getgid());
    for (const char* name : {"sudo", "wheel", "admin"}) {
        std::vector<std::string> g = AccountLine("/etc/group", 0, name);
        if (g.size() < 3) continue;
        gid_t gid = static_cast<gid_t>(std::strtoul(g[2].c_str(), nullptr, 10));
        for (gid_t id : groups)
            if (id == gid) return true;
        if (g.size() > 3 && !user.empty()) {
            std::string members = "," + g[3] + ",";
            if (members.find("," + user + ",") != std::string::npos) return true;
        }
    }
    return false;
}

class PosixFacts final : public SystemFacts {
public:
    uint32_t processId() override { return static_cast<uint32_t>(getpid()); }
    uint32_t threadId() override {
        thread_local uint32_t id = [] {
#if defined(__linux__)
            return static_cast<uint32_t>(syscall(SYS_gettid));
#else
            return static_cast<uint32_t>(getpid());
#endif
        }();
        return id;
    }
    uint32_t threadErrorCode() override { return static_cast<uint32_t>(errno); }

    Status makeFolders(const std::string& path) override {
        if (secure(path).fit != LogFolder::Ok) return Fail(static_cast<uint32_t>(errno));
        return {};
    }
    LogFolder privateLogFolder(const std::string& path) override { return secure(path); }

    // A log stays open for the run: a line costs one write instead of an open, a write and a
    // close. Its path is looked at without following a link before a line, unless a look less
    // than kLogLookHolds old stands for it (a start writes dozens of lines within a millisecond,
    // and each look is a system call). A file that was moved, removed or replaced there is
    // opened afresh, with the same refusal of links and special files as the first open.
    AppendStatus appendToFile(const std::string& path, std::string_view bytes) override {
        std::lock_guard lock(openLock_);
        struct stat now {};
        bool present;
        if (look_.valid && look_.path == path && look_.thread == std::this_thread::get_id()) {
            now = look_.st;
            present = look_.present;
        } else {
            present = lookAt(path, now);
        }
        look_.valid = false;
        auto it = open_.find(path);
        if (it != open_.end() &&
            !(present && S_ISREG(now.st_mode) && now.st_dev == it->second.dev && now.st_ino == it->second.ino)) {
            close(it->second.fd);
            open_.erase(it);
            it = open_.end();
        }
        if (it == open_.end()) {
            bool missing = false;
            struct stat st {};
            int fd = OpenRegular(path, O_RDWR | O_APPEND, missing, st);
            if (fd < 0 && missing) {
                fd = OpenRegular(path, O_RDWR | O_APPEND | O_CREAT | O_EXCL, missing, st);
                // Someone else created it in between: worth another attempt.
                if (fd < 0 && errno == EEXIST) return {AppendResult::OpenExistingFailed, EEXIST};
            }
            if (fd < 0) return {AppendResult::Failed, static_cast<uint32_t>(errno)};
            if (open_.size() >= 8) closeLogs();
            it = open_.emplace(path, OpenLog{fd, st.st_dev, st.st_ino, st.st_size, Ending::Unknown, Steady::now()}).first;
            now = st;
        }
        OpenLog& log = it->second;
        std::string joined;
        char last = '\n';
        // Our own last line tells how the file ends, unless someone wrote after it.
        const bool known = now.st_size == log.end && log.ending != Ending::Unknown;
        if (!bytes.empty() && now.st_size > 0 &&
            (known ? log.ending == Ending::Cut : pread(log.fd, &last, 1, now.st_size - 1) == 1 && last != '\n')) {
            joined.reserve(bytes.size() + 2);
            joined.append("\r\n").append(bytes);
            bytes = joined;
        }
        const bool ok = WriteAll(log.fd, bytes);
        const int err = errno;
        if (!bytes.empty()) {
            log.end = ok ? now.st_size + static_cast<off_t>(bytes.size()) : -1;
            log.ending = !ok ? Ending::Unknown : bytes.back() == '\n' ? Ending::Line : Ending::Cut;
        }
        if (!ok) return {AppendResult::WriteFailed, static_cast<uint32_t>(err)};
        return {};
    }

    Status writeFile(const std::string& path, std::string_view bytes) override {
        forgetLook(path);
        bool missing = false;
        struct stat st {};
        int fd = OpenRegular(path, O_WRONLY | O_CREAT, missing, st);
        if (fd < 0) return Fail(static_cast<uint32_t>(errno));
        const bool ok = ftruncate(fd, 0) == 0 && WriteAll(fd, bytes);
        const int err = errno;
        close(fd);
        if (!ok) return Fail(static_cast<uint32_t>(err));
        return {};
    }

    Result<int64_t> fileSize(const std::string& path) override {
        struct stat st {};
        bool present;
        int err;
        {
            // A log's size is looked at just before its next line: that append takes this look
            // instead of its own.
            std::lock_guard lock(openLock_);
            present = lookAt(path, st);
            err = errno;
            look_ = {path, std::this_thread::get_id(), st, present, true};
        }
        errno = err;
        if (!present) {
            if (errno == ENOENT) return int64_t{0};
            return Fail(static_cast<uint32_t>(errno));
        }
        if (!S_ISREG(st.st_mode)) return Fail(EINVAL);
        return static_cast<int64_t>(st.st_size);
    }
    bool fileExists(const std::string& path) override {
        struct stat st {};
        return lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
    }
    bool folderExists(const std::string& path) override {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    Status moveFile(const std::string& from, const std::string& to) override {
        forgetLook(from);
        forgetLook(to);
        struct stat st {};
        if (lstat(to.c_str(), &st) == 0) return Fail(EEXIST);
        if (rename(from.c_str(), to.c_str()) != 0) return Fail(static_cast<uint32_t>(errno));
        return {};
    }
    Status deleteFile(const std::string& path) override {
        forgetLook(path);
        if (unlink(path.c_str()) != 0) return Fail(static_cast<uint32_t>(errno));
        return {};
    }
    Result<std::vector<std::string>> fileNames(const std::string& folder) override {
        std::vector<std::string> names;
        DIR* dir = opendir(folder.c_str());
        if (!dir) return Fail(static_cast<uint32_t>(errno));
        while (const dirent* e = readdir(dir)) {
            struct stat st {};
            if (fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode)) names.push_back(e->d_name);
        }
        closedir(dir);
        return names;
    }
    std::string absolutePath(const std::string& path) override {
        if (!path.empty() && path[0] == '/') return path;
        char buf[PATH_MAX];
        if (!getcwd(buf, sizeof buf)) return path;
        return Slash(buf) + path;
    }

    FileDetailFacts fileDetails(const std::string& path) override {
        FileDetailFacts d;
        std::string folder = FolderPart(path, "/");
        if (folder.size() > 1) folder.pop_back();
        if (folder.empty()) folder = ".";
        d.folderExists = folderExists(folder);
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0) {
            d.timesError = static_cast<uint32_t>(errno);
        } else {
            d.fileExists = !S_ISDIR(st.st_mode);
            uint32_t a = 0;
            if (S_ISDIR(st.st_mode)) a |= 0x10;
            if (S_ISLNK(st.st_mode)) a |= 0x400;
            if (!(st.st_mode & S_IWUSR)) a |= 0x1;
            const std::string name = FileNamePart(path, "/");
            if (!name.empty() && name[0] == '.') a |= 0x2;
            d.attributes = a ? a : 0x80;
            d.timesOk = true;
            d.creation = ToFileTime(STAMPRA_MTIME(st));
            d.lastAccess = ToFileTime(STAMPRA_ATIME(st));
            d.lastWrite = ToFileTime(STAMPRA_MTIME(st));
        }
        d.volumeOk = d.folderExists;
        if (d.volumeOk) d.caseSensitive = d.casePreserving = d.local = d.symLinks = true;
        else d.volumeError = std::strerror(ENOENT);
        return d;
    }

    // $TMPDIR, else $XDG_RUNTIME_DIR, else ~/.cache. A folder that others may write to (such
    // as /tmp) is never used itself: a private sub-folder of it is, where nobody else can
    // swap that sub-folder. Otherwise there is none, and no log goes there. Found once, under a
    // plain lock (std::call_once ends with a system call to wake waiters, wanted or not).
    std::string tempFolder() override {
        std::lock_guard lock(tempLock_);
        if (tempFound_) return temp_;
        std::string base = Env("TMPDIR");
        if (base.empty()) base = Env("XDG_RUNTIME_DIR");
        if (base.empty()) {
            std::string home = HomeFolder();
            base = home.empty() ? home : Slash(home) + ".cache";
        }
        if (!base.empty()) {
            while (base.size() > 1 && base.back() == '/') base.pop_back();
            LogFolder folder = secure(base);
            if (folder.fit == LogFolder::NotPrivate) folder = secure(base + "/stampra-" + std::to_string(geteuid()));
            if (folder.fit == LogFolder::Ok) temp_ = Slash(folder.path);
        }
        tempFound_ = true;
        return temp_;
    }

    std::string dataRoot() override {
        for (const char* var : {"LOCALAPPDATA", "APPDATA"})
            if (std::string v = Env(var); !v.empty()) return Slash(v);
        std::string state = Env("XDG_STATE_HOME");
        if (!state.empty() && state[0] == '/') return Slash(state);
        std::string home = HomeFolder();
        return home.empty() ? std::string() : Slash(home) + ".local/state/";
    }

    std::string documentsFolder() override {
        std::string home = HomeFolder();
        return home.empty() ? std::string() : Slash(home) + "Documents/";
    }

    std::string moduleLongName() override {
        int error = 0;
        const std::string& module = ProcessExecutable(&error);
        if (module.empty()) throw std::runtime_error("ShortToLongName: " + std::string(std::strerror(error)));
        return module;
    }

    std::string callStackText() override { return {}; }
    std::optional<ThreadInfo> threadInfo(uint32_t) override { return std::nullopt; }

    WindowsVersionFacts versionFacts() override {
        WindowsVersionFacts f;
        struct utsname u {};
        std::string pretty = OsReleaseName();
        if (uname(&u) == 0) {
            f.csdVersion = std::string(u.sysname) + " " + u.release;
            char* end = nullptr;
            f.major = static_cast<uint32_t>(std::strtoul(u.release, &end, 10));
            if (end && *end == '.') f.minor = static_cast<uint32_t>(std::strtoul(end + 1, nullptr, 10));
        }
        if (!pretty.empty()) f.csdVersion += (f.csdVersion.empty() ? "" : " - ") + pretty;
        f.productName = pretty;
        f.versionQueryError = ENOSYS;
        return f;
    }

    UserFacts userFacts(const WindowsVersionFacts&) override {
        UserFacts u;
        std::string error;
        std::string name = UserName(getuid(), error);
        if (!name.empty()) u.interactiveUserName = {true, name, {}};
        else u.interactiveUserName = {false, {}, error};
        bool admin = getuid() == 0 || AdminGroupMember(name);
        for (auto& g : u.groups) g = {true, false, {}};
        u.groups[0].value = admin;
        u.uacEnabled = {true, false, {}};
        u.elevated = {true, geteuid() == 0, {}};
        return u;
    }

    ~PosixFacts() override { closeLogs(); }

private:
    enum class Ending { Unknown, Line, Cut };
    struct OpenLog {
        int fd;
        dev_t dev;
        ino_t ino;
        off_t end;      // the size at the open or after our last write, -1 when unknown
        Ending ending;  // whether our last write ended a line
        Steady::time_point lookedAt;  // the last look at the path that found this file
    };
    // The path's status, or, while a look at it still stands, what this process knows of the
    // file it holds open there: the same file, the size it left. Under openLock_.
    bool lookAt(const std::string& path, struct stat& st) {
        const Steady::time_point now = Steady::now();
        auto it = open_.find(path);
        if (it != open_.end() && it->second.end >= 0 && now - it->second.lookedAt < kLogLookHolds) {
            st = {};
            st.st_mode = S_IFREG;
            st.st_dev = it->second.dev;
            st.st_ino = it->second.ino;
            st.st_size = it->second.end;
            return true;
        }
        const bool present = lstat(path.c_str(), &st) == 0;
        if (present && it != open_.end() && st.st_dev == it->second.dev && st.st_ino == it->second.ino)
            it->second.lookedAt = now;
        return present;
    }
    void closeLogs() {
        for (auto& entry : open_) close(entry.second.fd);
        open_.clear();
    }
    // This process changes what is at path: its next line looks again.
    void forgetLook(const std::string& path) {
        std::lock_guard lock(openLock_);
        look_.valid = false;
        if (auto it = open_.find(path); it != open_.end()) it->second.lookedAt = {};
    }
    // A log folder is walked once a run: the loggers ask for the same few folders again and
    // again while they start.
    LogFolder secure(const std::string& path) {
        const bool absolute = !path.empty() && path[0] == '/';
        std::string key = path;
        while (key.size() > 1 && key.back() == '/') key.pop_back();
        if (absolute) {
            std::lock_guard lock(foldersLock_);
            if (auto it = privateFolders_.find(key); it != privateFolders_.end()) return {LogFolder::Ok, it->second};
        }
        LogFolder folder = SecureFolder(path);
        if (absolute && folder.fit == LogFolder::Ok) {
            std::lock_guard lock(foldersLock_);
            privateFolders_.emplace(std::move(key), folder.path);
        }
        return folder;
    }
    struct Look {
        std::string path;
        std::thread::id thread;
        struct stat st {};
        bool present = false;
        bool valid = false;
    };

    std::mutex tempLock_;
    bool tempFound_ = false;
    std::string temp_;
    std::mutex openLock_;
    std::map<std::string, OpenLog> open_;
    Look look_;
    std::mutex foldersLock_;
    std::map<std::string, std::string> privateFolders_;
};

}  // namespace

std::unique_ptr<SystemFacts> makeSystemFacts() { return std::make_unique<PosixFacts>(); }

}  // namespace stampra::posix
