// The bitmap button: its faces by state and its faces from resources.
#include "plat/afx/BitmapButton.h"
#include "plat/afx/DC.h"
#include "plat/afx/WinApp.h"
#include "plat/kernel/module.h"

#include "../../rc/tests/module/TestModuleIds.h"

#include <gtest/gtest.h>

namespace {

// Each face has its own solid colour, so a single pixel read back tells which bitmap was drawn.
constexpr COLORREF kNormal = RGB(200, 0, 0);
constexpr COLORREF kSel = RGB(0, 200, 0);
constexpr COLORREF kFocus = RGB(0, 0, 200);
constexpr COLORREF kDisabled = RGB(90, 90, 90);

// Gives the passed bitmap object a width x height image filled with one colour. The bitmap comes
// in by reference because ASSERT_TRUE needs a function that returns void.
void MakeFace(CBitmap& bitmap, COLORREF colour, int width = 8, int height = 6)
{
    CClientDC screen(nullptr);
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(&screen));
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, width, height));
    // The new bitmap is selected out again before the memory DC goes away. A bitmap can be
    // selected into one DC at a time, so the button could not select it for drawing otherwise.
    HGDIOBJ old = ::SelectObject(dc.m_hDC, bitmap.m_hObject);
    dc.FillSolidRect(0, 0, width, height, colour);
    ::SelectObject(dc.m_hDC, old);
}

class BitmapButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mParent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100,
                                     nullptr, nullptr));
        // The rectangle from (10, 10) to (30, 25) makes the button 20 x 15, the size of the canvas
        // bitmap and of the item rectangle in Draw().
        ASSERT_TRUE(mButton.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 30, 25), &mParent, 5));
        CClientDC screen(nullptr);
        ASSERT_TRUE(mCanvas.CreateCompatibleDC(&screen));
        ASSERT_TRUE(mCanvasBitmap.CreateCompatibleBitmap(&screen, 20, 15));
        // TearDown() puts this object back, so the canvas bitmap is no longer selected when the
        // members are destroyed.
        mOld = ::SelectObject(mCanvas.m_hDC, mCanvasBitmap.m_hObject);
    }
    void TearDown() override
    {
        ::SelectObject(mCanvas.m_hDC, mOld);
        mButton.DestroyWindow();
        mParent.DestroyWindow();
        // Taking and releasing the lock once leaves its count unchanged, and the release gives
        // temporary wrapper objects a chance to be freed between tests.
        AfxLockTempMaps();
        AfxUnlockTempMaps();
    }
    // The colour drawn at (x, y) for the item state, on a white canvas.
    COLORREF Draw(UINT state, int x = 0, int y = 0)
    {
        // White is none of the face colours, so a pixel that is still white was not touched by the
        // button.
        mCanvas.FillSolidRect(0, 0, 20, 15, RGB(255, 255, 255));
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_BUTTON;
        dis.itemState = state;
        dis.hwndItem = mButton.m_hWnd;
        dis.hDC = mCanvas.m_hDC;
        dis.rcItem = CRect(0, 0, 20, 15);
        // DrawItem() is called directly with a hand-filled structure, so the state bits reach it
        // unchanged and no paint message is involved.
        mButton.DrawItem(&dis);
        return mCanvas.GetPixel(x, y) & 0xFFFFFF;
    }
    CWnd mParent;
    CBitmapButton mButton;
    CDC mCanvas;
    CBitmap mCanvasBitmap;
    HGDIOBJ mOld = nullptr;
};

TEST_F(BitmapButtonTest, FaceByStateFallsBackToTheNormalFace)
{
    MakeFace(mButton.m_bitmap, kNormal);
    MakeFace(mButton.m_bitmapSel, kSel);
    MakeFace(mButton.m_bitmapFocus, kFocus);
    MakeFace(mButton.m_bitmapDisabled, kDisabled);
    struct Case {
        UINT state;
        COLORREF expected;
    };
    // The combined rows fix the precedence: selected wins over focused, and focused wins over
    // disabled. ODS_FOCUS | ODS_DISABLED therefore expects the focus colour.
    const Case cases[] = {
        {0, kNormal},
        {ODS_SELECTED, kSel},
        {ODS_SELECTED | ODS_FOCUS, kSel},
        {ODS_FOCUS, kFocus},
        {ODS_FOCUS | ODS_DISABLED, kFocus},
        {ODS_DISABLED, kDisabled},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Draw(c.state), c.expected) << "state " << c.state;

    // Without the special faces every state shows the normal one.
    mButton.m_bitmapSel.DeleteObject();
    mButton.m_bitmapFocus.DeleteObject();
    mButton.m_bitmapDisabled.DeleteObject();
    for (const Case& c : cases)
        EXPECT_EQ(Draw(c.state), kNormal) << "state " << c.state;
}

TEST_F(BitmapButtonTest, FaceIsCopiedFromItsCornerAndNotStretched)
{
    MakeFace(mButton.m_bitmap, kNormal, 8, 6); // smaller than the 20 x 15 item
    // An 8 x 6 face ends at pixel (7, 5). Point (12, 10) lies beyond it but inside the 20 x 15
    // item, so it would show the face colour if the bitmap were stretched.
    EXPECT_EQ(Draw(0, 7, 5), kNormal);
    EXPECT_NE(Draw(0, 12, 10), kNormal);
    mButton.m_bitmap.DeleteObject();
    EXPECT_EQ(Draw(0), RGB(255, 255, 255)); // no face: nothing drawn
}

TEST_F(BitmapButtonTest, PressingTheWindowDrawsTheSelectedFace)
{
    MakeFace(mButton.m_bitmap, kNormal, 20, 15);
    MakeFace(mButton.m_bitmapSel, kSel, 20, 15);
    // Reads a pixel from the button's own client area, so this test covers the way from window
    // messages to the screen and not just DrawItem().
    auto shown = [this] {
        CClientDC dc(&mButton);
        return dc.GetPixel(3, 3) & 0xFFFFFF;
    };
    mButton.Invalidate();
    // Paints at once, so that the pixel is read after the face has been drawn.
    mButton.UpdateWindow();
    EXPECT_EQ(shown(), kNormal);
    // No UpdateWindow() follows the press or the release: the new face must be on screen by the
    // time SendMessage() returns.
    mButton.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    EXPECT_EQ(shown(), kSel);
    mButton.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    EXPECT_EQ(shown(), kNormal);
}

TEST_F(BitmapButtonTest, LoadsFacesFromTheResourceModuleAndSizesToThem)
{
    HMODULE module = LoadLibraryA("platrctestmod.dll");
    if (!module)
        GTEST_SKIP() << "the resource test module is not built";
    CWinApp app("BitmapButton");
    AfxSetResourceHandle(module);

    EXPECT_TRUE(mButton.LoadBitmaps(IDB_LOGO, IDB_LOGO));
    EXPECT_NE(mButton.m_bitmapSel.m_hObject, nullptr);
    // Two ids were given, for the normal and the selected face. A face that was not asked for
    // stays without a bitmap.
    EXPECT_EQ(mButton.m_bitmapFocus.m_hObject, nullptr);
    BITMAP bm{};
    ASSERT_TRUE(mButton.m_bitmap.GetBitmap(&bm));
    mButton.SizeToContent();
    CRect rect;
    mButton.GetWindowRect(&rect);
    // GetWindowRect() gives screen coordinates. They are turned into the parent's client
    // coordinates to show that the corner stayed at (10, 10) and the size became that of the
    // bitmap.
    mParent.ScreenToClient(&rect);
    EXPECT_EQ(rect, CRect(10, 10, 10 + bm.bmWidth, 10 + bm.bmHeight));

    // A missing optional face is reported; a missing normal face drops all.
    EXPECT_FALSE(mButton.LoadBitmaps(MAKEINTRESOURCEA(IDB_LOGO), nullptr, MAKEINTRESOURCEA(12345)));
    EXPECT_NE(mButton.m_bitmap.m_hObject, nullptr);
    // IDB_LOGO exists and could serve as the selected face, yet both handles must be null
    // afterwards: without a normal face nothing is kept, including the faces of the earlier load.
    EXPECT_FALSE(mButton.LoadBitmaps(12345, IDB_LOGO));
    EXPECT_EQ(mButton.m_bitmap.m_hObject, nullptr);
    EXPECT_EQ(mButton.m_bitmapSel.m_hObject, nullptr);
    // The resource handle is global state, so it is reset for the tests that follow.
    AfxSetResourceHandle(nullptr);
}

} // namespace
