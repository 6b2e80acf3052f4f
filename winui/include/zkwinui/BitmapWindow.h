// A child window that shows a picture file scaled to its client area.
#pragma once

#include "zkwinui/ZkWinuiExport.h"

#include "zksystem/BitmapResizer.h"

#include "plat/afx.h"

class ZKWINUI_API CBitmapWindow : public CWnd {
public:
    CBitmapWindow();
    ~CBitmapWindow() override;

    // Loads and scales the file to the client area; it shows at the next
    // paint. A file that cannot be read leaves the window unpainted.
    void Load(const char* bitmapFile);
    CBitmapResizer& GetResizer() { return mResizer; }

    int OnCreate(LPCREATESTRUCT createStruct);
    void OnSize(UINT type, int cx, int cy);
    void OnPaint();

protected:
    CBitmapResizer mResizer;

    DECLARE_MESSAGE_MAP()
};
