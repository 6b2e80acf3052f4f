#pragma once

// Classes of zkwinui that other modules use are exported whole. A module that
// compiles zkwinui sources into itself defines ZKWINUI_COMPILED_IN: its copies
// then stay hidden, so they neither show in its exports nor bind to the
// shared library's copies inside the program.
#if defined(ZKWINUI_COMPILED_IN)
#define ZKWINUI_API
#else
#define ZKWINUI_API __attribute__((visibility("default")))
#endif
