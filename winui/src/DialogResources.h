// The toolkit's own resources: its dialogs find their templates and
// bitmaps in this library's module, whatever the program's resource
// module is.
#pragma once

#include "plat/afx.h"

class UDialogResources {
public:
    // This library's module handle.
    static HINSTANCE GetModule();
    // The dialog template `id` of this library; null when it has none.
    static LPCDLGTEMPLATE GetTemplate(UINT id);
    // A new bitmap of this library's resources; null when there is none.
    static HBITMAP LoadBitmap(UINT id);
};
