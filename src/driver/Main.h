// The run sequence of one program start, against whatever platform it is handed.
#pragma once
#include "platform/Platform.h"

namespace stampra {

// Runs the program once and returns its exit code.
int RunProgram(Platform& platform);

}  // namespace stampra
