// Any bytes as a command line, default parameters and option variable: the whole program runs
// in memory over a small tree and must end with 0 or 1, never crash or hang.
#include <cstdlib>
#include <string>

#include "commandline/ArgSplit.h"
#include "driver/Main.h"
#include "support/MemPlatform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    // Three sources cut from one input at the first two NUL bytes.
    const size_t a = input.find('\0');
    const size_t b = a == std::string::npos ? std::string::npos : input.find('\0', a + 1);
    stampra::test::MemPlatform p;
    p.memEnv.args = stampra::SplitCommandLine(input.substr(0, a));
    if (p.memEnv.args.empty()) p.memEnv.args.push_back("stampra");
    if (a != std::string::npos) p.memEnv.defaults = input.substr(a + 1, b == std::string::npos ? b : b - a - 1);
    if (b != std::string::npos) p.memEnv.optionVar = input.substr(b + 1);
    p.memConsole.keysAvailable = false;
    p.memFiles.addFile("./a.txt", stampra::FILETIME{132000000000000000ULL});
    p.memFiles.addFolder("./sub");
    p.memFiles.addFile("./sub/b.jpg", stampra::FILETIME{132000000000000000ULL});
    const int code = stampra::RunProgram(p);
    if (code != 0 && code != 1) std::abort();
    return 0;
}
