// Files and folders: enumeration into entry records, writing times and attributes, reading.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/Result.h"
#include "base/Types.h"

namespace stampra {

// The four ways of opening an entry to set its times.
enum class OpenVariant { File, Folder, ReparseFile, ReparseFolder };

// How the walk reaches a folder it enters.
enum class FolderStep {
    Top,      // the folder of a file specification: its path is taken as it is, links included
    Sub,      // a folder listed in the folder entered before: refused when it is a link by now
    SubLink,  // a link to a folder listed there: followed
};

// setTimes: the call succeeded, but the file system kept other times (a date it cannot hold).
inline constexpr uint32_t kErrorTimeNotKept = 0x20000001;
// enterFolder with FolderStep::Sub: the folder listed there is a link or no folder any more.
inline constexpr uint32_t kErrorFolderReplaced = 0x20000002;
// enterFolder with FolderStep::Sub or SubLink: the folder listed there is gone (removed or
// renamed since): nothing to walk, and nothing to report.
inline constexpr uint32_t kErrorFolderGone = 0x20000003;

// What an enumeration must fill in. Kind only: name and attribute word (directory, hidden,
// read-only, reparse point) are enough, and a folder's times where they come at no cost (zero
// otherwise); Times: the three times and the size as well. KindOnlyThenTimes: kind only, and the
// caller reads the same folder with Times next, so a backend may keep what this pass reads to
// serve that one instead of reading the folder again.
enum class EnumNeeds { KindOnly, KindOnlyThenTimes, Times };

class DirEnumeration {
public:
    virtual ~DirEnumeration() = default;
    // The next matching entry: true with the entry filled in, false at the end, or the error
    // that ended the pass early.
    virtual Result<bool> next(EntryRecord& entry) = 0;
};

// What enumerate gives where there is nothing to list.
class NoEntries final : public DirEnumeration {
public:
    Result<bool> next(EntryRecord&) override { return false; }
};

class ReadableFile {
public:
    virtual ~ReadableFile() = default;
    virtual uint64_t size() const = 0;
    // Reads up to n bytes at offset: how many were read (0 at the end of the file).
    virtual Result<size_t> readAt(uint64_t offset, void* buffer, size_t n) = 0;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Enumerates folder + pattern. folder is empty or ends in a separator; pattern holds DOS
    // wildcards, letter case ignored. Where there is nothing to list (nothing matches, no such
    // folder) it gives an enumeration without entries; it fails when a folder that is there
    // cannot be read (access denied, a device error), which the walk reports.
    virtual Result<std::unique_ptr<DirEnumeration>> enumerate(const std::string& folder, const std::string& pattern,
                                                              EnumNeeds needs) = 0;

    // Opens path with the variant and sets its times in one call; a null pointer or a zero
    // value leaves that time unchanged. Fails with the error code of the open or the set, or
    // with kErrorTimeNotKept when a time outside 1970..2037 did not stay as written.
    virtual Status setTimes(const std::string& path, OpenVariant variant, const FILETIME* creation,
                            const FILETIME* lastAccess, const FILETIME* lastWrite) = 0;
    // Whether setTimes can change a creation time on this system.
    virtual bool canSetCreationTime() = 0;

    // Writes the attribute word of an entry (only the read-only bit matters on POSIX).
    virtual Status setAttributes(const std::string& path, uint32_t attributes) = 0;

    // The entry at path itself (a link is not followed), with its times; its name is the last
    // part of path as given. Fails when it cannot be read (missing included). Unlike
    // enumerate, no wildcard and no other letter case stands in for the name.
    virtual Result<EntryRecord> lookUp(const std::string& path) = 0;

    // Identity of a folder, following links.
    virtual Result<FolderId> folderId(const std::string& path) = 0;

    // Opens a folder for the walk and gives the identity of the folder opened. Where the
    // platform can, the calls that follow for paths in that folder go through the open folder
    // and not the path again, so a folder swapped for a link meanwhile cannot lead elsewhere.
    // Fails when it cannot be opened (kErrorFolderReplaced for a Sub that is a link or no
    // folder any more, kErrorFolderGone for a listed folder that is not there any more).
    virtual Result<FolderId> enterFolder(const std::string& path, FolderStep step) {
        (void)step;
        return folderId(path);
    }

    // Who may set the times of path, where error says the caller may not ("only its owner or
    // an administrator"); empty for other errors.
    virtual std::string whoMayChangeTimes(const std::string& path, uint32_t error) {
        (void)path;
        (void)error;
        return {};
    }

    // Opens a file for reading, denying other writers where the platform can.
    virtual Result<std::unique_ptr<ReadableFile>> openRead(const std::string& path) = 0;
};

}  // namespace stampra
