/*
 * Looks up zkwinui.dll by name on each call and reads templates and bitmaps from it; the lookup
 * neither loads the library nor adds a reference, so the handle must not be freed.
 */
#include "DialogResources.h"

HINSTANCE UDialogResources::GetModule()
{
    return ::GetModuleHandleA("zkwinui.dll");
}

LPCDLGTEMPLATE UDialogResources::GetTemplate(UINT id)
{
    HINSTANCE module = GetModule();
    if (!module)
        return nullptr;
    HRSRC found = ::FindResourceA(module, MAKEINTRESOURCEA(id), RT_DIALOG);
    HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
    return loaded ? static_cast<LPCDLGTEMPLATE>(::LockResource(loaded)) : nullptr;
}

HBITMAP UDialogResources::LoadBitmap(UINT id)
{
    HINSTANCE module = GetModule();
    return module ? ::LoadBitmapA(module, MAKEINTRESOURCEA(id)) : nullptr;
}
