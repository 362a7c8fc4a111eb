// Runs the walker in-process on the real platform, without the argument grammar:
//   walk_driver dirfix|report|quiet <folder/>
// dirfix: -R -QUIET -DIRFIX; report: -R -REPORT (modified field); quiet: -R -QUIET in normal
// mode with an empty change list (the walk and the records, no writes).
#include <cstdio>
#include <cstring>

#include "run/RunContext.h"
#include "files/Walker.h"
#include "platform/SystemPlatform.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: walk_driver dirfix|report|quiet <folder/>\n");
        return 2;
    }
    auto parts = stampra::makeSystemParts(argc, argv);
    stampra::Platform platform = parts.platform();
    stampra::RunContext run(platform);
    run.settings.recurse = true;
    run.settings.changeFields = stampra::kFieldModified;
    if (std::strcmp(argv[1], "dirfix") == 0) {
        run.settings.folderMode = stampra::FolderMode::DirFix;
        run.settings.quiet = true;
        run.settings.changeFields = 0;
    } else if (std::strcmp(argv[1], "report") == 0) {
        run.settings.folderMode = stampra::FolderMode::Report;
    } else {
        run.settings.quiet = true;
    }
    stampra::FILETIME oldest, newest;
    stampra::WalkFolder(run, argv[2], "*.*", oldest, newest);
    stampra::ApplyTopFolderRule(run, argv[2], oldest, newest);
    platform.console().flushStdout();
    return run.failureReported ? 1 : 0;
}
