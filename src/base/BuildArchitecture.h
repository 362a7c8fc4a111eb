#pragma once

namespace stampra {

// "x64" on the build this program was compiled for.
const char* BuildArchitecture();

}  // namespace stampra
