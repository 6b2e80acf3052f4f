#pragma once

#include "zkbase/ZkBaseExport.h"

// Classes of zkmedia that other modules use are exported whole. A module that
// compiles zkmedia sources into itself defines ZKMEDIA_COMPILED_IN: its copies
// then stay hidden, so they neither show in its exports nor bind to the
// shared library's copies inside the program.
#if defined(ZKMEDIA_COMPILED_IN)
#define ZKMEDIA_API
#else
#define ZKMEDIA_API __attribute__((visibility("default")))
#endif
