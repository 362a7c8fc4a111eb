// A fresh folder under the system's temporary folder for tests on real files, removed with
// everything in it (read-only entries included), and the few calls that build a tree in it.
#pragma once
#include <string>

#ifdef _WIN32
#include <windows.h>

#include "platform/win32/WinText.h"
#else
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#endif

namespace stampra::test {

// The folder is made by the constructor and removed with all its contents by the destructor.
// Copying is deleted so two objects never remove one tree. Names use '/', which path() turns into
// kSeparator.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The full path of a name relative to root, written with '/'.
    std::string path(const std::string& name) const;
    bool makeFile(const std::string& name, const std::string& content, bool readOnly = false) const;
    bool makeFolder(const std::string& name, bool readOnly = false) const;
    // The folder flag matters only on POSIX (0555 versus 0444); the Windows version ignores it.
    void setReadOnly(const std::string& name, bool folder) const;
    bool readOnly(const std::string& name) const;

    std::string root;  // ends in the separator
    static constexpr char kSeparator =
#ifdef _WIN32
        '\\';
#else
        '/';
#endif
};

#ifdef _WIN32
// The process id and a per-process counter make the name unique, so several folders in one test
// program do not collide.
inline TempFolder::TempFolder(const std::string& prefix) {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    static int counter = 0;
    root = win32::Narrow(base) + prefix + "-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(++counter) + "\\";
    CreateDirectoryW(win32::Wide(root).c_str(), nullptr);
}

namespace detail {
// folder must end in '\\', because the search pattern and child paths are made by appending to it.
inline void RemoveTree(const std::string& folder) {
    using win32::Wide;
    WIN32_FIND_DATAW d;
    HANDLE h = FindFirstFileW(Wide(folder + "*").c_str(), &d);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = win32::Narrow(d.cFileName);
            if (name == "." || name == "..") continue;
            const std::string path = folder + name;
            // Read-only entries cannot be deleted, so the attribute is cleared first.
            SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_NORMAL);
            // Real folders are emptied recursively. A folder link (directory plus reparse point)
            // is only removed itself, so its target's contents stay untouched.
            if ((d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(d.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                RemoveTree(path + "\\");
            else if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveDirectoryW(Wide(path).c_str());
            else
                DeleteFileW(Wide(path).c_str());
        } while (FindNextFileW(h, &d));
        FindClose(h);
    }
    // The folder is removed last, once it is empty, with its own attribute cleared.
    SetFileAttributesW(Wide(folder).c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryW(Wide(folder).c_str());
}
}  // namespace detail

inline TempFolder::~TempFolder() { detail::RemoveTree(root); }

inline bool TempFolder::makeFile(const std::string& name, const std::string& content, bool readOnly) const {
    HANDLE h = CreateFileW(win32::Wide(path(name)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD n = 0;
    WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &n, nullptr);
    CloseHandle(h);
    return true;
}

inline bool TempFolder::makeFolder(const std::string& name, bool readOnly) const {
    if (!CreateDirectoryW(win32::Wide(path(name)).c_str(), nullptr)) return false;
    if (readOnly) setReadOnly(name, true);
    return true;
}

inline void TempFolder::setReadOnly(const std::string& name, bool) const {
    SetFileAttributesW(win32::Wide(path(name)).c_str(), FILE_ATTRIBUTE_READONLY);
}

inline bool TempFolder::readOnly(const std::string& name) const {
    const DWORD a = GetFileAttributesW(win32::Wide(path(name)).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY);
}
#else
inline TempFolder::TempFolder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp replaces the XXXXXX with unique characters and creates the folder with mode 0700.
    root = ::mkdtemp(pattern.data());
    root += '/';
}

inline TempFolder::~TempFolder() {
    // Everything writable again, so that it can be removed.
    std::error_code ec;
    // remove_all cannot delete entries in a folder without write permission, so everything is made
    // writable first. Links are skipped because chmod would change their target instead.
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec); it != std::filesystem::recursive_directory_iterator();
         ++it)
        if (!it->is_symlink()) ::chmod(it->path().c_str(), 0755);
    std::filesystem::remove_all(root, ec);
}

inline bool TempFolder::makeFile(const std::string& name, const std::string& content, bool readOnly) const {
    // Binary mode writes the bytes unchanged; the result is false when the stream cannot be opened
    // or written.
    if (!(std::ofstream(path(name), std::ios::binary) << content)) return false;
    if (readOnly) setReadOnly(name, false);
    return true;
}

inline bool TempFolder::makeFolder(const std::string& name, bool readOnly) const {
    // The process umask can clear further bits of these modes.
    return ::mkdir(path(name).c_str(), readOnly ? 0555 : 0755) == 0;
}

inline void TempFolder::setReadOnly(const std::string& name, bool folder) const {
    ::chmod(path(name).c_str(), folder ? 0555 : 0444);
}

inline bool TempFolder::readOnly(const std::string& name) const {
    struct stat st {};
    // lstat does not follow a link. Read-only here means the owner write bit is clear.
    return ::lstat(path(name).c_str(), &st) == 0 && !(st.st_mode & S_IWUSR);
}
#endif

inline std::string TempFolder::path(const std::string& name) const {
    std::string p = root + name;
    for (char& c : p)
        if (c == '/') c = kSeparator;
    return p;
}

}  // namespace stampra::test
