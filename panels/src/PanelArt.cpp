/*
 * Finds the module holding the icon through the MFC resource search, loads it at 16 by 16 pixels
 * and sets it on the button.
 */
#include "PanelArt.h"

namespace ZkPanels {

void SetButtonIcon(CButton& button, unsigned iconId)
{
    if (!button.GetSafeHwnd())
        return;
    LPCTSTR name = MAKEINTRESOURCEA(iconId);
    HINSTANCE module = AfxFindResourceHandle(name, RT_GROUP_ICON);
    HICON icon = static_cast<HICON>(::LoadImageA(module, name, IMAGE_ICON, 16, 16, 0));
    if (icon)
        button.SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
}

} // namespace ZkPanels
