#pragma once

// Classes of zkengine that other modules use are exported whole. A module
// that compiles zkengine sources into itself (a filter module) defines
// ZKENGINE_COMPILED_IN: its copies then stay hidden, so they neither show in
// its exports nor bind to the shared library's copies inside the program.
#if defined(ZKENGINE_COMPILED_IN)
#define ZKENGINE_API
#else
#define ZKENGINE_API __attribute__((visibility("default")))
#endif
