#include "plat/shell.h"
#include "plat/user.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Callback {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Callback> gCallbacks;

LRESULT TrayProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_USER + 2)
        gCallbacks.push_back(Callback{msg, wParam, lParam});
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class NotifyIconTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlatResetNotifyIcons();
        gCallbacks.clear();
        WNDCLASSA wc{};
        wc.lpfnWndProc = TrayProc;
        wc.lpszClassName = "NotifyIconTestWindow";
        RegisterClassA(&wc);
        hwnd_ = CreateWindowExA(0, "NotifyIconTestWindow", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                nullptr);
        ASSERT_NE(hwnd_, nullptr);
    }
    void TearDown() override
    {
        if (IsWindow(hwnd_))
            DestroyWindow(hwnd_);
        PlatResetNotifyIcons();
    }

    // The record the task-bar dialog fills: 488 bytes, message + icon + tip.
    NOTIFYICONDATAA Record(const char* tip, HICON icon) const
    {
        NOTIFYICONDATAA d{};
        d.cbSize = 488;
        d.hWnd = hwnd_;
        d.uID = 100;
        d.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        d.uCallbackMessage = WM_USER + 2;
        d.hIcon = icon;
        strncpy(d.szTip, tip, sizeof d.szTip - 1);
        return d;
    }

    std::vector<PlatNotifyIcon> Icons() const
    {
        std::vector<PlatNotifyIcon> icons(8);
        icons.resize(static_cast<size_t>(PlatGetNotifyIcons(icons.data(), 8)));
        return icons;
    }

    HWND hwnd_ = nullptr;
};

HICON FakeIcon(int n)
{
    return reinterpret_cast<HICON>(static_cast<intptr_t>(0x1000 + n));
}

TEST_F(NotifyIconTest, AddModifyDeleteKeepTheTable)
{
    NOTIFYICONDATAA d = Record("Recording", FakeIcon(1));
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &d));
    EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &d)); // already there

    auto icons = Icons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].hWnd, hwnd_);
    EXPECT_EQ(icons[0].uID, 100u);
    EXPECT_EQ(icons[0].uCallbackMessage, static_cast<UINT>(WM_USER + 2));
    EXPECT_EQ(icons[0].hIcon, FakeIcon(1));
    EXPECT_STREQ(icons[0].szTip, "Recording");

    // A modify changes only what its flags name.
    NOTIFYICONDATAA m = Record("ignored", FakeIcon(2));
    m.uFlags = NIF_ICON;
    ASSERT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &m));
    icons = Icons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].hIcon, FakeIcon(2));
    EXPECT_STREQ(icons[0].szTip, "Recording");

    ASSERT_TRUE(Shell_NotifyIconA(NIM_DELETE, &d));
    EXPECT_TRUE(Icons().empty());
    EXPECT_FALSE(Shell_NotifyIconA(NIM_DELETE, &d));
    EXPECT_FALSE(Shell_NotifyIconA(NIM_MODIFY, &m));
}

TEST_F(NotifyIconTest, RecordSizesBoundWhatIsRead)
{
    std::string longTip(200, 'x');
    struct Case {
        DWORD cbSize;
        bool accepted;
        size_t tipLength;
    };
    const Case cases[] = {
        {static_cast<DWORD>(NOTIFYICONDATAA_V1_SIZE), true, 63},
        {static_cast<DWORD>(NOTIFYICONDATAA_V2_SIZE), true, 127},
        {static_cast<DWORD>(NOTIFYICONDATAA_V3_SIZE), true, 127},
        {sizeof(NOTIFYICONDATAA), true, 127},
        {488, true, 127},
        {static_cast<DWORD>(NOTIFYICONDATAA_V1_SIZE - 1), false, 0},
        {0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cbSize);
        PlatResetNotifyIcons();
        NOTIFYICONDATAA d = Record("", FakeIcon(1));
        memset(d.szTip, 'x', sizeof d.szTip); // no terminator inside the record's tip
        d.cbSize = c.cbSize;
        EXPECT_EQ(Shell_NotifyIconA(NIM_ADD, &d) != FALSE, c.accepted);
        auto icons = Icons();
        ASSERT_EQ(icons.size(), c.accepted ? 1u : 0u);
        if (c.accepted)
            EXPECT_EQ(std::string(icons[0].szTip), longTip.substr(0, c.tipLength));
    }
    EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, nullptr));
}

TEST_F(NotifyIconTest, LongTipIsNotCutInsideACharacter)
{
    NOTIFYICONDATAA d = Record("", FakeIcon(1));
    std::string tip(126, 'a');
    tip += "\xC3\xA9"; // é across the last byte
    memcpy(d.szTip, tip.data(), sizeof d.szTip);
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &d));
    EXPECT_EQ(std::string(Icons()[0].szTip), std::string(126, 'a'));
}

TEST_F(NotifyIconTest, ClickSendsTheCallbackMessage)
{
    NOTIFYICONDATAA d = Record("tip", FakeIcon(1));
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &d));
    ASSERT_TRUE(PlatClickNotifyIcon(hwnd_, 100, WM_RBUTTONUP));
    ASSERT_EQ(gCallbacks.size(), 1u);
    EXPECT_EQ(gCallbacks[0].wParam, 100u);
    EXPECT_EQ(gCallbacks[0].lParam, static_cast<LPARAM>(WM_RBUTTONUP));

    EXPECT_FALSE(PlatClickNotifyIcon(hwnd_, 101, WM_RBUTTONUP)); // no such icon

    // An icon without a callback message takes no clicks.
    NOTIFYICONDATAA quiet = Record("quiet", FakeIcon(2));
    quiet.uID = 7;
    quiet.uFlags = NIF_ICON;
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &quiet));
    EXPECT_FALSE(PlatClickNotifyIcon(hwnd_, 7, WM_LBUTTONDBLCLK));
    EXPECT_EQ(gCallbacks.size(), 1u);
}

TEST_F(NotifyIconTest, IconsOfDestroyedWindowsGo)
{
    NOTIFYICONDATAA d = Record("tip", FakeIcon(1));
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &d));
    DestroyWindow(hwnd_);
    EXPECT_TRUE(Icons().empty());
    EXPECT_FALSE(PlatClickNotifyIcon(hwnd_, 100, WM_RBUTTONUP));
}

}  // namespace
