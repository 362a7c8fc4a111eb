// Shared helpers of the test programs live in this library; see MemPlatform.h.
#include "support/MemPlatform.h"
