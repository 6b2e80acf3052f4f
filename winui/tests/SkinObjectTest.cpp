// Skin objects and skin buttons: the region cut around the first frame's
// key colour, and the frame a button draws for its state.
#include "zkwinui/SkinButton.h"
#include "zkwinui/SkinObject.h"

#include "DrawTestSupport.h"
#include "WindowTestSupport.h"

#include <vector>

namespace {

constexpr unsigned kSkinButtonBitmap = 29001; // tests/res/SkinTest.rc

// A skin object of four frames, as skinned elements other than buttons use.
class CFourFrames : public CSkinObject {
public:
    CFourFrames() { mFrameCount = 4; }
};

// A 32-bit bitmap, W x 16, made in memory: magenta at the top left and on
// the first frame's border, a magenta dot at (20, 5) in the second frame.
void MakeKeyedBitmap(CBitmap& bitmap, int width)
{
    const int height = 16;
    std::vector<DWORD> pixels(static_cast<size_t>(width) * height, 0x00C0C0C0);
    const int frame = width / 4;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < frame; ++x)
            if (x == 0 || y == 0 || x == frame - 1 || y == height - 1)
                pixels[static_cast<size_t>(y * width + x)] = 0x00FF00FF;
    pixels[static_cast<size_t>(5 * width + 20)] = 0x00FF00FF;
    ASSERT_TRUE(bitmap.CreateBitmap(width, height, 1, 32, pixels.data()));
}

int RegionArea(CRgn& region, int width, int height)
{
    int n = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            n += ::PtInRegion(static_cast<HRGN>(region.GetSafeHandle()), x, y) ? 1 : 0;
    return n;
}

using SkinObjectTest = WindowFixture;

TEST_F(SkinObjectTest, RegionLeavesOutTheFirstFramesKeyColour)
{
    CFourFrames object;
    CBitmap bitmap;
    MakeKeyedBitmap(bitmap, 64);
    object.LoadImageA(bitmap);
    EXPECT_EQ(nullptr, bitmap.GetSafeHandle()); // taken over
    EXPECT_EQ(16u, object.GetWidth());
    EXPECT_EQ(16u, object.GetHeight());
    ASSERT_NE(nullptr, object.GetRegion().GetSafeHandle());
    HRGN region = static_cast<HRGN>(object.GetRegion().GetSafeHandle());
    EXPECT_FALSE(::PtInRegion(region, 0, 0));
    EXPECT_FALSE(::PtInRegion(region, 15, 8));
    EXPECT_TRUE(::PtInRegion(region, 1, 1));
    EXPECT_TRUE(::PtInRegion(region, 20, 5)); // other frames never change the region
    EXPECT_TRUE(::PtInRegion(region, 16, 0));
    EXPECT_TRUE(::PtInRegion(region, 63, 15));
    EXPECT_EQ(64 * 16 - 60, RegionArea(object.GetRegion(), 64, 16)); // the 60-pixel border is out

    // The region is built once: another bitmap is only selected for drawing.
    CBitmap plain;
    std::vector<DWORD> grey(64 * 16, 0x00808080);
    ASSERT_TRUE(plain.CreateBitmap(64, 16, 1, 32, grey.data()));
    object.LoadImageA(plain);
    EXPECT_FALSE(::PtInRegion(static_cast<HRGN>(object.GetRegion().GetSafeHandle()), 0, 0));
    EXPECT_EQ(RGB(128, 128, 128), object.GetMemoryDC()->GetPixel(0, 0) & 0xFFFFFF);
}

TEST_F(SkinObjectTest, PixelSizesAndMissingBitmaps)
{
    struct Case {
        unsigned short bits;
        ULONG size;
    } cases[] = {{1, 0}, {4, 0}, {8, 1}, {15, 2}, {16, 2}, {24, 3}, {32, 4}, {48, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(c.size, CSkinObject::GetPixelSize(c.bits)) << c.bits;

    CSkinObject object;
    EXPECT_FALSE(object.Load()); // no id
    object.SetBitmapId(28999);   // no such resource
    EXPECT_FALSE(object.Load());
    EXPECT_EQ(nullptr, object.GetRegion().GetSafeHandle());
    CDC* none = nullptr;
    object.TransparentBitBlt(none, 0, 0, 1, 1, none, 0, 0);
}

TEST_F(SkinObjectTest, ResourceBitmapAndANewIdRebuildTheRegion)
{
    CFourFrames object;
    object.SetBitmapId(kSkinButtonBitmap);
    ASSERT_TRUE(object.Load());
    EXPECT_EQ(16u, object.GetWidth());
    EXPECT_EQ(64 * 16 - 60, RegionArea(object.GetRegion(), 64, 16));
    HGDIOBJ built = object.GetRegion().GetSafeHandle();
    object.SetBitmapId(kSkinButtonBitmap);
    EXPECT_EQ(built, object.GetRegion().GetSafeHandle()); // the same id changes nothing
    object.SetBitmapId(28999);
    EXPECT_FALSE(object.Load());
    EXPECT_EQ(nullptr, object.GetMemoryDC());
    object.SetBitmapId(kSkinButtonBitmap);
    EXPECT_TRUE(object.Load());
}

TEST_F(SkinObjectTest, ButtonDrawsTheFrameOfItsState)
{
    CSkinButton button;
    ASSERT_TRUE(button.Create("Record", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 26, 26), mTop, 80));
    EXPECT_EQ(static_cast<DWORD>(BS_OWNERDRAW), button.GetStyle() & BS_TYPEMASK);
    button.SetBitmapId(kSkinButtonBitmap);
    HRGN windowRegion = ::CreateRectRgn(0, 0, 0, 0);
    EXPECT_NE(ERROR, ::GetWindowRgn(button.m_hWnd, windowRegion));
    EXPECT_FALSE(::PtInRegion(windowRegion, 0, 0));
    EXPECT_TRUE(::PtInRegion(windowRegion, 5, 5));
    ::DeleteObject(windowRegion);

    struct Case {
        const char* name;
        UINT state;
        bool capture;
        COLORREF inside;
    } cases[] = {
        {"normal", 0, false, RGB(255, 0, 0)},
        {"focused", ODS_FOCUS, false, RGB(255, 0, 0)},
        {"pressed", ODS_SELECTED | ODS_FOCUS, true, RGB(0, 255, 0)},
        {"held off", ODS_FOCUS, true, RGB(0, 0, 255)},
        {"disabled", ODS_DISABLED, false, RGB(128, 128, 128)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.capture)
            button.SetCapture();
        else
            ::ReleaseCapture();
        Canvas canvas(32, 32);
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_BUTTON;
        dis.itemState = c.state;
        dis.hwndItem = button.m_hWnd;
        dis.hDC = canvas.Dc()->m_hDC;
        dis.rcItem = {0, 0, 16, 16};
        button.DrawItem(&dis);
        EXPECT_EQ(c.inside, canvas.At(3, 4));
        EXPECT_EQ(RGB(255, 255, 255), canvas.At(0, 0)); // outside the region
        EXPECT_EQ(RGB(255, 255, 255), canvas.At(15, 8));
        EXPECT_EQ(RGB(255, 255, 255), canvas.At(16, 4)); // one frame wide
    }
    ::ReleaseCapture();
    EXPECT_EQ(0, button.GetDrawIndex(false, true, false));
    EXPECT_EQ(3, button.GetDrawIndex(false, false, true));
    EXPECT_EQ(1, button.GetDrawIndex(true, false, true));
}

} // namespace
