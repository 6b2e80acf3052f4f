// Window placement helpers on child windows of a headless top window.
#include "zkwinui/WindowsUtils.h"

#include "WindowTestSupport.h"

namespace {

using WindowsUtilsTest = WindowFixture;

// The moving window is 50 by 30 and starts at (0, 60); the reference is (10, 20) to (110, 120).
// For 2 the right edges meet at 110, so left becomes 110 - 50 = 60; for 4 the bottoms meet at 120,
// so top becomes 120 - 30 = 90. The values 0 and 5 move nothing, yet the call still returns true.
TEST_F(WindowsUtilsTest, AlignWindowMovesOneEdgeAndKeepsTheSize)
{
    struct Case {
        int how;
        CRect expected;
    } cases[] = {
        {1, CRect(10, 60, 60, 90)},
        {2, CRect(60, 60, 110, 90)},
        {3, CRect(0, 20, 50, 50)},
        {4, CRect(0, 90, 50, 120)},
        {0, CRect(0, 60, 50, 90)},
        {5, CRect(0, 60, 50, 90)},
    };
    CWnd* reference = Child(CRect(10, 20, 110, 120));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // A new window for each case, because the call before has moved the last one.
        CWnd* window = Child(CRect(0, 60, 50, 90));
        EXPECT_TRUE(UWindowsUtils::AlignWindow(reference, window, static_cast<EAlignWindow>(c.how)));
        EXPECT_EQ(InParent(window), c.expected);
    }
    EXPECT_FALSE(UWindowsUtils::AlignWindow(nullptr, reference, kAlignLeft));
    EXPECT_FALSE(UWindowsUtils::AlignWindow(reference, nullptr, kAlignLeft));
}

TEST_F(WindowsUtilsTest, InParentRectIsInTheParentsClientCoordinates)
{
    // Moves the parent away from the screen's origin, so that screen and client coordinates
    // differ. The child is then at (45, 36) on the screen, and a result left unconverted would
    // show.
    mTop->MoveWindow(40, 30, 300, 200);
    CWnd* child = Child(CRect(5, 6, 25, 36));
    CRect r;
    ASSERT_TRUE(UWindowsUtils::GetInParentRect(child, &r));
    EXPECT_EQ(r, CRect(5, 6, 25, 36));
    ASSERT_TRUE(UWindowsUtils::GetInParentRect(mTop, &r)); // no parent: the screen's
    // The size is unchanged, so the far corner is 40 + 300 and 30 + 200.
    EXPECT_EQ(r, CRect(40, 30, 340, 230));
    EXPECT_FALSE(UWindowsUtils::GetInParentRect(nullptr, &r));
}

TEST_F(WindowsUtilsTest, ReplaceWindowTakesThePlaceAndSwapsVisibility)
{
    CWnd* oldWindow = Child(CRect(10, 10, 60, 40));
    // Both place and size differ from the old window's, so the check below shows that the new
    // window takes over both: 20 by 10 becomes 50 by 30.
    CWnd* newWindow = Child(CRect(100, 100, 120, 110));
    // Hidden first, otherwise its being visible afterwards would prove nothing.
    newWindow->ShowWindow(SW_HIDE);
    UWindowsUtils::ReplaceWindow(newWindow, oldWindow);
    EXPECT_EQ(InParent(newWindow), CRect(10, 10, 60, 40));
    EXPECT_TRUE(newWindow->IsWindowVisible());
    EXPECT_FALSE(oldWindow->IsWindowVisible());
    UWindowsUtils::ReplaceWindow(nullptr, oldWindow); // ignored
    // A null partner leaves the other window alone, so oldWindow must not reappear.
    UWindowsUtils::ReplaceWindow(oldWindow, nullptr);
    EXPECT_FALSE(oldWindow->IsWindowVisible());
}

TEST_F(WindowsUtilsTest, ShowEnableAndText)
{
    CWnd* child = Child(CRect(0, 0, 10, 10));
    UWindowsUtils::ShowWindow(child, false);
    EXPECT_FALSE(child->IsWindowVisible());
    UWindowsUtils::ShowWindow(child, true);
    EXPECT_TRUE(child->IsWindowVisible());
    UWindowsUtils::EnableWindow(child, false);
    EXPECT_FALSE(child->IsWindowEnabled());
    // A null window is accepted and ignored by these helpers, so callers need not check for one.
    UWindowsUtils::EnableWindow(nullptr, false);
    UWindowsUtils::ShowWindow(nullptr, false);

    UWindowsUtils::SetWindowTextA(child, "Level");
    CString text;
    child->GetWindowText(text);
    EXPECT_STREQ(text, "Level");
    // A null text empties the window's text and does not leave "Level" standing.
    UWindowsUtils::SetWindowTextA(child, nullptr);
    child->GetWindowText(text);
    EXPECT_STREQ(text, "");
    UWindowsUtils::SetWindowTextA(nullptr, "x");
}

// Counts WM_SETTEXT: an unchanged text is not set again.
class CTextCounter : public CWnd {
public:
    // Counts the message and still passes it on, so the text is really set and the next comparison
    // sees it.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SETTEXT)
            ++sets;
        return CWnd::WindowProc(message, wParam, lParam);
    }
    int sets = 0;
};

TEST_F(WindowsUtilsTest, UnchangedTextIsNotSetAgain)
{
    CTextCounter counter;
    ASSERT_TRUE(counter.CreateEx(0, AfxRegisterWndClass(0), "Same", WS_CHILD, CRect(0, 0, 5, 5), mTop, 0));
    // Drops whatever creating the window may have counted, so that only the calls below matter.
    counter.sets = 0;
    UWindowsUtils::SetWindowTextA(&counter, "Same");
    EXPECT_EQ(counter.sets, 0);
    UWindowsUtils::SetWindowTextA(&counter, "Other");
    EXPECT_EQ(counter.sets, 1);
    // The counter is a local object, so its window is destroyed before the object goes out of
    // scope.
    counter.DestroyWindow();
}

} // namespace
