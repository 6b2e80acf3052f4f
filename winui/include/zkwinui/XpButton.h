// The skinned icon button: drawn from a strip of five faces (bitmap 10088:
// 0 focused, 1 default, 2 normal, 3 pressed, 4 disabled) stretched onto the
// button with fixed 4-pixel borders, its corners cut like the faces'
// corners, then its icon (greyed when disabled) or its text centred on it.
// The strip is shared by every live button. Without the strip the button
// draws as a plain push button. The control needs the owner-draw style.
#pragma once

#include "zkwinui/TooltipButton.h"
#include "zkwinui/ZkWinuiExport.h"

#include "plat/afx.h"

class ZKWINUI_API CXpButton : public CTooltipButton {
public:
    enum { kFaceCount = 5, kBorder = 4, kFacesId = 10088 };

    CXpButton();
    ~CXpButton() override;

    // Takes the shared strip (the first button loads it).
    void Load();
    // Drops the region and the share of the strip (the last button frees it).
    void Unload();
    // Builds the window region from the strip's corners (once); false
    // without a strip.
    bool LoadRegion();
    void UnloadRegion();

    // Puts the icon on the button; answers the previous image.
    HICON SetIcon(HICON icon);

    // Bytes per pixel: 8 gives 1, 15 and 16 give 2, 24 gives 3, 32 gives 4,
    // any other 0.
    static unsigned long GetPixelSize(unsigned short bitsPerPixel);
    // The face for the state: disabled 4, else pressed 3, else focused 0,
    // else default 1, else 2.
    static int GetDrawIndex(bool pressed, bool focused, bool disabled, bool isDefault);
    // Removes from `region` the corner pixels of a `width` x `height`
    // button whose pixel in the face's 4 x 4 corners equals the key colour
    // (the strip's first pixel, compared over `pixelSize` bytes: with 0
    // every corner pixel matches). `bits` are the strip's rows, `stride`
    // bytes each, top row first.
    static void CutCorners(CRgn& region, const BYTE* bits, long stride, unsigned long pixelSize, int faceWidth,
                           int faceHeight, int width, int height);

    bool DrawButton(CDC* dc, int face);
    void DrawInfo(CDC* dc, bool pressed, bool disabled);
    void BuildDisabledIcon();

    void DrawItem(LPDRAWITEMSTRUCT item) override;

    CRgn& GetRegion() { return mRegion; }
    HICON GetGreyIcon() const { return mGreyIcon; }

    static CBitmap sButtonBitmap;
    static int sButtonBitmapWidth;
    static int sButtonBitmapHeight;
    static CDC sButtonDc;
    static int sReferenceCount;

protected:
    int OnCreate(LPCREATESTRUCT create);
    void OnSize(UINT type, int cx, int cy);
    void OnClose();
    void OnDestroy();

    int mIconWidth;
    int mIconHeight;
    CRgn mRegion;
    HICON mGreyIcon;

    DECLARE_MESSAGE_MAP()
};
