#pragma once

#include "plat/afx.h"
#include "zkwinui/ZkWinuiExport.h"

// A popup menu that opens at the mouse. Items added later are shown above
// the earlier ones.
class ZKWINUI_API CPopupMenu
{
public:
    CPopupMenu();
    virtual ~CPopupMenu();
    CPopupMenu(const CPopupMenu&) = delete;
    CPopupMenu& operator=(const CPopupMenu&) = delete;

    // Makes the menu, once.
    void Create();
    // Puts the item at the top of the menu.
    void AddItem(const char* text, ULONG commandId);
    // Shows the menu with its right edge at the mouse pointer; the command
    // chosen (with the left button) goes to the owner as WM_COMMAND. Nothing
    // before the menu is made.
    void PopupRight(CWnd* owner);

private:
    CMenu mMenu;
    bool mCreated;
};
