/*
 * Moves and resizes a child window along with its parent. SetWindow records the child's rectangle
 * and the parent's client area; Move shifts each edge by a share of the parent's growth. The
 * shares are in 256ths: 0 keeps an edge in place and 256 follows the growth in full.
 */
#include "zkwinui/WindowLocator.h"

#include "zkwinui/WindowsUtils.h"

#include <cstdint>

CWindowLocator::CWindowLocator()
    : mWindow(nullptr), mParentRect{0, 0, 0, 0}, mWindowRect{0, 0, 0, 0}, mLeft(0), mRight(100), mTop(0), mBottom(100)
{
}

CWindowLocator::CWindowLocator(const CWindowLocator& other) = default;

CWindowLocator& CWindowLocator::operator=(const CWindowLocator& other) = default;

CWindowLocator::~CWindowLocator() = default;

void CWindowLocator::SetWindow(CWnd* window)
{
    mWindow = window;
    if (!window)
        return;
    CRect inParent;
    if (UWindowsUtils::GetInParentRect(window, &inParent))
        mWindowRect = inParent;
    if (CWnd* parent = window->GetParent())
        parent->GetClientRect(&mParentRect);
}

namespace {

// Each term shifted on its own: rounding toward minus infinity.
LONG Share(LONG size, USHORT weight)
{
    // At the largest weight, 65535, sizes up to 32768 still fit the 32-bit product.
    return static_cast<LONG>((static_cast<int32_t>(size) * static_cast<int32_t>(weight)) >> 8);
}

} // namespace

void CWindowLocator::Move()
{
    if (!mWindow || !mWindow->GetSafeHwnd())
        return;
    CWnd* parent = mWindow->GetParent();
    if (!parent)
        return;
    CRect client;
    parent->GetClientRect(&client);
    LONG width = client.Width(), height = client.Height();
    LONG width0 = mParentRect.right - mParentRect.left, height0 = mParentRect.bottom - mParentRect.top;
    // Starts from the recorded rectangles, not the present ones, so rounding does not pile up over
    // many resizes. With weight 100 and a parent grown from 400 to 600, an edge moves by 234 - 156
    // = 78.
    LONG left = mWindowRect.left + Share(width, mLeft) - Share(width0, mLeft);
    LONG top = mWindowRect.top + Share(height, mTop) - Share(height0, mTop);
    LONG right = mWindowRect.right + Share(width, mRight) - Share(width0, mRight);
    LONG bottom = mWindowRect.bottom + Share(height, mBottom) - Share(height0, mBottom);
    mWindow->MoveWindow(left, top, right - left, bottom - top, TRUE);
}
