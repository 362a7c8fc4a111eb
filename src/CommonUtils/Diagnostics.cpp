// Seam: the diagnostics work replaces this file.
#include "CommonUtils/Diagnostics.h"

namespace stampra {

Diagnostics::Diagnostics(Platform& platform) : platform_(platform) {}
Diagnostics::~Diagnostics() = default;

}  // namespace stampra
