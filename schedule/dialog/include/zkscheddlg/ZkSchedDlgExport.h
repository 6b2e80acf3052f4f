#pragma once

// Classes of zkscheddlg that other modules use are exported whole. A module
// that compiles zkscheddlg sources into itself defines ZKSCHEDDLG_COMPILED_IN:
// its copies then stay hidden.
#if defined(ZKSCHEDDLG_COMPILED_IN)
#define ZKSCHEDDLG_API
#else
#define ZKSCHEDDLG_API __attribute__((visibility("default")))
#endif
