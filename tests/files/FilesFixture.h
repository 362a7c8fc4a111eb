// A run against the in-memory platform, with helpers to build trees and to walk them.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "run/RunContext.h"
#include "files/Walker.h"
#include "support/MemPlatform.h"

namespace stampra::test {

// Hours after a fixed day in 2010, as a file time.
inline FILETIME Hours(int h) { return FILETIME{129000000000000000ULL + uint64_t(h) * 36000000000ULL}; }

inline KeyPress Key(char c) { return KeyPress{static_cast<uint8_t>(c), 0}; }

class FilesTest : public testing::Test {
protected:
    MemPlatform p;
    RunContext run{p};
    MemFileSystem& fs = p.memFiles;
    FaultyFileSystem& faults = p.faults;
    MemConsole& con = p.memConsole;
    RunSettings& s = run.settings;

    FilesTest() { s.changeFields = kFieldModified; }

    // One file specification, as the run does it: the walk, then the top-folder rule. Each call
    // is a run of its own: what earlier calls walked is forgotten.
    void Walk(const std::string& folder = "top/", const std::string& mask = "*.*") {
        run.walkedFolders.reset();
        FILETIME oldest, newest;
        WalkFolder(run, folder, mask, oldest, newest);
        ApplyTopFolderRule(run, folder, oldest, newest);
    }

    // A file whose modified time is earlier than its creation time, so the file fix changes it.
    void AddStale(const std::string& path, uint32_t attributes = 0) {
        fs.addFile(path, Hours(1), Hours(5), Hours(9), attributes);
    }

    std::vector<std::string> LogOf(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& l : faults.log)
            if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l);
        return out;
    }
    // Paths whose times were written.
    std::vector<std::string> Written() const {
        std::vector<std::string> out;
        for (const auto& l : LogOf("setTimes ")) out.push_back(l.substr(9, l.find(' ', 9) - 9));
        return out;
    }
};

}  // namespace stampra::test
