// Freezes a window's painting for the lifetime of the scope. Locks are
// counted by the platform, so scopes nest: each one removes only the lock it
// took. A scope whose lock was refused (another window is locked) unlocks
// nothing. A copy takes a lock of its own on the same window.
#pragma once

#include "zkwinui/ZkWinuiExport.h"

#include "plat/afx.h"

class ZKWINUI_API StWindowUpdate {
public:
    explicit StWindowUpdate(CWnd* window);
    StWindowUpdate(const StWindowUpdate& other);
    StWindowUpdate& operator=(const StWindowUpdate&) = delete;
    virtual ~StWindowUpdate();

    bool IsLocked() const { return mLocked; }

private:
    CWnd* mWindow;
    bool mLocked;
};
