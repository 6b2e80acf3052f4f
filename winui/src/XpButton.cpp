/*
 * Draws an owner-drawn button from a bitmap strip that holds its faces side by side. All buttons
 * share the strip and the memory DC it is selected into, counted by sReferenceCount, while each
 * has its own region with the corner pixels cut out. DrawItem turns the item state into a face,
 * makes sure of the region through LoadRegion, then lets DrawButton paint the background and
 * DrawInfo the icon or caption. Without a strip it falls back to a standard push button. Size
 * changes discard the region and build it again.
 */
#include "zkwinui/XpButton.h"

#include "zksystem/BitmapUtils.h"


#include <string.h>

#include <memory>
#include <new>

BEGIN_MESSAGE_MAP(CXpButton, CTooltipButton)
ON_WM_SIZE()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_CREATE()
END_MESSAGE_MAP()

CBitmap CXpButton::sButtonBitmap;
int CXpButton::sButtonBitmapWidth = 0;
int CXpButton::sButtonBitmapHeight = 0;
CDC CXpButton::sButtonDc;
// Counts the buttons alive, including those created when the strip could not be loaded.
int CXpButton::sReferenceCount = 0;

CXpButton::CXpButton() : mIconWidth(0), mIconHeight(0), mGreyIcon(nullptr)
{
    Load();
}

CXpButton::~CXpButton()
{
    Unload();
    if (mGreyIcon)
        ::DestroyIcon(mGreyIcon);
    mRegion.DeleteObject();
}

void CXpButton::Load()
{
    // Only the first button loads the strip. After a failure the count stays raised, so later
    // buttons find no bitmap and DrawItem uses the plain look.
    if (sReferenceCount++ != 0)
        return;
    LPCSTR name = MAKEINTRESOURCEA(kFacesId);
    HBITMAP strip = ::LoadBitmapA(AfxFindResourceHandle(name, RT_BITMAP), name);
    if (!strip || !sButtonBitmap.Attach(strip))
        return;
    BITMAP bm{};
    sButtonBitmap.GetBitmap(&bm);
    // The strip is divided evenly: 90 pixels with five faces would give faces 18 wide.
    sButtonBitmapWidth = bm.bmWidth / kFaceCount;
    sButtonBitmapHeight = bm.bmHeight;
    if (!sButtonDc.m_hDC) {
        CClientDC screen(nullptr);
        sButtonDc.CreateCompatibleDC(&screen);
    }
    if (sButtonDc.m_hDC)
        ::SelectObject(sButtonDc.m_hDC, sButtonBitmap.m_hObject);
}

void CXpButton::Unload()
{
    UnloadRegion();
    if (sReferenceCount-- != 1)
        return;
    // The DC goes first, because GDI does not delete a bitmap that is still selected into one.
    if (sButtonDc.m_hDC)
        sButtonDc.DeleteDC();
    sButtonBitmap.DeleteObject();
}

// Gives the bytes of one pixel; 15-bit colour still occupies two.
unsigned long CXpButton::GetPixelSize(unsigned short bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 8: return 1;
    case 15:
    case 16: return 2;
    case 24: return 3;
    case 32: return 4;
    default: return 0;
    }
}

// The order of the tests decides when several states hold: a button both pressed and focused gets
// 3, and a disabled one gets 4 whatever else is set.
int CXpButton::GetDrawIndex(bool pressed, bool focused, bool disabled, bool isDefault)
{
    if (disabled)
        return 4;
    if (pressed)
        return 3;
    if (focused)
        return 0;
    if (isDefault)
        return 1;
    return 2;
}

// Takes the strip's very first pixel as the colour of the outside and removes every corner pixel
// of the first face that equals it. The region must start as the full rectangle: XOR with a
// one-pixel region then takes that pixel out.
void CXpButton::CutCorners(CRgn& region, const BYTE* bits, long stride, unsigned long pixelSize, int faceWidth,
                           int faceHeight, int width, int height)
{
    if (!bits || faceWidth < kBorder || faceHeight < kBorder)
        return;
    const int columns[] = {0, 1, 2, 3, faceWidth - 4, faceWidth - 3, faceWidth - 2, faceWidth - 1};
    const int rows[] = {0, 1, 2, 3, faceHeight - 4, faceHeight - 3, faceHeight - 2, faceHeight - 1};
    for (int row : rows) {
        for (int column : columns) {
            const BYTE* pixel = bits + static_cast<long>(row) * stride + static_cast<long>(column) * pixelSize;
            if (memcmp(pixel, bits, pixelSize) != 0)
                continue;
            // Columns near the left edge keep their place, the others keep their distance from the
            // right edge. With a face 20 wide and a button 100 wide, column 18 lands on 98. Rows
            // work the same way.
            const int x = column < kBorder ? column : width - faceWidth + column;
            const int y = row < kBorder ? row : height - faceHeight + row;
            CRgn dot;
            if (dot.CreateRectRgn(x, y, x + 1, y + 1))
                region.CombineRgn(&region, &dot, RGN_XOR);
        }
    }
}

// Returns true when a region exists or could be built, and false without a strip or window. It
// leaves an existing region alone, so a new size needs UnloadRegion first.
bool CXpButton::LoadRegion()
{
    if (!sButtonBitmap.m_hObject)
        return false;
    if (mRegion.m_hObject)
        return true;
    if (!GetSafeHwnd())
        return false;
    BITMAP bm{};
    if (!sButtonBitmap.GetBitmap(&bm))
        return false;
    // Called with no buffer, GetBitmapBits returns the number of bytes needed.
    const LONG total = sButtonBitmap.GetBitmapBits(0, nullptr);
    if (total <= 0 || bm.bmHeight <= 0)
        return false;
    std::unique_ptr<BYTE[]> bits(new (std::nothrow) BYTE[static_cast<size_t>(total)]);
    if (!bits || sButtonBitmap.GetBitmapBits(static_cast<DWORD>(total), bits.get()) != static_cast<DWORD>(total))
        return false;
    // Dividing the total by the rows includes any row padding: 5400 bytes over 20 rows give 270 a
    // row.
    const long stride = total / bm.bmHeight;

    CRect client;
    GetClientRect(&client);
    if (!mRegion.CreateRectRgn(0, 0, client.Width(), client.Height()))
        return false;
    CutCorners(mRegion, bits.get(), stride, GetPixelSize(bm.bmBitsPixel), sButtonBitmapWidth, sButtonBitmapHeight,
               client.Width(), client.Height());

    // The window takes ownership of the region it is given: it gets a copy,
    // and this button keeps its own for clipping.
    CRgn window;
    // After SetWindowRgn succeeds the system owns the handle, so Detach keeps the CRgn destructor
    // from deleting it. On failure the destructor frees the copy.
    if (window.CreateRectRgn(0, 0, 0, 0) && window.CopyRgn(&mRegion) != ERROR &&
        ::SetWindowRgn(m_hWnd, static_cast<HRGN>(window.m_hObject), TRUE))
        window.Detach();
    ModifyStyle(0, WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    return true;
}

// Drops only the button's own clipping copy; the region already given to the window stays in
// force.
void CXpButton::UnloadRegion()
{
    if (mRegion.m_hObject)
        mRegion.DeleteObject();
}

HICON CXpButton::SetIcon(HICON icon)
{
    // Zero marks the size as unknown, so the next DrawInfo measures the new icon. The previous
    // icon is returned to the caller.
    mIconWidth = 0;
    mIconHeight = 0;
    return reinterpret_cast<HICON>(SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon)));
}

bool CXpButton::DrawButton(CDC* dc, int face)
{
    if (!dc || !sButtonDc.m_hDC)
        return false;
    CRect client;
    GetClientRect(&client);
    const int w = client.Width();
    const int h = client.Height();
    const int fw = sButtonBitmapWidth;
    const int fh = sButtonBitmapHeight;
    const int b = kBorder;
    // Left edge of the wanted face in the strip: face 3 with faces 18 wide starts at 54.
    const int sx = face * fw;
    CDC* src = &sButtonDc;

    if (mRegion.m_hObject)
        dc->SelectClipRgn(&mRegion);
    // Rows and columns dropped while shrinking are skipped, not combined
    // into the kept ones.
    const int oldMode = dc->SetStretchBltMode(COLORONCOLOR);
    // Corners as they are.
    dc->BitBlt(0, 0, b, b, src, sx, 0, SRCCOPY);
    // The corners are copied unscaled so that their rounding keeps its shape at any button size.
    // With a border of 4, a face 20 wide and a button 100 wide, the middle 12 columns are later
    // stretched over 92.
    dc->BitBlt(w - b, 0, b, b, src, sx + fw - b, 0, SRCCOPY);
    dc->BitBlt(0, h - b, b, b, src, sx, fh - b, SRCCOPY);
    dc->BitBlt(w - b, h - b, b, b, src, sx + fw - b, fh - b, SRCCOPY);
    // Edges stretched along, then the centre both ways.
    dc->StretchBlt(b, 0, w - 2 * b, b, src, sx + b, 0, fw - 2 * b, b, SRCCOPY);
    dc->StretchBlt(b, h - b, w - 2 * b, b, src, sx + b, fh - b, fw - 2 * b, b, SRCCOPY);
    dc->StretchBlt(0, b, b, h - 2 * b, src, sx, b, b, fh - 2 * b, SRCCOPY);
    dc->StretchBlt(w - b, b, b, h - 2 * b, src, sx + fw - b, b, b, fh - 2 * b, SRCCOPY);
    dc->StretchBlt(b, b, w - 2 * b, h - 2 * b, src, sx + b, b, fw - 2 * b, fh - 2 * b, SRCCOPY);
    if (oldMode)
        dc->SetStretchBltMode(oldMode);
    // Also removes the clip that DrawItem selected, so the icon or caption drawn next is not
    // clipped to the region.
    dc->SelectClipRgn(nullptr);
    return true;
}

// Makes the grey version of the current icon once, for drawing in the disabled state.
void CXpButton::BuildDisabledIcon()
{
    HICON icon = reinterpret_cast<HICON>(SendMessage(BM_GETIMAGE, IMAGE_ICON));
    if (!icon || mGreyIcon)
        return;
    ICONINFO info{};
    if (!::GetIconInfo(icon, &info))
        return;
    if (info.hbmColor) {
        UBitmapUtils::MakeMonochrome(info.hbmColor);
        mGreyIcon = ::CreateIconIndirect(&info);
    }
    // GetIconInfo hands out copies of both bitmaps that the caller must delete, and
    // CreateIconIndirect has made its own copies by now.
    if (info.hbmColor)
        ::DeleteObject(info.hbmColor);
    if (info.hbmMask)
        ::DeleteObject(info.hbmMask);
}

void CXpButton::DrawInfo(CDC* dc, bool pressed, bool disabled)
{
    if (!dc)
        return;
    CRect content;
    GetClientRect(&content);
    // The pressed rectangle loses two pixels at the left and top only, the normal one loses one on
    // each side. The centre thus moves one pixel right and down when pressed.
    if (pressed) {
        content.left += 2;
        content.top += 2;
    } else {
        content.DeflateRect(1, 1);
    }

    HICON icon = reinterpret_cast<HICON>(SendMessage(BM_GETIMAGE, IMAGE_ICON));
    if (icon) {
        BuildDisabledIcon();
        if (mIconWidth == 0 || mIconHeight == 0) {
            // The system size stands in when the icon has no colour bitmap; the mask alone would
            // mislead, as it then holds two images stacked.
            mIconWidth = ::GetSystemMetrics(SM_CXICON);
            mIconHeight = ::GetSystemMetrics(SM_CYICON);
            ICONINFO info{};
            if (::GetIconInfo(icon, &info)) {
                BITMAP bm{};
                if (info.hbmColor && ::GetObjectA(info.hbmColor, sizeof bm, &bm)) {
                    mIconWidth = bm.bmWidth;
                    mIconHeight = bm.bmHeight;
                }
                if (info.hbmColor)
                    ::DeleteObject(info.hbmColor);
                if (info.hbmMask)
                    ::DeleteObject(info.hbmMask);
            }
        }
        HICON shown = disabled && mGreyIcon ? mGreyIcon : icon;
        // Centres the icon: in a client width of 80 with a 32-pixel icon, x is 24 normally and 25
        // when pressed.
        const int x = (content.left + content.right - mIconWidth + 1) >> 1;
        const int y = (content.top + content.bottom - mIconHeight + 1) >> 1;
        ::DrawIconEx(dc->m_hDC, x, y, shown, mIconWidth, mIconHeight, 0, nullptr, DI_NORMAL);
        // An icon replaces the caption; the text below is drawn only without one.
        return;
    }

    CString text;
    GetWindowText(text);
    dc->SetTextColor(disabled ? RGB(128, 128, 128) : RGB(16, 16, 16));
    dc->SetBkMode(TRANSPARENT);
    dc->DrawText(text, &content, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc->SetBkMode(OPAQUE);
}

void CXpButton::DrawItem(LPDRAWITEMSTRUCT item)
{
    if (!item)
        return;
    CDC* dc = CDC::FromHandle(item->hDC);
    if (!dc)
        return;
    const UINT state = item->itemState;
    const bool pressed = (state & ODS_SELECTED) != 0;
    const bool disabled = (state & ODS_DISABLED) != 0;
    const int face = GetDrawIndex(pressed, (state & ODS_FOCUS) != 0, disabled, (state & ODS_DEFAULT) != 0);

    // Tried at each paint, because the region may be absent after a failed attempt or an earlier
    // unload.
    if (!LoadRegion()) {
        // No strip: a plain push button.
        CRect rect(item->rcItem);
        UINT look = DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0) | (disabled ? DFCS_INACTIVE : 0);
        dc->DrawFrameControl(&rect, DFC_BUTTON, look);
        DrawInfo(dc, pressed, disabled);
        return;
    }
    dc->SelectClipRgn(&mRegion);
    DrawButton(dc, face);
    DrawInfo(dc, pressed, disabled);
    dc->SelectClipRgn(nullptr);
}

int CXpButton::OnCreate(LPCREATESTRUCT create)
{
    // The base class must accept the window first, and -1 stops its creation.
    if (CTooltipButton::OnCreate(create) == -1)
        return -1;
    LoadRegion();
    return 0;
}

void CXpButton::OnSize(UINT type, int cx, int cy)
{
    CTooltipButton::OnSize(type, cx, cy);
    // The region is cut for one client size, and LoadRegion would keep the old one if it were not
    // dropped here.
    UnloadRegion();
    LoadRegion();
}

void CXpButton::OnClose()
{
    UnloadRegion();
    CTooltipButton::OnClose();
}

void CXpButton::OnDestroy()
{
    UnloadRegion();
    CTooltipButton::OnDestroy();
}
