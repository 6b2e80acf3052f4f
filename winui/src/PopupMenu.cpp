/*
 * Popup menu created by the first AddItem; items are inserted at position 0, so the last one added
 * appears on top, and PopupRight opens it at the cursor.
 */
#include "zkwinui/PopupMenu.h"

CPopupMenu::CPopupMenu() : mCreated(false) {}

CPopupMenu::~CPopupMenu()
{
    mMenu.DestroyMenu();
}

void CPopupMenu::Create()
{
    if (mCreated)
        return;
    mCreated = mMenu.CreatePopupMenu() != FALSE;
}

void CPopupMenu::AddItem(const char* text, ULONG commandId)
{
    Create();
    mMenu.InsertMenu(0, MF_BYPOSITION | MF_STRING, commandId, text);
}

void CPopupMenu::PopupRight(CWnd* owner)
{
    if (!mCreated)
        return;
    POINT pt{0, 0};
    GetCursorPos(&pt);
    mMenu.TrackPopupMenu(TPM_RIGHTALIGN, pt.x, pt.y, owner);
}
