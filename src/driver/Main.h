// The run sequence of one program start, against whatever platform it is handed.
#pragma once
#include <functional>
#include <string>

#include "run/RunContext.h"
#include "platform/Platform.h"

namespace stampra {

// What is done with one file specification once it is split into folder and mask. The
// default walks the folder and applies the top-folder rule.
using FileSpecProcessor =
    std::function<void(RunContext& run, const std::string& folder, const std::string& mask)>;

// Runs the program once and returns its exit code.
int RunProgram(Platform& platform, const FileSpecProcessor& processor = {});

// A start that only shows the version or the usage text: it writes no logs.
bool WritesNoLogs(Environment& env);

struct SplitSpec {
    std::string folder;  // always ends in the platform's separator
    std::string mask;
};
SplitSpec SplitFileSpec(const std::string& spec, const PathRules& rules);

// The run over the file specifications (standard input's list when it is redirected).
void RunFileSpecs(RunContext& run, const FileSpecProcessor& processor = {});

}  // namespace stampra
