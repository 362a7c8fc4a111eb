// The program-wide settings that the options set while the arguments are parsed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace stampra {

enum class FolderMode { Normal = 0, DirOldest = 1, DirNewest = 2, Report = 3, DirFix = 4 };

// Bits of changeFields.
inline constexpr int32_t kFieldModified = 1;
inline constexpr int32_t kFieldLastAccess = 2;
inline constexpr int32_t kFieldCreation = 4;

struct RunSettings {
    int32_t changeFields = 0;
    FolderMode folderMode = FolderMode::Normal;
    bool recurse = false;
    bool preview = false;
    bool confirmEach = false;
    bool changeReadOnly = false;
    bool quiet = false;
    bool fileFix = false;
    bool onlyFiles = false;
    bool onlyDirs = false;
    bool ignoreHidden = false;
    bool restoring = false;  // a line of a date report: no default parameters, exact paths, quiet
    bool utcDates = false;   // date parts name UTC, not local time
    std::vector<std::string> ignoreFiles{"THUMBS.DB", "DESKTOP.INI"};
    bool ignoreFilesReplaced = false;  // the first -IGNORE= replaces the two default names
    std::vector<std::string> ignoreDirs;
    std::string dateFormat = "M-D-Y";  // order of day, month and year in date=
    std::string shortDateFormat;       // pattern for writing dates (the date report)
    std::string fileSpec;              // the last specification named (set from the platform's default)
    std::vector<std::string> commandLineFileSpecs;  // every specification of the command line, in order
};

}  // namespace stampra
