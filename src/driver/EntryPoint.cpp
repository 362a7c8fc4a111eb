// The program's entry point: make the real platform and run.
#include "driver/Main.h"
#include "platform/SystemPlatform.h"

#ifdef _WIN32
int wmain(int, wchar_t**) {
    auto platform = stampra::makeSystemPlatform(0, nullptr);
    return stampra::RunProgram(*platform);
}
#else
int main(int argc, char** argv) {
    auto platform = stampra::makeSystemPlatform(argc, argv);
    return stampra::RunProgram(*platform);
}
#endif
