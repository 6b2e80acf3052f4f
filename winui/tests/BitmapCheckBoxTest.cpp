// The bitmap check box: its faces by check and state, and the flip on release.
#include "zkwinui/BitmapCheckBox.h"

#include "../res/ButtonsIds.h"
#include "DrawTestSupport.h"
#include "TempFolder.h"
#include "WindowTestSupport.h"
#include "WindowShot.h"

#include <stdlib.h>

#include <string>

namespace {

// Every face has its own colour, so a single pixel tells which bitmap was drawn; kWhite is what
// the tests expect where no face was drawn.
constexpr COLORREF kNormal = RGB(200, 0, 0);
constexpr COLORREF kChecked = RGB(0, 160, 0);
constexpr COLORREF kSel = RGB(0, 0, 200);
constexpr COLORREF kFocus = RGB(200, 200, 0);
constexpr COLORREF kDisabled = RGB(90, 90, 90);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Fills a canvas with the colour and copies it into a new bitmap compatible with the screen. The
// bitmap must not hold a GDI object yet. ASSERT_TRUE leaves just this helper on failure, so the
// calling test would run on without the face.
void MakeFace(CBitmap& bitmap, COLORREF colour)
{
    Canvas face(16, 16);
    face.Dc()->FillSolidRect(0, 0, 16, 16, colour);
    CClientDC screen(nullptr);
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 16, 16));
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    // A bitmap can be selected into one device context at a time, so it is selected out again
    // below; otherwise the control could not select it to draw the face.
    HGDIOBJ old = ::SelectObject(dc.m_hDC, bitmap.m_hObject);
    dc.BitBlt(0, 0, 16, 16, face.Dc(), 0, 0, SRCCOPY);
    ::SelectObject(dc.m_hDC, old);
}

class BitmapCheckBoxTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // No owner-draw style given: the control adds it.
        ASSERT_TRUE(mBox.Create("", WS_CHILD | WS_VISIBLE, CRect(20, 20, 36, 36), mTop, 7));
    }
    void TearDown() override
    {
        mBox.DestroyWindow();
        WindowFixture::TearDown();
    }
    // Calls DrawItem directly with a hand-made structure, so the state bits are exactly those of
    // the case, whatever the real window's focus is. The pixel at 8, 8 is the middle of the face.
    COLORREF Draw(UINT state)
    {
        Canvas canvas(16, 16);
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_BUTTON;
        dis.itemState = state;
        dis.hwndItem = mBox.m_hWnd;
        dis.hDC = canvas.Dc()->m_hDC;
        dis.rcItem = CRect(0, 0, 16, 16);
        mBox.DrawItem(&dis);
        return canvas.At(8, 8);
    }
    // Unlike Draw, this reads the window itself, so a change shows after a repaint; callers run
    // UpdateWindow first. The mask keeps the three colour bytes, to compare with an RGB value.
    COLORREF Shown()
    {
        CClientDC dc(&mBox);
        return dc.GetPixel(8, 8) & 0xFFFFFF;
    }
    CBitmapCheckBox mBox;
};

TEST_F(BitmapCheckBoxTest, FaceByCheckAndState)
{
    // SetUp passed no button type, so BS_OWNERDRAW in the type bits can come from nowhere but the
    // control.
    EXPECT_EQ(mBox.GetStyle() & BS_TYPEMASK, static_cast<DWORD>(BS_OWNERDRAW));
    MakeFace(mBox.m_bitmap, kNormal);
    MakeFace(mBox.m_bitmapSel, kSel);
    MakeFace(mBox.m_bitmapFocus, kFocus);
    MakeFace(mBox.m_bitmapDisabled, kDisabled);
    MakeFace(mBox.GetCheckedBitmap(), kChecked);

    struct Case {
        int check;
        UINT state;
        COLORREF expected;
    };
    // Focus and disabled faces never beat the normal or checked face.
    const Case cases[] = {
        {0, 0, kNormal},
        {1, 0, kChecked},
        {0, ODS_SELECTED, kSel},
        {1, ODS_SELECTED | ODS_FOCUS, kSel},
        {0, ODS_FOCUS, kNormal},
        {1, ODS_FOCUS, kChecked},
        {1, ODS_DISABLED, kChecked},
        {0, ODS_DISABLED, kNormal},
    };
    // One control runs through all the cases, so each sets its check anew. Check 1 with
    // ODS_SELECTED | ODS_FOCUS expects kSel: the pressed face wins over the checked one.
    for (const Case& c : cases) {
        mBox.SetCheck(c.check);
        EXPECT_EQ(Draw(c.state), c.expected) << "check " << c.check << " state " << c.state;
    }
}

TEST_F(BitmapCheckBoxTest, MissingFacesFallBack)
{
    // Without a normal face the focus and disabled faces show.
    MakeFace(mBox.m_bitmapFocus, kFocus);
    MakeFace(mBox.m_bitmapDisabled, kDisabled);
    EXPECT_EQ(Draw(ODS_FOCUS), kFocus);
    EXPECT_EQ(Draw(ODS_DISABLED), kDisabled);
    EXPECT_EQ(Draw(0), kWhite); // no face at all: nothing drawn

    // Ticked without a checked face: the normal face.
    MakeFace(mBox.m_bitmap, kNormal);
    // SetCheck keeps the value as given and does not reduce it to 0 or 1: 5 reads back as 5.
    mBox.SetCheck(5);
    EXPECT_EQ(mBox.GetCheck(), 5);
    EXPECT_EQ(Draw(0), kNormal);
    // The focus face made above still exists, but now that there is a normal face it no longer
    // shows.
    EXPECT_EQ(Draw(ODS_FOCUS), kNormal);
}

TEST_F(BitmapCheckBoxTest, ReleaseFlipsTheCheckAlsoOutsideTheControl)
{
    MakeFace(mBox.m_bitmap, kNormal);
    MakeFace(mBox.GetCheckedBitmap(), kChecked);
    EXPECT_EQ(mBox.GetCheck(), 0);

    PlatClickWindow(mBox.m_hWnd, 5, 5, 0);
    PlatPumpMessages();
    EXPECT_EQ(mBox.GetCheck(), 1);
    // The test does not invalidate the box itself, so the checked face can show here only if the
    // flip asked for a repaint.
    mBox.UpdateWindow();
    EXPECT_EQ(Shown(), kChecked);

    // Pressed on the control, released far outside it: the capture brings
    // the release to the control.
    mBox.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(CWnd::GetCapture(), &mBox);
    // The point is in client coordinates, far beyond the 16 x 16 box, and still the check flips
    // from 1 to 0.
    mBox.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(200, 100));
    EXPECT_EQ(mBox.GetCheck(), 0);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    mBox.UpdateWindow();
    EXPECT_EQ(Shown(), kNormal);

    // Any value flips to 0, and 0 to 1.
    mBox.SetCheck(3);
    // No press comes before this release: the release alone flips the check.
    mBox.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(mBox.GetCheck(), 0);
}

TEST_F(BitmapCheckBoxTest, CheckedFaceComesFromTheToolkitWhenTheProgramLacksIt)
{
    // The casts choose between the overloads for a resource number and a resource name. Both
    // failures return false and leave the bitmap without a handle.
    EXPECT_FALSE(mBox.LoadCheckedBitmap(static_cast<unsigned int>(54321)));
    EXPECT_FALSE(mBox.LoadCheckedBitmap(static_cast<const char*>(nullptr)));
    EXPECT_EQ(mBox.GetCheckedBitmap().m_hObject, nullptr);
    // The toolkit's own button strip stands for any bitmap it holds.
    EXPECT_TRUE(mBox.LoadCheckedBitmap(static_cast<unsigned int>(IDB_ZK_BUTTON_FACES)));
    EXPECT_NE(mBox.GetCheckedBitmap().m_hObject, nullptr);
    EXPECT_TRUE(mBox.LoadCheckedBitmap(static_cast<unsigned int>(IDB_ZK_BUTTON_FACES))); // replaces the face
}

// A box face of 16 x 16, ticked or not, drawn as a program's art would be.
void MakeBoxFace(CBitmap& bitmap, bool ticked)
{
    CClientDC screen(nullptr);
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 16, 16));
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    HGDIOBJ old = ::SelectObject(dc.m_hDC, bitmap.m_hObject);
    dc.FillSolidRect(0, 0, 16, 16, RGB(255, 255, 255));
    CBrush frame(RGB(60, 60, 60));
    // Right and bottom are exclusive, so the frame runs from pixel 1 to pixel 14 with a white
    // border one pixel wide around it.
    CRect box(1, 1, 15, 15);
    dc.FrameRect(&box, &frame);
    if (ticked) {
        CPen pen(PS_SOLID, 2, kChecked);
        CPen* previous = dc.SelectObject(&pen);
        dc.MoveTo(4, 8);
        dc.LineTo(7, 11);
        dc.LineTo(12, 4);
        // The pen is a local object and must be out of the device context before it is destroyed.
        dc.SelectObject(previous);
    }
    ::SelectObject(dc.m_hDC, old);
}

TEST_F(BitmapCheckBoxTest, PictureOfBothChecks)
{
    CBitmapCheckBox other;
    ASSERT_TRUE(other.Create("", WS_CHILD | WS_VISIBLE, CRect(50, 20, 66, 36), mTop, 8));
    for (CBitmapCheckBox* box : {&mBox, &other}) {
        MakeBoxFace(box->m_bitmap, false);
        MakeBoxFace(box->GetCheckedBitmap(), true);
    }
    other.SetCheck(1);
    mTop->Invalidate();
    mTop->UpdateWindow();
    PlatPumpMessages();
    {
        // The inner block releases this device context before the window shot is taken.
        CClientDC dc(mTop);
        // The boxes start at x 20 and 50, both at y 20, so face pixel 7, 10 is read in each. It
        // lies just above the tick's low point at 7, 11, within the stroke of the two-pixel pen;
        // unticked, it is the white inside of the box.
        EXPECT_EQ(dc.GetPixel(20 + 7, 20 + 10) & 0xFFFFFF, RGB(255, 255, 255));
        EXPECT_EQ(dc.GetPixel(50 + 7, 20 + 10) & 0xFFFFFF, kChecked); // on the tick
        EXPECT_EQ(dc.GetPixel(50 + 1, 20 + 1) & 0xFFFFFF, RGB(60, 60, 60));
    }
    TempFolder folder;
    EXPECT_TRUE(SaveWindowShot(*mTop, folder, "checks.png"));
    other.DestroyWindow();
}

} // namespace
