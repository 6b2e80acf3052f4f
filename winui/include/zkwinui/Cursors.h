// Cursor scopes: each shows its cursor from construction and restores the
// cursor that showed before at destruction.
//
// The wait cursor stays while the operation pumps messages: for as long as
// a wait scope lives, the calling thread's top-level windows that existed
// when the outermost scope began answer WM_SETCURSOR with the wait cursor,
// so moving the pointer over them or their children does not bring back
// their own cursors. Windows made during the wait show their own.
#pragma once

#include "zkwinui/ZkWinuiExport.h"

#include "plat/gdi.h"
#include "plat/user.h"

// The four-headed sizing arrow.
class ZKWINUI_API StSelectCursor {
public:
    StSelectCursor();
    StSelectCursor(const StSelectCursor&) = delete;
    StSelectCursor& operator=(const StSelectCursor&) = delete;
    virtual ~StSelectCursor();

private:
    HCURSOR mPrevious;
};

class ZKWINUI_API StWaitCursor {
public:
    StWaitCursor();
    StWaitCursor(const StWaitCursor&) = delete;
    StWaitCursor& operator=(const StWaitCursor&) = delete;
    virtual ~StWaitCursor();

    // Whether a wait scope lives on the calling thread.
    static bool IsWaiting();

private:
    HCURSOR mPrevious;
};
