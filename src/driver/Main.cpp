#include "driver/Main.h"

#include "driver/Error.h"
#include "driver/RunContext.h"

namespace stampra {

int RunProgram(Platform& platform) {
    RunContext run(platform);
    try {
        run.consoleWriteLine("Done");
    } catch (const StampraError& e) {
        run.consoleWriteLine(e.what());
        return 1;
    } catch (const ProgramExit& e) {
        return e.code;
    }
    return run.failureReported ? 1 : 0;
}

}  // namespace stampra
