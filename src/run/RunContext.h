// Everything one run of the program shares: the platform, the run settings, the change list,
// the entry in hand and whether a failure was reported.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "run/RunSettings.h"
#include "platform/Platform.h"

namespace stampra {

class TChange;
struct WalkedFolders;

// What the run did with the entries its file patterns reached, for the closing summary.
struct RunTally {
    uint32_t reached = 0;  // entries the file patterns matched, ignored ones included
    uint32_t changed = 0;
    uint32_t readOnly = 0;
    uint32_t ignored = 0;
    uint32_t sameDate = 0;
    uint32_t answeredNo = 0;
    uint32_t notFile = 0;
    uint32_t notFolder = 0;
    uint32_t failed = 0;
};

struct RunContext {
    explicit RunContext(Platform& p);
    ~RunContext();
    RunContext(const RunContext&) = delete;
    RunContext& operator=(const RunContext&) = delete;

    Platform& platform;
    RunSettings settings;
    std::vector<std::unique_ptr<TChange>> changeList;
    EntryRecord* currentEntry = nullptr;
    bool failureReported = false;            // at least one "Error with" line: exit code 1
    bool creationUnsupportedReported = false;  // said once per run where creation dates cannot be set
    std::unique_ptr<WalkedFolders> walkedFolders;  // what the walks of this run have done
    RunTally tally;
    uint32_t failures = 0;  // failures said so far: an entry failed when its step added one

    // One entry walked: on a terminal console with standard output elsewhere, a long run keeps
    // one line of progress, redrawn in place a few times a second.
    void entryWalked() {
        if ((++progress_.entries & 63) == 0) drawProgress();
    }
    // Erases the progress line, before any other console text and at the end of the run.
    void endProgress();

    void consoleWrite(std::string_view text);
    void consoleWriteLine(std::string_view text);
    void stdoutLine(std::string_view line);
    // "Error with <call> - <system text>" on the console channel, or "Error with <call> -
    // <subject> - <system text>" where no line before names what failed; marks the run as failed.
    void reportError(std::string_view call, uint32_t code, std::string_view subject = {});
    // A failure said in a line of its own: exit code 1, and counted for the summary.
    void markFailed() {
        failureReported = true;
        ++failures;
    }

private:
    struct Progress {
        uint64_t entries = 0;
        int state = 0;            // 0 not asked yet, 1 shown where due, -1 never in this run
        uint64_t start = 0;       // when the first entries were done, in 100-ns ticks
        uint64_t lastDraw = 0;
        size_t width = 0;         // of the line on the console now; 0: none drawn
    };
    void drawProgress();
    Progress progress_;
};

}  // namespace stampra
