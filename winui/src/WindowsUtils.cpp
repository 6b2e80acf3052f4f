/*
 * Moves, swaps, shows and retitles windows, skipping null pointers and objects without a window
 * handle. Positions go through GetInParentRect, because MoveWindow expects a child's place in its
 * parent's client coordinates.
 */
#include "zkwinui/WindowsUtils.h"

#include <cstring>

bool UWindowsUtils::GetInParentRect(CWnd* window, CRect* rect)
{
    if (!window || !window->GetSafeHwnd() || !rect)
        return false;
    window->GetWindowRect(rect);
    if (CWnd* parent = window->GetParent())
        parent->ScreenToClient(rect);
    return true;
}

bool UWindowsUtils::AlignWindow(CWnd* reference, CWnd* window, EAlignWindow how)
{
    CRect anchor, moved;
    // Both rectangles are relative to their own parents, so the edges compare directly when the
    // two windows share one.
    if (!GetInParentRect(reference, &anchor) || !GetInParentRect(window, &moved))
        return false;
    switch (how) {
    case kAlignLeft:
        // Only the position shifts and the size stays: an anchor left of 30 and a moved left of 12
        // give an offset of 18.
        moved.OffsetRect(anchor.left - moved.left, 0);
        break;
    case kAlignRight:
        moved.OffsetRect(anchor.right - moved.right, 0);
        break;
    case kAlignTop:
        moved.OffsetRect(0, anchor.top - moved.top);
        break;
    case kAlignBottom:
        moved.OffsetRect(0, anchor.bottom - moved.bottom);
        break;
    }
    window->MoveWindow(&moved, TRUE);
    return true;
}

void UWindowsUtils::ShowWindow(CWnd* window, bool show)
{
    if (window && window->GetSafeHwnd())
        window->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void UWindowsUtils::EnableWindow(CWnd* window, bool enable)
{
    if (window && window->GetSafeHwnd())
        window->EnableWindow(enable ? TRUE : FALSE);
}

void UWindowsUtils::ReplaceWindow(CWnd* newWindow, CWnd* oldWindow)
{
    CRect place;
    if (!newWindow || !newWindow->GetSafeHwnd() || !GetInParentRect(oldWindow, &place))
        return;
    newWindow->MoveWindow(&place, TRUE);
    oldWindow->ShowWindow(SW_HIDE);
    newWindow->ShowWindow(SW_SHOW);
}

void UWindowsUtils::SetWindowTextA(CWnd* window, const char* text)
{
    if (!window || !window->GetSafeHwnd())
        return;
    if (!text)
        text = "";
    CString current;
    window->GetWindowText(current);
    // Setting equal text again would repaint the control for nothing, so the text is compared
    // first.
    if (std::strcmp(static_cast<LPCTSTR>(current), text) != 0)
        window->SetWindowText(text);
}
