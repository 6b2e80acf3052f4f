// A child window showing a picture file scaled to its size.
#include "zkwinui/BitmapWindow.h"

#include "TempFolder.h"
#include "WindowTestSupport.h"

#include <cstdint>
#include <fstream>
#include <vector>

namespace {

// A 24-bit bottom-up BMP file: left half red, right half blue.
void WriteHalvesBmp(const std::string& path, int width, int height)
{
    // BMP rows are padded to a multiple of four bytes: 8 pixels take 24 bytes and need no padding,
    // 5 pixels take 15 and are rounded up to 16.
    int stride = (width * 3 + 3) & ~3;
    std::vector<uint8_t> file(54 + stride * height, 0);
    // Writes the low byte first, as BMP files need, whatever the byte order of the machine.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<uint32_t>(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    file[26] = 1;
    file[28] = 24;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &file[54 + y * stride + x * 3]; // blue, green, red
            if (x < width / 2)
                p[2] = 255;
            else
                p[0] = 255;
        }
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // test loads it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
}

class BitmapWindowTest : public WindowFixture {
protected:
    COLORREF At(int x, int y)
    {
        CClientDC dc(&mWindow);
        return dc.GetPixel(x, y) & 0xFFFFFF;
    }
    void Create(int width, int height)
    {
        // The class brush is white, so a window that paints no picture reads as white; the test
        // with the missing file relies on this.
        ASSERT_TRUE(mWindow.CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)::GetStockObject(WHITE_BRUSH)), "",
                                     WS_CHILD | WS_VISIBLE, CRect(10, 10, 10 + width, 10 + height), mTop, 1));
    }
    void TearDown() override
    {
        mWindow.DestroyWindow();
        WindowFixture::TearDown();
    }
    TempFolder mFolder;
    CBitmapWindow mWindow;
};

TEST_F(BitmapWindowTest, PictureIsScaledToTheClientArea)
{
    std::string path = mFolder.File("halves.bmp");
    WriteHalvesBmp(path, 8, 4);
    Create(40, 30);
    // Checked before Load: the target size comes from the window, not from the 8 x 4 picture.
    EXPECT_EQ(mWindow.GetResizer().GetBitmapWidth(), 40);
    EXPECT_EQ(mWindow.GetResizer().GetBitmapHeight(), 30);
    mWindow.Load(path.c_str());
    mWindow.Invalidate();
    mWindow.UpdateWindow();
    EXPECT_EQ(At(2, 2), RGB(255, 0, 0));
    EXPECT_EQ(At(37, 27), RGB(0, 0, 255));

    mWindow.MoveWindow(10, 10, 80, 30); // a new size scales again
    EXPECT_EQ(mWindow.GetResizer().GetBitmapWidth(), 80);
    mWindow.Invalidate();
    mWindow.UpdateWindow();
    // The picture is not loaded again. At width 80 the colours meet at x 40, so 35 is red and 45
    // blue; at the old width of 40 they met at 20, and 35 was blue.
    EXPECT_EQ(At(35, 5), RGB(255, 0, 0));
    EXPECT_EQ(At(45, 5), RGB(0, 0, 255));
}

TEST_F(BitmapWindowTest, UnreadableFileLeavesTheWindowUnpainted)
{
    Create(20, 20);
    mWindow.Load(mFolder.File("missing.bmp").c_str());
    mWindow.Invalidate();
    mWindow.UpdateWindow();
    EXPECT_EQ(At(5, 5), RGB(255, 255, 255));
}

} // namespace
