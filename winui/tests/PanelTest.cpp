// Panels and accordion sections, headless, in a top-level frame.
#include "zkwinui/ExpandPanel.h"
#include "zkwinui/Panel.h"
#include "zkwinui/Pane.h"

#include "PanelTestSupport.h"
#include "WindowTestSupport.h"

#include <memory>

namespace {

// Routed by CommandFrame's message map to OnProbe. The command test sends it once to the frame and
// once to the panel and compares the count.
constexpr UINT kProbeCommand = 4711;

// A frame that records the commands that reach it.
class CommandFrame : public CFrameWnd {
public:
    void OnProbe() { ++mProbes; }
    int mProbes = 0;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CommandFrame, CFrameWnd)
ON_COMMAND(kProbeCommand, OnProbe)
END_MESSAGE_MAP()

class PanelTest : public WindowFixture {};

TEST_F(PanelTest, CreateInWindowTakesTheTemplateSizeAndStaysHiddenFittedToTheWindow)
{
    CWnd* host = Child(CRect(10, 10, 250, 190));
    CPanel panel(kEmptyPanelTemplate, nullptr);
    ASSERT_TRUE(panel.CreateInWindow(host));

    // The template's size is in dialog units, which depend on the dialog's font, so 186 by 90 is
    // turned into pixels through the panel's own window. This only works once the panel has been
    // created.
    CRect designed(0, 0, 186, 90);
    ::MapDialogRect(panel.GetSafeHwnd(), &designed);
    EXPECT_EQ(panel.GetNativeRect(), designed);
    EXPECT_EQ(panel.GetParent(), host);
    EXPECT_FALSE(IsShown(&panel));
    // The host is 250 - 10 by 190 - 10, so the window is 240 by 180, while the native rectangle
    // checked above keeps the template's size. Fitting changes the window and not the native size.
    EXPECT_EQ(InParentRect(&panel), CRect(0, 0, 240, 180));

    // Only the size is taken from the window given. The panel stays a child of the host and now
    // reaches past its 240 by 180.
    panel.FitInWindow(mTop);
    EXPECT_EQ(InParentRect(&panel), CRect(0, 0, 300, 200)) << "the frame's client size, in its own parent";
    // The cast picks the CWnd overload, as a bare nullptr would fit the CTabCtrl one too. Null
    // leaves the last fitted rectangle in place.
    panel.FitInWindow(static_cast<CWnd*>(nullptr));
    EXPECT_EQ(InParentRect(&panel), CRect(0, 0, 300, 200));
}

TEST_F(PanelTest, CreateInWindowRefusesANullWindowAndAMissingTemplate)
{
    CPanel panel(kEmptyPanelTemplate, nullptr);
    EXPECT_FALSE(panel.CreateInWindow(static_cast<CWnd*>(nullptr)));
    EXPECT_FALSE(panel.CreateInWindow(static_cast<CTabCtrl*>(nullptr)));
    EXPECT_EQ(panel.GetSafeHwnd(), nullptr);

    // No template has this id, so creation fails without leaving a window. The object stays
    // usable: once SetId names a template that exists, the same panel can be created.
    CPanel missing(4, nullptr);
    EXPECT_FALSE(missing.CreateInWindow(mTop));
    EXPECT_EQ(missing.GetSafeHwnd(), nullptr);
    missing.SetId(kEmptyPanelTemplate);
    EXPECT_EQ(missing.GetId(), kEmptyPanelTemplate);
    EXPECT_TRUE(missing.CreateInWindow(mTop));
}

TEST_F(PanelTest, InATabControlThePanelTakesTheDisplayArea)
{
    CTabCtrl tab;
    ASSERT_TRUE(tab.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 290, 190), mTop, 1));
    tab.InsertItem(0, "Source");
    tab.InsertItem(1, "Format");
    CRect display;
    tab.GetClientRect(&display);
    // With FALSE, AdjustRect turns the control's rectangle into the area left for a page under the
    // tabs.
    tab.AdjustRect(FALSE, &display);
    // If the tabs took no room, the display area would start at the client area's top, and a panel
    // fitted over the tabs could pass the check below.
    ASSERT_GT(display.top, 0) << "the tabs take room at the top";

    CPanel panel(kEmptyPanelTemplate, nullptr);
    ASSERT_TRUE(panel.CreateInWindow(&tab));
    EXPECT_EQ(panel.GetParent(), &tab);
    EXPECT_EQ(InParentRect(&panel), display);
    panel.FitInWindow(static_cast<CTabCtrl*>(nullptr));
    EXPECT_EQ(InParentRect(&panel), display);
}

TEST_F(PanelTest, SetEnableBroadcastsOnlyAChange)
{
    // The panel has no window in this test: the enabled state and its broadcast work before
    // creation.
    CPanel panel(kEmptyPanelTemplate, nullptr);
    BroadcastLog log;
    panel.AddListener(&log);
    EXPECT_TRUE(panel.IsEnabled());
    panel.SetEnable(true);
    EXPECT_TRUE(log.mHeard.empty());
    panel.SetEnable(false);
    panel.SetEnable(false);
    EXPECT_FALSE(panel.IsEnabled());
    panel.SetEnable(true);
    // Of the four calls only two change the state: true (already so), false (change), false
    // (already so), true (change).
    ASSERT_EQ(log.mHeard.size(), 2u);
    for (const Heard& h : log.mHeard) {
        EXPECT_EQ(h.message, kPanelEnableChanged);
        EXPECT_EQ(h.p1, nullptr);
        EXPECT_EQ(h.p2, nullptr);
    }
    // Starts false so that the check shows the plain panel setting it to true itself. SizedPanel's
    // override, in contrast, only ever clears the flag.
    bool ok = false;
    EXPECT_EQ(CString(panel.GetDetailedText(ok)), "");
    EXPECT_TRUE(ok);
}

TEST_F(PanelTest, CommandsStayInThePanelAndEnterOrEscapeCloseNothing)
{
    // A frame window deletes itself when its window is destroyed, so it is made with new and ended
    // with DestroyWindow, and must not be touched after that.
    auto* frame = new CommandFrame;
    ASSERT_TRUE(frame->Create(nullptr, "Commands", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200)));
    CPanel panel(kEmptyPanelTemplate, nullptr);
    ASSERT_TRUE(panel.CreateInWindow(frame));

    // Sent to the frame first to show that the handler is wired. Without this, a count that stays
    // the same after the panel's turn would prove nothing.
    frame->SendMessage(WM_COMMAND, kProbeCommand, 0);
    EXPECT_EQ(frame->mProbes, 1) << "the frame handles its own command";
    panel.SendMessage(WM_COMMAND, kProbeCommand, 0);
    EXPECT_EQ(frame->mProbes, 1) << "the panel does not pass it on";

    // A plain dialog ends itself on OK and Cancel, and WM_CLOSE leads to Cancel. The pump lets
    // anything posted by these three run before the window is checked.
    panel.SendMessage(WM_COMMAND, IDOK, 0);
    panel.SendMessage(WM_COMMAND, IDCANCEL, 0);
    panel.SendMessage(WM_CLOSE, 0, 0);
    PlatPumpMessages();
    EXPECT_TRUE(::IsWindow(panel.GetSafeHwnd()));
    frame->DestroyWindow();
}

TEST_F(PanelTest, APaneClipsItsChildren)
{
    CPane pane;
    ASSERT_TRUE(pane.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), mTop, 1));
    // The style was not asked for in Create above, so the pane adds it itself.
    EXPECT_TRUE(::GetWindowLongA(pane.GetSafeHwnd(), GWL_STYLE) & WS_CLIPCHILDREN);
}

// A section in the frame with children of the sizes given.
class ExpandPanelTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        ASSERT_TRUE(mSection.CreateInWindow(mTop));
        mSection.SetText("Format:");
        mSection.AddListener(&mLog);
    }
    // The window is created inside the section before the panel is added to it. The pointer
    // returned is borrowed: mPanels keeps the panel alive until the test ends. A failed creation
    // is only an EXPECT, since ASSERT cannot be used in a function that returns a value.
    SizedPanel* AddChild(int width, int height, const char* detail)
    {
        auto panel = std::make_unique<SizedPanel>();
        EXPECT_TRUE(panel->CreateSized(&mSection, width, height));
        panel->mDetail = detail;
        mSection.AddChildPanel(panel.get());
        mPanels.push_back(std::move(panel));
        return mPanels.back().get();
    }
    CString Caption() const
    {
        CString text;
        const_cast<CExpandPanel&>(mSection).GetCaption().GetWindowText(text);
        return text;
    }

    // Members are destroyed in reverse order, so the child panels go before the section that lists
    // them.
    CExpandPanel mSection{nullptr};
    BroadcastLog mLog;
    std::vector<std::unique_ptr<SizedPanel>> mPanels;
};

TEST_F(ExpandPanelTest, ChildAreaStartsAtTheDetailMarkerAndBoundsTheCollapsedHeight)
{
    // The marker's place in dialog units, mapped with the section's own font. Only its top matters
    // here: it is where the first child goes and how high the collapsed section is.
    CRect marker(4, 11, 4 + 287, 11 + 8);
    ::MapDialogRect(mSection.GetSafeHwnd(), &marker);
    EXPECT_GT(marker.top, 0);
    EXPECT_EQ(mSection.GetChildAreaTop(), marker.top);
    EXPECT_FALSE(IsShown(mSection.GetDlgItem(10028)));
    EXPECT_EQ(InParentRect(&mSection.GetExpander()).left, 4);

    // Without children the expanded height is the child-area top too.
    mSection.Arrange();
    EXPECT_EQ(mSection.GetExpanderRect(true).Height(), marker.top);
    EXPECT_EQ(mSection.GetExpanderRect(false).Height(), marker.top);

    AddChild(100, 40, "A");
    EXPECT_EQ(mSection.GetExpanderRect(false).Height(), marker.top);
    // The height is the child-area top, plus the child's 40, plus a bottom indent that is 4 until
    // SetIndentY changes it.
    EXPECT_EQ(mSection.GetExpanderRect(true).Height(), marker.top + 40 + 4);
    EXPECT_TRUE(mSection.IsEnabled());
}

TEST_F(ExpandPanelTest, ArrangeStacksEnabledChildrenThreePixelsApartAndGrowsTheSection)
{
    const int top = mSection.GetChildAreaTop();
    const int designedWidth = mSection.GetNativeRect().Width();
    SizedPanel* a = AddChild(200, 30, "A");
    // Wider than the section's template, so that Arrange has to widen the section.
    SizedPanel* b = AddChild(designedWidth + 50, 40, "B");
    SizedPanel* c = AddChild(120, 20, "C");
    mSection.SetIndentX(6);
    mSection.SetIndentY(5);
    mSection.Arrange();

    // Children keep their native sizes and start at the X indent. With a 3 pixel gap the offsets
    // from top are 0 to 30, then 33 to 73, then 76 to 96.
    EXPECT_EQ(InParentRect(a), CRect(6, top, 206, top + 30));
    EXPECT_EQ(InParentRect(b), CRect(6, top + 33, 6 + designedWidth + 50, top + 73));
    EXPECT_EQ(InParentRect(c), CRect(6, top + 76, 126, top + 96));
    // The width is the widest child plus the X indent on both sides, 2 * 6 = 12. The height is the
    // last child's bottom plus the Y indent of 5.
    EXPECT_EQ(mSection.GetNativeRect(), CRect(0, 0, designedWidth + 50 + 12, top + 96 + 5));

    // Disabling a child re-stacks the others and tells the section's
    // listeners; the bottom shrinks, the right edge stays.
    mLog.mHeard.clear();
    b->SetEnable(false);
    EXPECT_FALSE(IsShown(b));
    EXPECT_EQ(InParentRect(c), CRect(6, top + 33, 126, top + 53));
    EXPECT_EQ(mSection.GetNativeRect(), CRect(0, 0, designedWidth + 50 + 12, top + 53 + 5));
    // One broadcast for one change: the re-stacking adds none of its own. No Arrange call is
    // needed either, as the section reacts to its child.
    ASSERT_EQ(mLog.mHeard.size(), 1u);
    EXPECT_EQ(mLog.mHeard[0].message, kPanelEnableChanged);
    EXPECT_EQ(mLog.mHeard[0].p1, nullptr);
    EXPECT_TRUE(mSection.IsEnabled());

    a->SetEnable(false);
    c->SetEnable(false);
    // A section is enabled as long as one child is. With the last one disabled the expanded height
    // falls back to the child-area top, without the bottom indent.
    EXPECT_FALSE(mSection.IsEnabled());
    EXPECT_EQ(mSection.GetExpanderRect(true).Height(), top);
}

TEST_F(ExpandPanelTest, CollapsedCaptionJoinsTheEnabledChildrensDetailsAndTurnsRedWhenOneIsNotOk)
{
    EXPECT_EQ(mSection.GetCaption().GetTextColor(), RGB(255, 0, 0)) << "red until first shown";
    mSection.ShowText();
    // The collapsed caption is the text, a space and the joined details, so without children the
    // space still ends it. The expanded caption has no such space.
    EXPECT_EQ(Caption(), "Format: ");
    EXPECT_EQ(mSection.GetCaption().GetTextColor(), RGB(0, 0, 0));

    SizedPanel* a = AddChild(100, 20, "A");
    SizedPanel* hidden = AddChild(100, 20, "hidden");
    SizedPanel* b = AddChild(100, 20, "B");
    hidden->SetEnable(false);
    // No ShowText comes between disabling the child and this check: the change of its enabled
    // state rebuilds the caption.
    EXPECT_EQ(Caption(), "Format: A, B");
    EXPECT_EQ(mSection.GetCaption().GetTextColor(), RGB(0, 0, 0));

    // One flag goes through every child: one that is not ok turns it red.
    a->mOk = false;
    // mOk is a plain field that tells nobody of a change, so the caption has to be rebuilt by
    // hand. The later child B is ok but does not set the flag back.
    mSection.ShowText();
    EXPECT_EQ(mSection.GetCaption().GetTextColor(), RGB(255, 0, 0));

    mSection.ExpandSelf();
    EXPECT_EQ(Caption(), "Format:");
    // Expanded, the caption is black although A is still not ok. Collapsing below reads the
    // details again and brings the red back.
    EXPECT_EQ(mSection.GetCaption().GetTextColor(), RGB(0, 0, 0));
    EXPECT_TRUE(IsShown(a) && IsShown(b));
    EXPECT_EQ(mSection.GetExpander().GetCheck(), 1);

    mSection.CollapsSelf();
    EXPECT_EQ(Caption(), "Format: A, B");
    EXPECT_EQ(mSection.GetCaption().GetTextColor(), RGB(255, 0, 0));
    EXPECT_FALSE(IsShown(a) || IsShown(b));
    EXPECT_EQ(mSection.GetExpander().GetCheck(), 0);
}

TEST_F(ExpandPanelTest, TheExpanderAsksToExpandOrCollapseWithoutChangingTheSection)
{
    AddChild(100, 20, "A");
    // A section is created hidden, like other panels, so it is shown before it is clicked.
    mSection.ShowWindow(SW_SHOW);
    HWND expander = mSection.GetExpander().GetSafeHwnd();

    PlatClickWindow(expander, 3, 3, PLAT_BUTTON_LEFT);
    PlatPumpMessages();
    ASSERT_EQ(mLog.mHeard.size(), 1u);
    EXPECT_EQ(mLog.mHeard[0].message, kPanelExpandRequest);
    EXPECT_EQ(mLog.mHeard[0].p1, &mSection);
    EXPECT_EQ(mLog.mHeard[0].p2, nullptr);
    // The section only asks, naming itself in p1. Opening it is left to whoever listens and calls
    // ExpandSelf.
    EXPECT_FALSE(mSection.IsExpanded());

    mSection.ExpandSelf();
    PlatClickWindow(expander, 3, 3, PLAT_BUTTON_LEFT);
    PlatPumpMessages();
    // ExpandSelf above broadcast nothing: the second entry comes from the click alone.
    ASSERT_EQ(mLog.mHeard.size(), 2u);
    EXPECT_EQ(mLog.mHeard[1].message, kPanelCollapseRequest);
    EXPECT_EQ(mLog.mHeard[1].p1, &mSection);
    EXPECT_TRUE(mSection.IsExpanded());
}

TEST_F(ExpandPanelTest, AChildDestroyedFirstLeavesTheSection)
{
    AddChild(100, 20, "A");
    {
        SizedPanel shortLived;
        ASSERT_TRUE(shortLived.CreateSized(&mSection, 100, 20));
        shortLived.mDetail = "gone";
        mSection.AddChildPanel(&shortLived);
        EXPECT_EQ(mSection.GetChildPanels().GetItemCount(), 2);
    }
    // The panel took itself out of the list when its scope ended. Otherwise Arrange below would
    // work on a destroyed object.
    EXPECT_EQ(mSection.GetChildPanels().GetItemCount(), 1);
    mSection.Arrange();
    EXPECT_EQ(Caption(), "Format: A");
    mSection.AddChildPanel(nullptr);
    EXPECT_EQ(mSection.GetChildPanels().GetItemCount(), 1);
}

} // namespace
