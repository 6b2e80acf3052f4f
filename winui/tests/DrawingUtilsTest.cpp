// Shared GDI objects and the drawing helpers on a memory canvas.
#include "zkwinui/DrawingUtils.h"

#include "DrawTestSupport.h"

#include <gtest/gtest.h>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

TEST(DrawingUtilsTest, SharedObjectsExistFromTheLoad)
{
    // False here means that there was nothing left to create.
    EXPECT_FALSE(UDrawingUtils::Initialize()); // made when the library loaded
    LOGFONT font{};
    ASSERT_TRUE(UDrawingUtils::GetFont()->GetLogFont(&font));
    // A negative lfHeight asks GDI for a character height instead of a cell height, so -12 is a
    // 12-unit font.
    EXPECT_EQ(font.lfHeight, -12);
    EXPECT_EQ(font.lfWeight, 400);
    EXPECT_STREQ(font.lfFaceName, "Arial");
    ASSERT_TRUE(UDrawingUtils::GetSmallFont()->GetLogFont(&font));
    EXPECT_EQ(font.lfHeight, -10);
    ASSERT_TRUE(UDrawingUtils::GetCourier18Bold()->GetLogFont(&font));
    EXPECT_EQ(font.lfHeight, -18);
    EXPECT_EQ(font.lfWeight, 700);
    EXPECT_STREQ(font.lfFaceName, "Courier New");
    EXPECT_EQ(font.lfCharSet, UDrawingUtils::GetDefaultCharSet());

    LOGBRUSH brush{};
    ASSERT_TRUE(UDrawingUtils::GetLightBlueBrush().GetObject(sizeof brush, &brush));
    EXPECT_EQ(brush.lbColor, RGB(174, 174, 255));
    ASSERT_TRUE(UDrawingUtils::sLightYellowBrush.GetObject(sizeof brush, &brush));
    EXPECT_EQ(brush.lbColor, RGB(255, 255, 128));
}

TEST(DrawingUtilsTest, RectanglesAreInclusive)
{
    Canvas canvas(20, 20);
    RECT r{0, 0, 9, 9};
    UDrawingUtils::FillRect(canvas.Dc(), &r, kRed);
    // With both edges included, 0 to 9 is ten pixels each way, so 10 x 10 = 100. An exclusive
    // right and bottom edge would give 81.
    EXPECT_EQ(canvas.Count(kRed), 100);
    EXPECT_EQ(canvas.At(9, 9), kRed);
    EXPECT_EQ(canvas.At(10, 9), kWhite);
    EXPECT_EQ(r.right, 9); // the caller's rectangle is left alone

    RECT b{12, 12, 14, 14};
    UDrawingUtils::FillRect(canvas.Dc(), &b, &UDrawingUtils::GetRedBrush());
    // The second square spans 12 to 14, which is 3 x 3 = 9 more red pixels on top of the 100.
    EXPECT_EQ(canvas.Count(kRed), 109);

    Canvas frame(20, 20);
    RECT f{2, 2, 6, 6};
    UDrawingUtils::FrameRect(frame.Dc(), &f);
    EXPECT_EQ(frame.Count(RGB(0, 0, 0)), 16); // the 5 x 5 square's border
    EXPECT_EQ(frame.At(6, 6), RGB(0, 0, 0));
    EXPECT_EQ(frame.At(4, 4), kWhite);

    // Neither a null DC nor a null rectangle may crash; the calls only have to return.
    UDrawingUtils::FillRect(nullptr, &r, kRed); // ignored
    UDrawingUtils::FillRect(canvas.Dc(), nullptr, kRed);
}

// A canvas with a red pen and a blue brush selected.
class ArrowCanvas : public Canvas {
public:
    // The Canvas base is built before the body runs, so Dc() already has its bitmap when the pen
    // and brush are selected. The previous objects are kept for the destructor.
    ArrowCanvas() : Canvas(32, 32), mPen(PS_SOLID, 1, kRed), mBrush(kBlue)
    {
        mOldPen = ::SelectObject(Dc()->m_hDC, mPen.m_hObject);
        mOldBrush = ::SelectObject(Dc()->m_hDC, mBrush.m_hObject);
    }
    // GDI does not delete a pen or brush that is still selected, so the old ones go back before
    // mPen and mBrush are destroyed. The base class, and the DC with it, goes last.
    ~ArrowCanvas()
    {
        ::SelectObject(Dc()->m_hDC, mOldPen);
        ::SelectObject(Dc()->m_hDC, mOldBrush);
    }

private:
    CPen mPen;
    CBrush mBrush;
    HGDIOBJ mOldPen, mOldBrush;
};

TEST(DrawingUtilsTest, ArrowHeadSitsOnTheEndPoint)
{
    ArrowCanvas canvas;
    // Along the x axis: corners (20, 10), (12, 14) and (12, 6).
    POINT from{0, 10}, to{20, 10};
    // Size 8 puts the base of the head 8 pixels behind the tip, at x = 20 - 8 = 12, and its
    // corners half of that to each side, at y = 10 + 4 and 10 - 4.
    UDrawingUtils::LineWithArrow(canvas.Dc(), from, to, 8);
    EXPECT_EQ(canvas.At(5, 10), kRed);  // the line
    EXPECT_EQ(canvas.At(12, 14), kRed); // outline at the corners
    EXPECT_EQ(canvas.At(12, 6), kRed);
    // At x = 14 the slanted side has reached y = 10 + 6 / 2 = 13, so y = 12 is still inside and
    // takes the brush colour.
    EXPECT_EQ(canvas.At(14, 12), kBlue); // inside
    // At x = 18 the side is only 1 pixel from the axis, so y = 13 lies outside.
    EXPECT_EQ(canvas.At(18, 13), kWhite); // beyond the slanted side
    // One pixel behind the base only the line itself is drawn, so (11, 10) is red and (11, 12) is
    // not.
    EXPECT_EQ(canvas.At(11, 10), kRed);
    EXPECT_EQ(canvas.At(11, 12), kWhite);
}

TEST(DrawingUtilsTest, ArrowOffsetsAreTruncatedTowardZero)
{
    ArrowCanvas canvas;
    // At 45 degrees with size 9 (half 4): offsets (-9, 4) and (-9, -4)
    // rotate to (-9.19, -3.54) and (-3.54, -9.19): corners (11, 17), (17, 11).
    POINT from{0, 0}, to{20, 20};
    // The offsets lose their fractions before they are added: -9.19 becomes -9 and -3.54 becomes
    // -3, giving 20 - 9 = 11 and 20 - 3 = 17. Truncating the sums instead would give 10 and 16.
    UDrawingUtils::LineWithArrow(canvas.Dc(), from, to, 9);
    EXPECT_EQ(canvas.At(11, 17), kRed);
    EXPECT_EQ(canvas.At(17, 11), kRed);
    EXPECT_EQ(canvas.At(10, 17), kWhite);
    EXPECT_EQ(canvas.At(17, 10), kWhite);
}

TEST(DrawingUtilsTest, BitmapIsDrawnCentred)
{
    CBitmap picture;
    CClientDC screen(nullptr);
    picture.CreateCompatibleBitmap(&screen, 5, 3);
    {
        CDC dc;
        dc.CreateCompatibleDC(&screen);
        CBitmap* old = dc.SelectObject(&picture);
        dc.FillSolidRect(0, 0, 5, 3, kRed);
        // A bitmap can be selected into only one DC at a time, so the picture is released from
        // this one before it is handed to DrawBitmap.
        dc.SelectObject(old);
    }
    Canvas canvas(20, 20);
    UDrawingUtils::DrawBitmap(canvas.Dc(), &picture, 10, 10);
    // Width 5, height 3: the top-left corner at (10 - 2, 10 - 1).
    EXPECT_EQ(canvas.Count(kRed), 15);
    // The picture covers x 8 to 12 and y 9 to 11. These are its first and last corners, and the
    // two points after them lie just outside its left and right edges.
    EXPECT_EQ(canvas.At(8, 9), kRed);
    EXPECT_EQ(canvas.At(12, 11), kRed);
    EXPECT_EQ(canvas.At(7, 9), kWhite);
    EXPECT_EQ(canvas.At(13, 11), kWhite);
}

TEST(DrawingUtilsTest, PointsTranslateByTruncation)
{
    // The negative inputs tell truncation from rounding down: -1.9 gives -1 and -0.5 gives 0,
    // where rounding down would give -2 and -1.
    struct Case {
        double x, y;
        LONG ex, ey;
    } cases[] = {{1.9, 2.2, 1, 2}, {-1.9, -0.5, -1, 0}, {0.0, 100.99, 0, 100}};
    for (const Case& c : cases) {
        RealPoint real{c.x, c.y};
        POINT p = UDrawingUtils::TranslatePoint(real);
        EXPECT_EQ(p.x, c.ex) << c.x;
        EXPECT_EQ(p.y, c.ey) << c.y;
        // Converting back yields the whole number; the fraction is gone for good.
        RealPoint back = UDrawingUtils::TranslatePoint(p);
        EXPECT_EQ(back.x, static_cast<double>(c.ex));
    }
    // The comparison leaves no room for a tolerance as large as 0.0000001.
    RealPoint a{1.5, 2.0}, b{1.5, 2.0}, c{1.5, 2.0000001};
    EXPECT_TRUE(UDrawingUtils::Equal(a, b));
    EXPECT_FALSE(UDrawingUtils::Equal(a, c));
}

} // namespace
