// What the diagnostic units need from the system: the log files and their folders, the
// program's identity, and the facts that the start-up environment report prints. The core
// decides everything from these facts; the backends only gather them.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Result.h"
#include "base/Types.h"

namespace stampra {

// Which step of an append failed. An existing file that could not be opened is worth a retry
// (another writer holds it); anything else is not. WriteFailed: the file opened but the write
// did not go through.
enum class AppendResult { Ok, OpenExistingFailed, Failed, WriteFailed };

// How an append went: a Status that also names the step that failed.
class [[nodiscard]] AppendStatus : public Status {
public:
    AppendStatus() = default;
    AppendStatus(AppendResult failedStep, uint32_t error) : Status(Fail(error)), step_(failedStep) {}
    AppendResult step() const { return ok() ? AppendResult::Ok : step_; }

private:
    AppendResult step_ = AppendResult::Ok;
};

// Whether a folder may hold this user's logs, and the path to reach it by.
struct LogFolder {
    enum Fit { Ok, CannotCreate, NotPrivate } fit = CannotCreate;
    std::string path;  // when Ok: the folder, reached through no link that someone else controls
};

// File and volume details of one path, for the log's file-details message.
struct FileDetailFacts {
    bool fileExists = false;
    bool folderExists = false;            // the folder part of the path
    int64_t attributes = -1;              // attribute word, -1 when there is no such entry
    bool volumeOk = false;                // volume attributes below are valid
    std::string volumeError;              // otherwise why
    bool caseSensitive = false, casePreserving = false, local = false, network = false,
         removable = false, symLinks = false;
    bool timesOk = false;                 // the three times below are valid
    uint32_t timesError = 0;              // otherwise the system's error code
    FILETIME creation, lastAccess, lastWrite;
};

// The version query and the other facts of the Windows version detection. On POSIX the same
// record holds what the system is: platform 0, the kernel's numbers, no version query.
struct WindowsVersionFacts {
    uint32_t platform = 0;                // 1 Windows 9x family, 2 Windows NT family
    uint32_t major = 0, minor = 0;
    std::string csdVersion;               // service-pack text as reported
    uint32_t kernelVersionHi = 0;         // 9x family only
    bool serverR2 = false;                // GetSystemMetrics(SM_SERVERR2) != 0
    uint16_t processorArchitecture = 0;   // native; 0 is Intel x86
    bool versionQueryOk = false;          // the extended version query succeeded
    uint32_t versionQueryError = 0;       // the last error code after the query
    uint8_t productType = 0;              // 1 workstation, 2 domain controller, 3 server
    uint16_t suiteMask = 0;
    uint16_t servicePackMajor = 0;
    std::string productName;              // registry ProductName
    std::string registryProductType;      // registry ProductOptions\ProductType, empty when absent
};

// One guarded look-up: a value, or the message of the error that the look-up raised.
template <typename T>
struct Guarded {
    bool ok = false;
    T value{};
    std::string error;
};

// Identity and rights of the user. The group tests are those of the built-in groups with the
// relative identifiers 544 to 561, in that order.
struct UserFacts {
    Guarded<std::string> interactiveUserName;
    std::array<Guarded<bool>, 18> groups{};
    Guarded<bool> uacEnabled;
    Guarded<bool> elevated;
};

// Another thread as the platform can describe it.
struct ThreadInfo {
    int priority = 0;
    bool suspended = false;
    std::string stackText;
};

class SystemFacts {
public:
    virtual ~SystemFacts() = default;
    virtual uint32_t processId() = 0;
    virtual uint32_t threadId() = 0;
    // The calling thread's last system error code (GetLastError, errno), which an error line of
    // the log appends. No call of this boundary reports its own failure through it.
    virtual uint32_t threadErrorCode() = 0;

    // Log files. Paths are whole; a symbolic link at a log file's path is never followed.
    // Creates the folder with all missing parents (private to the user where that matters).
    virtual Status makeFolders(const std::string& path) = 0;
    // The one test of every log folder, creating what is missing (private to the user): it
    // must be owned by the user, writable by nobody else, and reached without following a
    // link that another user controls.
    virtual LogFolder privateLogFolder(const std::string& path) = 0;
    // Appends bytes with one write, creating the file (private to the user) when it is
    // missing. When the file does not end with a line end, CR LF goes first: a line that a
    // failed write cut short never runs into the next one.
    virtual AppendStatus appendToFile(const std::string& path, std::string_view bytes) = 0;
    // Creates or empties the file and writes bytes.
    virtual Status writeFile(const std::string& path, std::string_view bytes) = 0;
    // Its size, 0 when missing; fails when it exists but cannot be opened.
    virtual Result<int64_t> fileSize(const std::string& path) = 0;
    virtual bool fileExists(const std::string& path) = 0;
    virtual bool folderExists(const std::string& path) = 0;
    virtual Status moveFile(const std::string& from, const std::string& to) = 0;
    virtual Status deleteFile(const std::string& path) = 0;
    // The names of the files in a folder (no sub-folders).
    virtual Result<std::vector<std::string>> fileNames(const std::string& folder) = 0;
    // The path made absolute against the current folder.
    virtual std::string absolutePath(const std::string& path) = 0;
    virtual FileDetailFacts fileDetails(const std::string& path) = 0;

    // Folders, each ending in a separator; empty when there is none.
    // The per-user temporary folder of the logs.
    virtual std::string tempFolder() = 0;
    // The per-user application-data root (LOCALAPPDATA, APPDATA, the state folder).
    virtual std::string dataRoot() = 0;
    // The user's documents folder.
    virtual std::string documentsFolder() = 0;

    // The long path of the running module. Without it nothing can start: it throws with the
    // system's text, which the start-up log reports as the failure of the start.
    virtual std::string moduleLongName() = 0;
    // The current thread's call-stack text, one frame per line; empty where there is none.
    virtual std::string callStackText() = 0;
    virtual std::optional<ThreadInfo> threadInfo(uint32_t threadId) = 0;

    // The start-up environment report.
    virtual WindowsVersionFacts versionFacts() = 0;
    virtual UserFacts userFacts(const WindowsVersionFacts& version) = 0;
};

}  // namespace stampra
