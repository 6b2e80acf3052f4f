// The video window: its painting without video and the dropped files.
#include <stdlib.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/afx.h"
#include "plat/user.h"
#include "TempFolder.h"
#include "WindowShot.h"
#include "zkengine/DirectShowWindow.h"
#include "zkwinui/Path.h"

namespace {

// Takes the dropped file whose name ends with `wanted`.
class CTaker : public CListener {
public:
    bool ListenToMessage(LONG message, const void* p1, const void* p2) override
    {
        if (message != CDirectShowWindow::kFileDropped)
            return CListener::ListenToMessage(message, p1, p2);
        std::string path = static_cast<const char*>(p1);
        seen.push_back(path);
        if (!wanted.empty() && path.size() >= wanted.size() &&
            path.compare(path.size() - wanted.size(), wanted.size(), wanted) == 0)
            *static_cast<bool*>(const_cast<void*>(p2)) = true;
        return true;
    }
    std::string wanted;
    std::vector<std::string> seen;
};

class DirectShowWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("ZK_HEADLESS", "1", 1);
        ASSERT_TRUE(mWindow.CreateEx(0, AfxRegisterWndClass(0), "Video", WS_POPUP | WS_VISIBLE,
                                     CRect(0, 0, 200, 80), nullptr, 0));
    }
    void TearDown() override { mWindow.DestroyWindow(); }

    // Counts the pixels of the client area that are neither black nor
    // background-free (any non-black pixel is text).
    int LitPixels()
    {
        mWindow.Invalidate();
        mWindow.UpdateWindow();
        PlatWindowSurface surface{};
        if (!PlatGetWindowSurface(mWindow.GetSafeHwnd(), &surface))
            return -1;
        int lit = 0;
        for (LONG y = 0; y < 80; ++y) {
            const BYTE* row = surface.bits + (surface.client.y + y) * surface.stride + surface.client.x * 4;
            for (LONG x = 0; x < 200; ++x) {
                const BYTE* p = row + x * 4;
                if (p[0] != 0 || p[1] != 0 || p[2] != 0) {
                    ++lit;
                    // Only white, or the grey of smoothed white, on black.
                    EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]) << x << "," << y;
                }
            }
        }
        return lit;
    }

    CDirectShowWindow mWindow;
    TempFolder mFolder{"zkengine-window"};
};

} // namespace

TEST_F(DirectShowWindowTest, PaintsBlackAndItsTextInWhite)
{
    EXPECT_EQ(LitPixels(), 0);
    mWindow.SetDrawText("No video");
    int lit = LitPixels();
    EXPECT_GT(lit, 20);
    SaveWindowShot(mWindow.GetSafeHwnd(), mFolder, "video-window.png");
    mWindow.SetDrawText("");
    EXPECT_EQ(LitPixels(), 0);
}

TEST_F(DirectShowWindowTest, DroppedFolderStopsAtTheFileTaken)
{
    mFolder.Write("a.wav", "x");
    mFolder.Write("b.wav", "x");
    mFolder.Write("c.wav", "x");
    CDirectoryPath folder;
    folder.SetFilePath(mFolder.Path().c_str());
    folder.Populate();
    CFilePath after;
    after.SetFilePath("/nowhere/after.wav");

    CTaker taker;
    mWindow.AddListener(&taker);
    taker.wanted = "b.wav";
    EXPECT_TRUE(mWindow.ImportPath(static_cast<CPath*>(&folder), nullptr));
    EXPECT_EQ(taker.seen.size(), 2u);

    // None taken: every file is offered and the answer is false.
    taker.seen.clear();
    taker.wanted.clear();
    EXPECT_FALSE(mWindow.ImportPath(static_cast<CPath*>(&folder), nullptr));
    EXPECT_EQ(taker.seen.size(), 3u);
    EXPECT_FALSE(mWindow.ImportPath(static_cast<CPath*>(nullptr), nullptr));
    mWindow.RemoveListener(&taker);

    // Without listener nothing is taken.
    EXPECT_FALSE(mWindow.ImportPath(static_cast<CPath*>(&after), nullptr));
}
