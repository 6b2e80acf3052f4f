// Error codes the windowing area reports through SetLastError: they are
// the kernel's (plat/kernel/error.h).
#pragma once

#include "plat/kernel/error.h"
