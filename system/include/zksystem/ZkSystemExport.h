#pragma once

#include "plat/kernel/types.h"

// Classes of zksystem that other modules use are exported whole. A module that
// compiles zksystem sources into itself defines ZKSYSTEM_COMPILED_IN: its copies
// then stay hidden, so they neither show in its exports nor bind to the
// shared library's copies inside the program.
#if defined(ZKSYSTEM_COMPILED_IN)
#define ZKSYSTEM_API
#else
#define ZKSYSTEM_API __attribute__((visibility("default")))
#endif
