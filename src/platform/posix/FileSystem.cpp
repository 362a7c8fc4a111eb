// Files and folders through POSIX calls: a folder is read once per pass, names are matched
// with the DOS wildcard rules, and an entry is asked about only when the pass needs it.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Path.h"
#include "base/TimeConvert.h"
#include "base/Wildcard.h"
#include "platform/posix/Backends.h"
#include "platform/posix/ReadFile.h"

namespace stampra::posix {
namespace {

constexpr int64_t kTicksPerSecond = static_cast<int64_t>(stampra::kTicksPerSecond);
constexpr int64_t kUnixEpochTicks = static_cast<int64_t>(stampra::kUnixEpochTicks);

// A time the file system holds beyond what a FILETIME can (before 1601, after 30828) comes out
// as kTimeOutOfRange, never as a wrapped or clamped date.
FILETIME FromTimespec(int64_t seconds, int64_t nanoseconds) {
    int64_t ticks = 0;
    if (__builtin_mul_overflow(seconds, kTicksPerSecond, &ticks) ||
        __builtin_add_overflow(ticks, nanoseconds / 100 + kUnixEpochTicks, &ticks) || ticks < 0)
        return kTimeOutOfRange;
    return FILETIME{static_cast<uint64_t>(ticks)};
}

// Only for times within range (setTimes refuses the others).
struct timespec ToTimespec(FILETIME t) {
    const int64_t ticks = static_cast<int64_t>(t.value) - kUnixEpochTicks;
    int64_t seconds = ticks / kTicksPerSecond;
    int64_t rest = ticks % kTicksPerSecond;
    if (rest < 0) rest += kTicksPerSecond, --seconds;
    struct timespec ts;
    ts.tv_sec = static_cast<time_t>(seconds);
    ts.tv_nsec = static_cast<long>(rest * 100);
    return ts;
}

const char* PathOrDot(const std::string& path) { return path.empty() ? "." : path.c_str(); }

// What a path leads to, following links. Following a link updates the link's own last access
// time on most file systems: a looked-at link keeps the one it had (where it may be set).
const struct timespec& AccessTime(const struct stat& st) { return st.st_atim; }

bool StatTarget(int dirFd, const char* name, struct stat& target) {
    struct stat link;
    if (::fstatat(dirFd, name, &link, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (!S_ISLNK(link.st_mode)) return target = link, true;
    if (::fstatat(dirFd, name, &target, 0) != 0) return false;
    struct stat after;
    if (::fstatat(dirFd, name, &after, AT_SYMLINK_NOFOLLOW) == 0 &&
        (AccessTime(after).tv_sec != AccessTime(link).tv_sec || AccessTime(after).tv_nsec != AccessTime(link).tv_nsec)) {
        const struct timespec times[2] = {AccessTime(link), {0, UTIME_OMIT}};
        ::utimensat(dirFd, name, times, AT_SYMLINK_NOFOLLOW);
    }
    return true;
}

// Type, permission and (when asked) the times of one entry, not following a link for them.
// A link's kind (folder or not) is that of its target when followTarget is set.
bool StatEntry(int dirFd, const char* name, bool times, EntryRecord& entry, bool followTarget = true) {
#if defined(__linux__) && defined(STATX_BTIME)
    struct statx sx;
    const unsigned mask = times ? (STATX_TYPE | STATX_MODE | STATX_ATIME | STATX_MTIME | STATX_BTIME | STATX_SIZE)
                                : (STATX_TYPE | STATX_MODE);
    if (::statx(dirFd, name, AT_SYMLINK_NOFOLLOW, mask, &sx) != 0) return false;
    const mode_t mode = sx.stx_mode;
    if (times) {
        entry.lastWriteTime = FromTimespec(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
        entry.lastAccessTime = FromTimespec(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
        // Where the file system keeps no birth time, the modified time stands in.
        entry.creationTime = (sx.stx_mask & STATX_BTIME) ? FromTimespec(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec)
                                                         : entry.lastWriteTime;
        entry.size = sx.stx_size;
    }
#else
    struct stat st;
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    const mode_t mode = st.st_mode;
    if (times) {
        entry.lastWriteTime = FromTimespec(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
        entry.lastAccessTime = FromTimespec(st.st_atim.tv_sec, st.st_atim.tv_nsec);
        entry.creationTime = entry.lastWriteTime;
        entry.size = static_cast<uint64_t>(st.st_size);
    }
#endif
    if (S_ISLNK(mode)) {
        // A link is a reparse point; it is a folder when its target is one.
        entry.attributes |= kAttrReparsePoint;
        struct stat target;
        if (followTarget && StatTarget(dirFd, name, target) && S_ISDIR(target.st_mode))
            entry.attributes |= kAttrDirectory;
        return true;
    }
    if (S_ISDIR(mode)) entry.attributes |= kAttrDirectory;
    if (!(mode & S_IWUSR)) entry.attributes |= kAttrReadOnly;
    return true;
}

// The record of one entry but its name; knownFile: the folder said it is a plain file, and
// nothing more is needed.
bool Describe(int dirFd, const char* name, bool times, bool knownFile, bool followTarget, EntryRecord& entry) {
    const char* base = std::strrchr(name, '/');
    base = base ? base + 1 : name;
    entry.attributes = base[0] == '.' ? kAttrHidden : 0;
    entry.creationTime = entry.lastAccessTime = entry.lastWriteTime = FILETIME{};
    entry.size = 0;
    if (!knownFile && !StatEntry(dirFd, name, times, entry, followTarget)) return false;
    if (!entry.isDirectory() && !(entry.attributes & kAttrReparsePoint)) entry.attributes |= kAttrArchive;
    return true;
}

// The names of a folder read with every name for a caller that said it reads the folder with
// times next (EnumNeeds::KindOnlyThenTimes), kept for that pass if it follows at once. Bounded,
// so that memory does not grow with a large folder; such a folder is simply read again.
struct Listing {
    std::string folder;
    std::vector<std::pair<std::string, unsigned char>> entries;  // name, d_type
    bool complete = false;
    uint64_t generation = 0;
};
constexpr size_t kListingLimit = 4096;

// The entries of an open folder, read from its start. The descriptor stays the caller's: the
// walk's own descriptor for a folder serves, where a DIR stream would need one of its own (an
// open, a status call, two fcntl and a close more for every folder).
class FolderReader {
public:
#ifdef __linux__
    // rewind: the descriptor may have been read before.
    FolderReader(int fd, bool rewind) : fd_(fd), started_(!rewind || ::lseek(fd, 0, SEEK_SET) == 0) {}
    // false at the end (error 0) or on a failure (error set).
    bool Next(const char*& name, unsigned char& type, int& error) {
        if (!started_) return error = errno, false;
        if (at_ >= end_) {
            const ssize_t n = ::getdents64(fd_, block_.get(), kBlock);
            if (n <= 0) return error = n < 0 ? errno : 0, false;
            at_ = 0;
            end_ = static_cast<size_t>(n);
        }
        const auto* d = reinterpret_cast<const struct dirent64*>(block_.get() + at_);
        at_ += d->d_reclen;
        name = d->d_name;
        type = d->d_type;
        return true;
    }

private:
    static constexpr size_t kBlock = 32 * 1024;
    int fd_;
    bool started_;
    std::unique_ptr<char[]> block_ = std::make_unique<char[]>(kBlock);
    size_t at_ = 0, end_ = 0;
#else
    FolderReader(int fd, bool) {
        const int own = ::dup(fd);
        dir_ = own >= 0 ? ::fdopendir(own) : nullptr;
        if (!dir_ && own >= 0) ::close(own);
        if (dir_) ::rewinddir(dir_);
    }
    ~FolderReader() {
        if (dir_) ::closedir(dir_);
    }
    FolderReader(const FolderReader&) = delete;
    FolderReader& operator=(const FolderReader&) = delete;
    bool Next(const char*& name, unsigned char& type, int& error) {
        if (!dir_) return error = errno, false;
        errno = 0;
        const struct dirent* d = ::readdir(dir_);
        if (!d) return error = errno, false;
        name = d->d_name;
        type = d->d_type;
        return true;
    }

private:
    DIR* dir_ = nullptr;
#endif
};

class PosixEnumeration final : public DirEnumeration {
public:
    // Reads the folder fd (closed at the end; rewind: it was read before), recording what it
    // reads into listing when one is given. reading: the file system's mark that a copy of the
    // walk's descriptor is being read, cleared at the end.
    PosixEnumeration(int fd, bool rewind, int* reading, std::string pattern, bool times, Listing* listing)
        : reader_(std::make_unique<FolderReader>(fd, rewind)), fd_(fd), reading_(reading),
          pattern_(std::move(pattern)), everyName_(MatchesEveryName(pattern_)), times_(times), listing_(listing),
          generation_(listing ? listing->generation : 0) {}
    // Goes over a listing read just before instead; fd is the folder, for the entries' times,
    // closed at the end when owned.
    PosixEnumeration(int fd, bool owned, Listing&& replay, std::string pattern, bool times)
        : fd_(fd), owned_(owned), pattern_(std::move(pattern)), everyName_(MatchesEveryName(pattern_)), times_(times),
          replay_(std::move(replay.entries)) {}
    ~PosixEnumeration() override {
        reader_.reset();
        if (owned_) ::close(fd_);
        if (reading_) *reading_ = -1;
    }

    Result<bool> next(EntryRecord& entry) override {
        for (;;) {
            const char* name;
            unsigned char type;
            if (!Read(name, type)) {
                if (error_ != 0) return Fail(error_);
                return false;
            }
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
            if (!everyName_ && !MatchesWildcard(name, pattern_)) continue;
            // The folder pass needs no times: a plain file is known from the folder alone. An
            // entry that is looked at anyway comes with its times (the same call).
            if (!Describe(fd_, name, true, type == DT_REG && !times_, true, entry)) {
                if (errno == ENOENT) continue;  // gone since it was listed
                // A folder that can be listed but not searched: end the pass with the
                // reason rather than pass over every entry in silence.
                error_ = static_cast<uint32_t>(errno);
                return Fail(error_);
            }
            entry.name.assign(name);
            return true;
        }
    }

private:
    bool Read(const char*& name, unsigned char& type) {
        if (!reader_) {
            if (next_ == replay_.size()) return false;
            name = replay_[next_].first.c_str();
            type = replay_[next_++].second;
            return true;
        }
        int error = 0;
        if (!reader_->Next(name, type, error)) {
            error_ = static_cast<uint32_t>(error);
            if (Recording()) listing_->complete = error_ == 0;
            return false;
        }
        if (Recording()) {
            if (listing_->entries.size() < kListingLimit) listing_->entries.emplace_back(name, type);
            else listing_ = nullptr;  // too large to keep
        }
        return true;
    }
    bool Recording() const { return listing_ && listing_->generation == generation_; }

    uint32_t error_ = 0;
    std::unique_ptr<FolderReader> reader_;
    int fd_;
    bool owned_ = true;
    int* reading_ = nullptr;
    std::string pattern_;
    bool everyName_;
    bool times_;
    Listing* listing_ = nullptr;
    uint64_t generation_ = 0;
    std::vector<std::pair<std::string, unsigned char>> replay_;
    size_t next_ = 0;
};

Result<std::unique_ptr<DirEnumeration>> Enumeration(std::unique_ptr<DirEnumeration> e) { return e; }

// A folder that is not there (or is a file) has nothing to list; any other failure to open one
// that is there is the walk's to report.
Result<std::unique_ptr<DirEnumeration>> NothingThereOr(int error) {
    if (error == ENOENT || error == ENOTDIR) return Enumeration(std::make_unique<NoEntries>());
    return Fail(static_cast<uint32_t>(error));
}

// A folder opened for reading. Reading it would set its last access time to now: where the
// owner (or a privileged user) runs the program, it is read without, so that a walk that
// changes nothing (-P, -REPORT) leaves every date as it was.
int OpenFolderForReading(int dirFd, const char* name, int more = 0) {
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | more;
#ifdef O_NOATIME
    const int fd = ::openat(dirFd, name, flags | O_NOATIME);
    if (fd >= 0 || errno != EPERM) return fd;
#endif
    return ::openat(dirFd, name, flags);
}

// An enumeration that could not start for a reason worth telling: no entries, only the error.
class FailedEnumeration final : public DirEnumeration {
public:
    explicit FailedEnumeration(int error) : error_(static_cast<uint32_t>(error)) {}
    Result<bool> next(EntryRecord&) override { return Fail(error_); }

private:
    uint32_t error_;
};

// The folders the walk has entered, top first, each open: calls for paths in them go through the
// descriptor, so a folder swapped for a link after it was entered cannot lead elsewhere. Only
// the deepest few stay open; a folder closed on the way down is opened again on the way up
// through its child's "..", and only if it is still the same folder.
class FolderChain {
public:
    ~FolderChain() { Clear(); }

    void Clear() {
        for (Folder& f : folders_)
            if (f.fd >= 0) ::close(f.fd);
        folders_.clear();
        path_.clear();
    }

    // The folder whose path is exactly folder, after leaving the folders below it; -1 when the
    // path is not one the walk entered.
    int Find(std::string_view folder) {
        for (size_t i = folders_.size(); i-- > 0;) {
            if (folders_[i].length != folder.size() || path_.compare(0, folder.size(), folder) != 0) continue;
            while (folders_.size() > i + 1) PopBack();
            return static_cast<int>(i);
        }
        return -1;
    }
    int Fd(int index) const { return folders_[static_cast<size_t>(index)].fd; }
    // Marks the open folder fd as read from now on: whether it was read before (and its position
    // has moved).
    bool ReadBefore(int fd) {
        for (size_t i = folders_.size(); i-- > 0;)
            if (folders_[i].fd == fd) return std::exchange(folders_[i].read, true);
        return true;
    }

    // The folder descriptor whose copy a listing reads at the moment (-1: none): the copy shares
    // its position, so a second listing of the folder opens it afresh.
    int reading = -1;

    void Push(const std::string& folder, int fd, const struct stat& st) {
        path_ = folder;
        folders_.push_back({folder.size(), fd, st.st_dev, st.st_ino, false});
        if (folders_.size() > kOpenKept) {
            Folder& closing = folders_[folders_.size() - 1 - kOpenKept];
            if (closing.fd >= 0) ::close(closing.fd), closing.fd = -1;
        }
    }

private:
    static constexpr size_t kOpenKept = 32;
    struct Folder {
        size_t length;  // of its path, a prefix of path_
        int fd;         // -1 while closed
        dev_t dev;
        ino_t ino;
        bool read;  // listed through a copy of fd: its position is no longer the start
    };

    void PopBack() {
        Folder& last = folders_.back();
        if (folders_.size() >= 2 && folders_[folders_.size() - 2].fd < 0) {
            Folder& parent = folders_[folders_.size() - 2];
            const int fd = OpenFolderForReading(last.fd, "..");
            struct stat st;
            // A folder moved meanwhile has another parent now: it stays closed, its calls fail.
            if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_dev == parent.dev && st.st_ino == parent.ino)
                parent.fd = fd, parent.read = false;
            else if (fd >= 0) ::close(fd);
        }
        if (last.fd >= 0) ::close(last.fd);
        folders_.pop_back();
        path_.resize(folders_.empty() ? 0 : folders_.back().length);
    }

    std::vector<Folder> folders_;
    std::string path_;  // of the deepest folder; every other one's is a prefix of it
};

// A file system that keeps some dates only within limits (ext4 before 1901, FAT before 1980)
// takes any other in silence and keeps the nearest it can: such a date is read back. The last
// access time may be kept to the day only.
bool Outside1970To2037(const struct timespec& t) {
    constexpr time_t k2038 = 2145916800;  // 2038-01-01
    return t.tv_nsec != UTIME_OMIT && (t.tv_sec < 0 || t.tv_sec >= k2038);
}

bool Kept(const struct timespec& wanted, const struct timespec& kept, int64_t slackSeconds) {
    if (!Outside1970To2037(wanted)) return true;
    const int64_t difference = static_cast<int64_t>(kept.tv_sec) - static_cast<int64_t>(wanted.tv_sec);
    return difference >= -slackSeconds && difference <= slackSeconds;
}

class PosixFileSystem final : public FileSystem {
public:
    Result<std::unique_ptr<DirEnumeration>> enumerate(const std::string& folder, const std::string& pattern,
                                                      EnumNeeds needs) override {
        const bool times = needs == EnumNeeds::Times;
        if (times && listing_.complete && listing_.folder == folder) {
            // The names are known: the entries' times need only the folder, which the walk
            // holds open already when it is the one entered last.
            const int heldFd = HeldFolder(folder);
            const bool held = heldFd >= 0;
            const int fd = held ? heldFd : OpenFolder(folder);
            Listing replay = std::move(listing_);
            Forget();
            if (fd < 0) return NothingThereOr(errno);
            return Enumeration(std::make_unique<PosixEnumeration>(fd, !held, std::move(replay), pattern, times));
        }
        Forget();
        // The folder entered last is read through a copy of the walk's own descriptor (no path
        // to look up, no status to ask), unless a listing reads it already.
        const int heldFd = HeldFolder(folder);
        const bool held = heldFd >= 0 && heldFd != chain_.reading;
        const int fd = held ? ::fcntl(heldFd, F_DUPFD_CLOEXEC, 0) : OpenFolder(folder);
        if (fd < 0) {
            const int error = errno;
            // Deeper than a path can reach: say so rather than leave the folder out quietly.
            if (error == ENAMETOOLONG) return Enumeration(std::make_unique<FailedEnumeration>(ENAMETOOLONG));
            return NothingThereOr(error);
        }
        const bool rewind = held && chain_.ReadBefore(heldFd);
        if (held) chain_.reading = heldFd;
        const bool record = needs == EnumNeeds::KindOnlyThenTimes && MatchesEveryName(pattern);
        if (record) listing_.folder = folder;
        return Enumeration(std::make_unique<PosixEnumeration>(fd, rewind, held ? &chain_.reading : nullptr, pattern,
                                                              times, record ? &listing_ : nullptr));
    }

    Status setTimes(const std::string& path, OpenVariant variant, const FILETIME* creation, const FILETIME* lastAccess,
                    const FILETIME* lastWrite) override {
        // A link is never followed, whatever the variant: an entry enumerated as a plain file or
        // folder that has become a link since must not pass its new times on to the link's
        // target. The top folder, named by its own path, still leads through a link.
        (void)variant;
        for (const FILETIME* t : {creation, lastAccess, lastWrite}) {
            if (t && IsOutOfRange(*t)) return Fail(EOVERFLOW);
        }
        Place place;
        if (Status resolved = Resolve(path, place); !resolved) return resolved;
        struct timespec ts[2];
        ts[0] = lastAccess && lastAccess->value ? ToTimespec(*lastAccess) : timespec{0, UTIME_OMIT};
        ts[1] = lastWrite && lastWrite->value ? ToTimespec(*lastWrite) : timespec{0, UTIME_OMIT};
        // With nothing to set the call would not look at the path; an entry that is not there
        // is reported all the same, as the open of the other platform does.
        struct stat st;
        const bool nothing = ts[0].tv_nsec == UTIME_OMIT && ts[1].tv_nsec == UTIME_OMIT;
        const int result = nothing         ? place.Stat(st)
                           : !*place.name ? ::futimens(place.dirFd, ts)
                                          : ::utimensat(place.dirFd, place.name, ts, AT_SYMLINK_NOFOLLOW);
        if (result != 0) return Fail(static_cast<uint32_t>(errno));
        if (Outside1970To2037(ts[0]) || Outside1970To2037(ts[1])) {
            if (place.Stat(st) != 0) return Fail(static_cast<uint32_t>(errno));
            if (!Kept(ts[0], st.st_atim, 86400) || !Kept(ts[1], st.st_mtim, 2)) return Fail(kErrorTimeNotKept);
        }
        (void)creation;
        return {};
    }

    bool canSetCreationTime() override {
        return false;
    }

    // Setting times needs ownership, not write permission.
    std::string whoMayChangeTimes(const std::string& path, uint32_t error) override {
        if (error != EPERM && error != EACCES) return {};
        Place place;
        struct stat st;
        if (!Resolve(path, place) || place.Stat(st) != 0) return {};
        if (st.st_uid == 0) return "only root";
        std::string owner = std::to_string(st.st_uid);
        struct passwd entry, *found = nullptr;
        std::vector<char> buffer(16384);
        if (::getpwuid_r(st.st_uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found) owner = found->pw_name;
        return "only its owner (" + owner + ") or root";
    }

    // Only the read-only bit has a meaning here: the owner's write permission. A link has no
    // permissions of its own and is left alone.
    Status setAttributes(const std::string& path, uint32_t attributes) override {
        Place place;
        if (Status resolved = Resolve(path, place); !resolved) return resolved;
        struct stat st;
        if (place.Stat(st) != 0) return Fail(static_cast<uint32_t>(errno));
        if (S_ISLNK(st.st_mode)) return {};
        const mode_t mode = st.st_mode & 07777;
        const mode_t wanted = (attributes & kAttrReadOnly) ? (mode & ~S_IWUSR) : (mode | S_IWUSR);
        if (wanted == mode) return {};
        // Not following a link: the entry may have been replaced by one since it was looked at.
        const int result = !*place.name ? ::fchmod(place.dirFd, wanted)
                                        : ::fchmodat(place.dirFd, place.name, wanted, AT_SYMLINK_NOFOLLOW);
        if (result != 0) return Fail(static_cast<uint32_t>(errno));
        return {};
    }

    Result<EntryRecord> lookUp(const std::string& path) override {
        Place place;
        if (Status resolved = Resolve(path, place); !resolved) return Failure{resolved.error()};
        EntryRecord entry;
        if (!Describe(place.dirFd, *place.name ? place.name : ".", true, false, false, entry))
            return Fail(static_cast<uint32_t>(errno));
        entry.name = FileNamePart(path, "/");
        return entry;
    }

    Result<FolderId> folderId(const std::string& path) override {
        // Without its trailing separators a link is named as the entry it is, so that following
        // it can leave the link's own last access time as it was.
        std::string name = path;
        while (name.size() > 1 && name.back() == '/') name.pop_back();
        Place place;
        struct stat st;
        if (Status resolved = Resolve(name, place); !resolved) return Failure{resolved.error()};
        if (*place.name ? !StatTarget(place.dirFd, place.name, st) : ::fstat(place.dirFd, &st) != 0)
            return Fail(static_cast<uint32_t>(errno));
        return FolderId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    }

    Result<FolderId> enterFolder(const std::string& path, FolderStep step) override {
        int fd = -1;
        if (step == FolderStep::Top) {
            chain_.Clear();
            fd = OpenFolderForReading(AT_FDCWD, PathOrDot(path));
        } else {
            std::string name = path;
            while (!name.empty() && name.back() == '/') name.pop_back();
            const size_t nameAt = NameStart(name, "/");
            const int parent = chain_.Find(std::string_view(name).substr(0, nameAt));
            name.erase(0, nameAt);
            if (parent < 0) return Fail(ENOENT);
            if (chain_.Fd(parent) < 0) return Fail(ESTALE);
            fd = OpenFolderForReading(chain_.Fd(parent), name.c_str(), step == FolderStep::Sub ? O_NOFOLLOW : 0);
        }
        struct stat st;
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            const int code = errno;
            if (fd >= 0) ::close(fd);
            const bool replaced = step == FolderStep::Sub && (code == ELOOP || code == ENOTDIR);
            if (replaced) return Fail(kErrorFolderReplaced);
            return Fail(step != FolderStep::Top && code == ENOENT ? kErrorFolderGone : static_cast<uint32_t>(code));
        }
        chain_.Push(path, fd, st);
        return FolderId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    }

    Result<std::unique_ptr<ReadableFile>> openRead(const std::string& path) override {
        Place place;
        if (Status resolved = Resolve(path, place); !resolved) return Failure{resolved.error()};
        return OpenReadableFile(*place.name ? place.name : ".", place.dirFd);
    }

private:
    // Where a path leads: an entry name in an open folder, the open folder itself (empty name),
    // or, for a path in no folder the walk entered, the path from the current folder. name
    // points into the path it was resolved from.
    struct Place {
        int dirFd = AT_FDCWD;
        const char* name = "";
        int Stat(struct stat& st, bool follow = false) const {
            if (!*name) return ::fstat(dirFd, &st);
            return ::fstatat(dirFd, name, &st, follow ? 0 : AT_SYMLINK_NOFOLLOW);
        }
    };

    Status Resolve(const std::string& path, Place& place) {
        const size_t nameAt = NameStart(path, "/");
        const int folder = chain_.Find(std::string_view(path).substr(0, nameAt));
        if (folder < 0) {
            place.dirFd = AT_FDCWD;
            place.name = PathOrDot(path);
            return {};
        }
        place.dirFd = chain_.Fd(folder);
        if (place.dirFd < 0) return Fail(ESTALE);
        place.name = path.c_str() + nameAt;
        return {};
    }

    // The walk's open descriptor of the folder when it is the one entered last, else -1.
    int HeldFolder(const std::string& folder) {
        Place place;
        return Resolve(folder, place).ok() && !*place.name && place.dirFd != AT_FDCWD ? place.dirFd : -1;
    }

    // A descriptor for reading the folder: a fresh one, as a listing keeps its own position.
    int OpenFolder(const std::string& folder) {
        Place place;
        if (Status resolved = Resolve(folder, place); !resolved) {
            errno = static_cast<int>(resolved.error());
            return -1;
        }
        return OpenFolderForReading(place.dirFd, *place.name ? place.name : ".");
    }

    void Forget() {
        const uint64_t generation = listing_.generation + 1;
        listing_ = Listing{};
        listing_.generation = generation;
    }

    Listing listing_;
    FolderChain chain_;
};

}  // namespace

std::unique_ptr<FileSystem> makeFileSystem() { return std::make_unique<PosixFileSystem>(); }

}  // namespace stampra::posix
