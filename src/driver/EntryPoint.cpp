// The program's entry point: trap unhandled errors, make the real platform, start the
// diagnostic units, run.
#include "CommonUtils/Diagnostics.h"
#include "driver/Main.h"
#include "driver/WinErrTrap.h"
#include "platform/SystemPlatform.h"

namespace {

int Start(int argc, char** argv) {
    auto parts = stampra::makeSystemParts(argc, argv);
    stampra::Platform platform = parts.platform();
    stampra::SetErrorReportCommandLine(platform.env().arguments());
    if (stampra::WritesNoLogs(platform.env())) return stampra::RunProgram(platform);
    stampra::Diagnostics diagnostics(platform);
    return stampra::RunProgram(platform);
}

}  // namespace

#ifdef _WIN32
int wmain(int, wchar_t**) { return stampra::RunTrapped(Start, 0, nullptr); }
#else
int main(int argc, char** argv) { return stampra::RunTrapped(Start, argc, argv); }
#endif
