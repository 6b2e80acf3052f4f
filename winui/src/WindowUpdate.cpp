/*
 * Holds a window's redraw lock for the object's lifetime: a copy tries for a lock of its own, and
 * the destructor releases only what its own object obtained.
 */
#include "zkwinui/WindowUpdate.h"

namespace {

bool Lock(CWnd* window)
{
    return window && window->GetSafeHwnd() && ::LockWindowUpdate(window->GetSafeHwnd());
}

} // namespace

StWindowUpdate::StWindowUpdate(CWnd* window) : mWindow(window), mLocked(Lock(window)) {}

StWindowUpdate::StWindowUpdate(const StWindowUpdate& other)
    : mWindow(other.mWindow), mLocked(other.mLocked && Lock(other.mWindow))
{
}

StWindowUpdate::~StWindowUpdate()
{
    if (mLocked)
        ::LockWindowUpdate(nullptr);
}
