// The skinned button: faces by state, the shared strip, the cut corners and
// what it draws.
#include "zkwinui/XpButton.h"

#include "DrawTestSupport.h"
#include "TempFolder.h"
#include "WindowTestSupport.h"
#include "WindowShot.h"

#include <stdlib.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pixel = std::pair<int, int>;

// The rows fix the precedence: disabled (4) beats pressed (3), which beats focused (0), which
// beats default (1); with none set the face is 2. The second row has focus and default set as well
// and still gives 4.
TEST(XpButtonIndexTest, FaceByState)
{
    const struct {
        bool pressed, focused, disabled, isDefault;
        int face;
    } cases[] = {
        {true, false, true, false, 4},  {false, true, true, true, 4}, {true, true, false, false, 3},
        {true, false, false, true, 3},  {false, true, false, true, 0}, {false, true, false, false, 0},
        {false, false, false, true, 1}, {false, false, false, false, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CXpButton::GetDrawIndex(c.pressed, c.focused, c.disabled, c.isDefault), c.face)
            << c.pressed << c.focused << c.disabled << c.isDefault;
}

// Depths without a whole-byte compare give 0, the size for which CutCorners cuts every corner
// pixel. 15 bits count as 2 bytes.
TEST(XpButtonIndexTest, PixelSizes)
{
    const struct {
        unsigned short bits;
        unsigned long bytes;
    } cases[] = {{1, 0}, {4, 0}, {8, 1}, {12, 0}, {15, 2}, {16, 2}, {24, 3}, {32, 4}, {64, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CXpButton::GetPixelSize(c.bits), c.bytes) << c.bits;
}

// The pixels of a region within width x height that it lacks.
std::set<Pixel> Missing(const CRgn& region, int width, int height)
{
    // Only points inside the given box are tested, so a region that reaches beyond it goes
    // unnoticed here.
    std::set<Pixel> missing;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (!region.PtInRegion(x, y))
                missing.insert({x, y});
    return missing;
}

// A 16-bit strip of one 8 x 8 face, key 0x1234; bytes of other pixels
// share the key's low byte so that only a 2-byte compare tells them apart.
TEST(XpButtonCornersTest, SixteenBitPixelsCompareTwoBytesAndSizeZeroCutsEveryCornerPixel)
{
    const int face = 8;
    std::vector<BYTE> bits(face * face * 2);
    for (size_t i = 0; i < bits.size(); i += 2) {
        bits[i] = 0x34;
        bits[i + 1] = 0x99;
    }
    // Writes the key low byte first, 0x34 then 0x12, at two bytes per pixel and 16 bytes per row.
    auto key = [&](int x, int y) {
        bits[(y * face + x) * 2] = 0x34;
        bits[(y * face + x) * 2 + 1] = 0x12;
    };
    // One key pixel goes into each corner, at places that differ from corner to corner, so a
    // mirrored or swapped corner would show. For the 20 x 12 region (0, 6) lands at y = 12 - 8 + 6
    // = 10, and (6, 7) at x = 20 - 8 + 6 = 18, y = 12 - 8 + 7 = 11.
    key(0, 0);
    key(7, 0);
    key(0, 6);
    key(6, 7);

    CRgn region;
    ASSERT_TRUE(region.CreateRectRgn(0, 0, 20, 12));
    CXpButton::CutCorners(region, bits.data(), face * 2, 2, face, face, 20, 12);
    // Right corners at width - face + column, bottom ones at height - face + row.
    EXPECT_EQ(Missing(region, 20, 12), (std::set<Pixel>{{0, 0}, {19, 0}, {0, 10}, {18, 11}}));

    CRgn all;
    ASSERT_TRUE(all.CreateRectRgn(0, 0, 20, 12));
    CXpButton::CutCorners(all, bits.data(), face * 2, 0, face, face, 20, 12);
    EXPECT_EQ(Missing(all, 20, 12).size(), 64u); // four 4 x 4 corners
    // (3, 3) is the innermost pixel of the top left corner and (4, 4) the first one beyond it.
    // (16, 8) is where the bottom right corner begins, at 20 - 4 and 12 - 4.
    EXPECT_FALSE(all.PtInRegion(3, 3));
    EXPECT_TRUE(all.PtInRegion(4, 4));
    EXPECT_FALSE(all.PtInRegion(16, 8));
}

// An icon of the size whose colour bitmap is one colour.
HICON MakeIcon(int size, COLORREF colour)
{
    Canvas colourCanvas(size, size);
    // The bitmap is made compatible with the screen because a fresh memory DC holds a monochrome
    // bitmap and would pass that format on.
    CClientDC screen(nullptr);
    CBitmap colourBitmap;
    colourBitmap.CreateCompatibleBitmap(&screen, size, size);
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    // The previous bitmap is kept so that colourBitmap can be taken out of the DC again before the
    // icon is made from it.
    HGDIOBJ old = ::SelectObject(dc.m_hDC, colourBitmap.m_hObject);
    dc.FillSolidRect(0, 0, size, size, colour);
    ::SelectObject(dc.m_hDC, old);
    // Mask rows are padded to 16 bits: size 16 needs 2 bytes a row, size 24 needs (39 / 16) * 2 =
    // 4.
    std::vector<BYTE> maskBits(static_cast<size_t>(((size + 15) / 16) * 2 * size), 0); // all opaque
    CBitmap mask;
    mask.CreateBitmap(size, size, 1, 1, maskBits.data());
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = static_cast<HBITMAP>(colourBitmap.m_hObject);
    info.hbmMask = static_cast<HBITMAP>(mask.m_hObject);
    // CreateIconIndirect copies both bitmaps, so the local ones may go at the end of this
    // function. The caller has to destroy the icon.
    return ::CreateIconIndirect(&info);
}

// Owns the buttons and icons a test makes, so a test can stop at a failed assertion without
// leaking them into the next one. This matters because the strip and its count are static.
class XpButtonTest : public WindowFixture {
protected:
    void TearDown() override
    {
        // Buttons go before the icons they show, and both before the base class tears down the
        // parent window. Deleting the last button also brings sReferenceCount back to 0, which the
        // strip test demands at its start.
        for (CXpButton* button : mButtons) {
            button->DestroyWindow();
            delete button;
        }
        mButtons.clear();
        for (HICON icon : mIcons)
            ::DestroyIcon(icon);
        WindowFixture::TearDown();
    }
    CXpButton* Make(const CRect& rect, const char* text = "", DWORD style = 0)
    {
        CXpButton* button = new CXpButton;
        // The button is listed before Create, so it is deleted even if creation fails. It also
        // makes the first control id 101.
        mButtons.push_back(button);
        EXPECT_TRUE(button->Create(text, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW | style, rect, mTop,
                                   100 + static_cast<UINT>(mButtons.size())));
        return button;
    }
    // The icon stays owned by mIcons; a test may replace it on a button without destroying it.
    HICON Icon(int size, COLORREF colour)
    {
        mIcons.push_back(MakeIcon(size, colour));
        return mIcons.back();
    }
    // Draws the button for the item state onto a canvas of its size.
    void Draw(CXpButton* button, Canvas& canvas, UINT state)
    {
        // Calls DrawItem directly with a hand-made item, so a test can choose any state without
        // focus or mouse input. Only the fields set here are filled; the rest stay zero.
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_BUTTON;
        dis.itemState = state;
        dis.hwndItem = button->m_hWnd;
        dis.hDC = canvas.Dc()->m_hDC;
        button->GetClientRect(&dis.rcItem);
        button->DrawItem(&dis);
    }
    // Takes coordinates in the whole strip, so for face n the caller adds n times the face width
    // to x. At least one button must exist, or the shared DC is empty. The mask drops the top
    // byte, so the result compares with plain RGB values.
    static COLORREF Strip(int x, int y) { return CXpButton::sButtonDc.GetPixel(x, y) & 0xFFFFFF; }

    std::vector<CXpButton*> mButtons;
    std::vector<HICON> mIcons;
};

TEST_F(XpButtonTest, TheStripIsLoadedOnceAndFreedWithTheLastButton)
{
    ASSERT_EQ(CXpButton::sReferenceCount, 0);
    HGDIOBJ first;
    {
        // No window is created here: constructing the object is enough to load the strip, and
        // leaving the scope is enough to free it.
        CXpButton a;
        first = CXpButton::sButtonBitmap.m_hObject;
        ASSERT_NE(first, nullptr);
        // The width is that of a single face, not of the strip; the drawing tests reach face 2 at
        // twice this value.
        EXPECT_EQ(CXpButton::sButtonBitmapWidth, 51);
        EXPECT_EQ(CXpButton::sButtonBitmapHeight, 47);
        EXPECT_NE(CXpButton::sButtonDc.m_hDC, nullptr);
        CXpButton b;
        EXPECT_EQ(CXpButton::sReferenceCount, 2);
        EXPECT_EQ(CXpButton::sButtonBitmap.m_hObject, first);
    }
    EXPECT_EQ(CXpButton::sReferenceCount, 0);
    EXPECT_EQ(CXpButton::sButtonBitmap.m_hObject, nullptr);
    EXPECT_EQ(CXpButton::sButtonDc.m_hDC, nullptr);
    {
        CXpButton c;
        EXPECT_NE(CXpButton::sButtonBitmap.m_hObject, nullptr);
        EXPECT_EQ(CXpButton::sReferenceCount, 1);
    }
    EXPECT_EQ(CXpButton::sButtonBitmap.m_hObject, nullptr);
}

TEST_F(XpButtonTest, RegionLacksExactlyTheKeyColouredCornerPixels)
{
    CXpButton* button = Make(CRect(10, 10, 110, 40));
    ASSERT_TRUE(button->LoadRegion());
    const int fw = CXpButton::sButtonBitmapWidth;
    const int fh = CXpButton::sButtonBitmapHeight;
    const COLORREF key = Strip(0, 0);
    std::set<Pixel> expected;
    // Works out the expected holes from the first face alone. Left and top pixels keep their
    // place, right and bottom ones move with the button's edge: face pixel (50, 46) goes to x =
    // 100 - 51 + 50 = 99, y = 30 - 47 + 46 = 29.
    for (int y = 0; y < fh; ++y)
        for (int x = 0; x < fw; ++x)
            if ((x < 4 || x >= fw - 4) && (y < 4 || y >= fh - 4) && Strip(x, y) == key)
                expected.insert({x < 4 ? x : 100 - fw + x, y < 4 ? y : 30 - fh + y});
    EXPECT_EQ(expected.size(), 20u); // five per corner in the art

    EXPECT_EQ(Missing(button->GetRegion(), 100, 30), expected);
    CRgn window;
    // GetWindowRgn copies into an existing region, so an empty one has to be created first.
    window.CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(::GetWindowRgn(button->m_hWnd, static_cast<HRGN>(window.m_hObject)), ERROR);
    EXPECT_EQ(Missing(window, 100, 30), expected);
    EXPECT_EQ(button->GetStyle() & (WS_CLIPSIBLINGS | WS_CLIPCHILDREN),
              static_cast<DWORD>(WS_CLIPSIBLINGS | WS_CLIPCHILDREN));

    // A new size rebuilds it for that size.
    button->SetWindowPos(nullptr, 0, 0, 60, 20, SWP_NOMOVE | SWP_NOZORDER);
    ASSERT_NE(button->GetRegion().m_hObject, nullptr);
    CRect box;
    button->GetRegion().GetRgnBox(&box);
    EXPECT_EQ(box, CRect(0, 0, 60, 20));
    // The corner moved with the new size: (59, 19) is now the outermost pixel and cut, while (58,
    // 18), one step inward, is kept.
    EXPECT_FALSE(button->GetRegion().PtInRegion(59, 19));
    EXPECT_TRUE(button->GetRegion().PtInRegion(58, 18));
}

TEST_F(XpButtonTest, CornersAreCopiedUnscaledAndTheRestStretched)
{
    CXpButton* button = Make(CRect(10, 10, 110, 40));
    Canvas canvas(100, 30);
    Draw(button, canvas, 0); // face 2, normal
    const int fw = CXpButton::sButtonBitmapWidth;
    const int fh = CXpButton::sButtonBitmapHeight;
    const int sx = 2 * fw;
    const COLORREF key = Strip(0, 0);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Pairs a button pixel with the face pixel it must equal. The button's right and
            // bottom corners begin at 100 - 4 = 96 and 30 - 4 = 26, the face's at 51 - 4 = 47 and
            // 47 - 4 = 43.
            const struct {
                int bx, by, fx, fy;
            } corners[] = {{x, y, x, y},
                           {96 + x, y, fw - 4 + x, y},
                           {x, 26 + y, x, fh - 4 + y},
                           {96 + x, 26 + y, fw - 4 + x, fh - 4 + y}};
            for (const auto& c : corners) {
                const COLORREF face = Strip(sx + c.fx, c.fy);
                // Cut-away pixels are outside the clip: the canvas stays white.
                EXPECT_EQ(canvas.At(c.bx, c.by), face == key ? RGB(255, 255, 255) : face) << c.bx << "," << c.by;
            }
        }
    }
    // The top edge and the middle column are stretched across.
    EXPECT_EQ(canvas.At(50, 0), Strip(sx + fw / 2, 0));
    EXPECT_EQ(canvas.At(0, 15), Strip(sx, fh / 2));
    EXPECT_EQ(canvas.At(99, 15), Strip(sx + fw - 1, fh / 2));
    // Nothing of the key colour is drawn.
    EXPECT_EQ(canvas.Count(key), 0);
    // Shrunk 39 rows to 22, each drawn pixel is one of the face's own, not
    // a mix of the rows dropped.
    std::set<COLORREF> column;
    for (int y = 4; y < fh - 4; ++y)
        column.insert(Strip(sx + fw / 2, y));
    // The colours were gathered from face column 25 but the canvas is read at x = 70, so the check
    // counts on the inner columns of the face having the same colours.
    for (int y = 4; y < 26; ++y)
        EXPECT_EQ(column.count(canvas.At(70, y)), 1u) << "row " << y;
}

TEST_F(XpButtonTest, PaintsThroughItsParentWithinItsRegion)
{
    CXpButton* button = Make(CRect(10, 10, 110, 40), "Rec");
    // UpdateWindow forces the paint at once, so the pixels can be read right after it. Unlike the
    // tests that use Draw, this one goes the whole way through the parent's owner-draw message.
    button->Invalidate();
    button->UpdateWindow();
    EXPECT_NE(button->GetRegion().m_hObject, nullptr); // built by the first draw
    const int sx = 2 * CXpButton::sButtonBitmapWidth;
    CClientDC dc(mTop);
    // Coordinates are those of the parent, hence the 10 for the button's position. Row 1 lies
    // above the centred text, so the bare face shows there.
    EXPECT_EQ(dc.GetPixel(10 + 50, 10 + 1) & 0xFFFFFF, Strip(sx + 25, 1));
    EXPECT_EQ(dc.GetPixel(10 + 3, 10 + 3) & 0xFFFFFF, Strip(sx + 3, 3));
    EXPECT_NE(dc.GetPixel(10, 10) & 0xFFFFFF, Strip(0, 0)); // cut away: not drawn
}

TEST_F(XpButtonTest, IconIsCentredAndGreyedWhenDisabled)
{
    CXpButton* button = Make(CRect(10, 10, 110, 40));
    // SetIcon hands back the icon it replaces, which is null for the first one.
    EXPECT_EQ(button->SetIcon(Icon(16, RGB(220, 30, 30))), nullptr);
    Canvas canvas(100, 30);
    Draw(button, canvas, 0);
    // Content rectangle (1, 1, 99, 29): x = (100 - 16 + 1) >> 1 = 42, y = 7.
    EXPECT_EQ(canvas.At(42, 7), RGB(220, 30, 30));
    // The icon's last pixel: 42 + 15 = 57 and 7 + 15 = 22. With the two checks below this pins the
    // icon's size as well as its place.
    EXPECT_EQ(canvas.At(57, 22), RGB(220, 30, 30));
    EXPECT_NE(canvas.At(41, 7), RGB(220, 30, 30));
    EXPECT_NE(canvas.At(58, 22), RGB(220, 30, 30));
    ASSERT_NE(button->GetGreyIcon(), nullptr); // made at the first draw

    Canvas pressed(100, 30);
    // The pressed content rectangle is one pixel further right and down, so x = (2 + 100 - 16 + 1)
    // >> 1 = 43 and y = (2 + 30 - 16 + 1) >> 1 = 8.
    Draw(button, pressed, ODS_SELECTED);
    // Pressed: (2, 2, 100, 30) gives x = 43, y = 8.
    EXPECT_EQ(pressed.At(43, 8), RGB(220, 30, 30));
    EXPECT_NE(pressed.At(42, 7), RGB(220, 30, 30));

    Canvas disabled(100, 30);
    Draw(button, disabled, ODS_DISABLED);
    // (50, 15) lies inside the icon, which covers columns 42 to 57 and rows 7 to 22. Equal
    // channels make it a grey, whatever its brightness.
    const COLORREF grey = disabled.At(50, 15);
    EXPECT_EQ(GetRValue(grey), GetGValue(grey));
    EXPECT_EQ(GetGValue(grey), GetBValue(grey));
    EXPECT_EQ(disabled.Count(RGB(220, 30, 30)), 0);

    // A new icon is measured again; the grey icon stays the first one's.
    HICON grey1 = button->GetGreyIcon();
    button->SetIcon(Icon(24, RGB(30, 30, 220)));
    Canvas bigger(100, 30);
    Draw(button, bigger, 0);
    EXPECT_EQ(bigger.At(38, 3), RGB(30, 30, 220)); // (100 - 24 + 1) >> 1, (30 - 24 + 1) >> 1
    EXPECT_EQ(button->GetGreyIcon(), grey1);
}

TEST_F(XpButtonTest, TextIsCentredInItsColours)
{
    CXpButton* button = Make(CRect(10, 10, 110, 40), "Stop");
    Canvas canvas(100, 30);
    Draw(button, canvas, 0);
    // Only a lower bound is set, because the exact number of pixels depends on the font.
    EXPECT_GT(canvas.Count(RGB(16, 16, 16)), 10);
    Canvas disabled(100, 30);
    Draw(button, disabled, ODS_DISABLED);
    EXPECT_EQ(disabled.Count(RGB(16, 16, 16)), 0);
    EXPECT_GT(disabled.Count(RGB(128, 128, 128)), 10);
}

TEST_F(XpButtonTest, WithoutTheStripItDrawsAsAPlainButton)
{
    CXpButton* button = Make(CRect(10, 10, 110, 40), "Stop");
    // Detach gives up the bitmap without deleting it. It has to be attached again below, or the
    // last button could not free it.
    HGDIOBJ strip = CXpButton::sButtonBitmap.Detach();
    ASSERT_NE(strip, nullptr);
    EXPECT_FALSE(button->LoadRegion());
    Canvas canvas(100, 30);
    Draw(button, canvas, 0);
    // (50, 3) is above the text, so it shows the plain background in the system colour.
    EXPECT_EQ(canvas.At(50, 3), ::GetSysColor(COLOR_BTNFACE) & 0xFFFFFF);
    EXPECT_GT(canvas.Count(RGB(16, 16, 16)), 10);
    CXpButton::sButtonBitmap.Attach(strip);
    EXPECT_TRUE(button->LoadRegion());
}

TEST_F(XpButtonTest, PictureOfTheFacesIconsAndText)
{
    // Seven buttons 78 apart need the wider window: the last one spans 5 + 6 * 78 = 473 to 543.
    mTop->SetWindowPos(nullptr, 0, 0, 560, 60, SWP_NOMOVE | SWP_NOZORDER);
    HICON play = Icon(16, RGB(40, 150, 60));
    struct Item {
        const char* text;
        UINT state;
        bool icon;
    };
    const Item items[] = {{"Normal", 0, false},         {"Default", ODS_DEFAULT, false},
                          {"Focused", ODS_FOCUS, false}, {"Pressed", ODS_SELECTED, false},
                          {"Disabled", ODS_DISABLED, false}, {"", 0, true},
                          {"", ODS_DISABLED, true}};
    CClientDC top(mTop);
    int x = 5;
    for (const Item& item : items) {
        CXpButton* button = Make(CRect(x, 15, x + 70, 45), item.text);
        if (item.icon)
            button->SetIcon(play);
        Canvas canvas(70, 30);
        // The cut corners are not drawn, so this fill is what shows in them instead of the
        // canvas's white.
        canvas.Dc()->FillSolidRect(0, 0, 70, 30, ::GetSysColor(COLOR_BTNFACE));
        Draw(button, canvas, item.state);
        // The live button is hidden so that it does not cover the picture copied to its place,
        // which may show a state the button itself is not in.
        button->ShowWindow(SW_HIDE);
        top.BitBlt(x, 15, 70, 30, canvas.Dc(), 0, 0, SRCCOPY);
        x += 78;
    }
    TempFolder folder;
    EXPECT_TRUE(SaveWindowShot(*mTop, folder, "xpbuttons.png"));
}

} // namespace
