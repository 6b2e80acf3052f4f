// Panel managers stacking accordion sections in a top-level dialog and in a
// container panel, headless.
#include "zkwinui/ContainerPanel.h"
#include "zkwinui/ExpandPanel.h"
#include "zkwinui/PanelManager.h"

#include "ClassicDialogTemplate.h"
#include "DrawTestSupport.h"
#include "PanelTestSupport.h"
#include "TempFolder.h"
#include "WindowShot.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Each separator is two rows, this colour above white.
constexpr COLORREF kSeparatorShadow = RGB(127, 157, 185);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A dialog that paints its manager's separators.
class ManagedDialog : public CDialog {
public:
    // The manager is borrowed and has to outlive the dialog's last paint.
    explicit ManagedDialog(CPanelManager* manager) : mManager(manager) {}

protected:
    void OnPaint()
    {
        // Also validates the update region; without it the window would keep receiving paint
        // messages.
        CPaintDC dc(this);
        mManager->Paint(&dc);
    }
    DECLARE_MESSAGE_MAP()

private:
    CPanelManager* mManager;
};

// OnPaint is not virtual here, so only this map entry leads the paint message to it.
BEGIN_MESSAGE_MAP(ManagedDialog, CDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

// Three sections of one child each, managed in a top-level dialog whose
// designed contents are one line of text.
class DialogPanelManagerTest : public ::testing::Test {
protected:
    DialogPanelManagerTest() : mTemplate(WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 220, 30, "Recorder", 8)
    {
        mTemplate.Item(0x0082, "Designed contents", 100, SS_LEFT, 7, 7, 200, 12);
    }
    void SetUp() override
    {
        ASSERT_TRUE(mDialog.CreateIndirect(mTemplate.get(), nullptr));
        CRect client;
        mDialog.GetClientRect(&client);
        // Taken before the manager sees the dialog, since Arrange changes the client height. The
        // expected positions all start from this value.
        mDesigned = client.bottom;
        const char* captions[3] = {"Record from:", "Format:", "Record to:"};
        const char* details[3] = {"Line In", "MP3", "take.wav"};
        const int heights[3] = {30, 50, 40};
        for (int i = 0; i < 3; ++i) {
            mSections[i].SetText(captions[i]);
            mChildren[i].mDetail = details[i];
            mHeights[i] = heights[i];
        }
    }
    void TearDown() override
    {
        // Reset while the dialog still exists, so that the manager has let go of its sections
        // before their parent window is destroyed.
        mManager.Reset();
        if (mDialog.GetSafeHwnd())
            mDialog.DestroyWindow();
        PlatPumpMessages();
        // Releasing the last lock makes MFC delete its temporary window objects, so none are left
        // over for the next test.
        AfxLockTempMaps();
        AfxUnlockTempMaps();
    }
    // SetParent, the three sections with their children, Arrange.
    void Build()
    {
        // Must come first: without a parent AddPanel does nothing.
        mManager.SetParent(&mDialog);
        for (int i = 0; i < 3; ++i) {
            mManager.AddPanel(&mSections[i], &mChildren[i]);
            // Sets the height the section will open to, which Arrange and a later Expand work
            // with.
            mChildren[i].GetNativeRect() = CRect(0, 0, 250, mHeights[i]);
        }
        mManager.Arrange();
    }
    int ClientHeight()
    {
        CRect client;
        mDialog.GetClientRect(&client);
        return client.Height();
    }
    int Top(int i) { return InParentRect(&mSections[i]).top; }
    // The height of a closed section. It is read from the first one and used for all three.
    int Collapsed() { return mSections[0].GetChildAreaTop(); }

    ClassicDialogTemplate mTemplate;
    // Declared before the dialog and the sections, so it is destroyed after them; sections can
    // still sign off from it in their destructors.
    CDialogPanelManager mManager;
    ManagedDialog mDialog{&mManager};
    CExpandPanel mSections[3]{CExpandPanel(nullptr), CExpandPanel(nullptr), CExpandPanel(nullptr)};
    SizedPanel mChildren[3];
    int mHeights[3] = {0, 0, 0};
    int mDesigned = 0;
};

TEST_F(DialogPanelManagerTest, CollapsedSectionsStandBelowTheDesignedContentsTwoPixelsApart)
{
    Build();
    const int c = Collapsed();
    ASSERT_GT(c, 0);
    EXPECT_EQ(mManager.GetTopLine(), mDesigned);
    CRect client;
    mDialog.GetClientRect(&client);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(mSections[i].IsExpanded());
        EXPECT_TRUE(IsShown(&mSections[i]));
        // Each section takes its height plus a gap of 2. With c = 20 and 50 pixels of designed
        // contents, the tops are 50, 72 and 94.
        EXPECT_EQ(InParentRect(&mSections[i]), CRect(0, mDesigned + i * (c + 2), client.right, mDesigned + i * (c + 2) + c));
        EXPECT_EQ(mChildren[i].GetParent(), &mSections[i]);
    }
    // Three sections have two gaps between them, hence 4; no gap follows the last one.
    EXPECT_EQ(ClientHeight(), mDesigned + 3 * c + 4);
}

TEST_F(DialogPanelManagerTest, ExpandingOneSectionClosesTheOthersAndTheDialogFollowsItsHeight)
{
    Build();
    const int c = Collapsed();
    // Opens the first section so that expanding the second has one to close.
    mSections[0].ExpandSelf();
    mSections[1].Expand();
    EXPECT_FALSE(mSections[0].IsExpanded());
    EXPECT_TRUE(mSections[1].IsExpanded());
    EXPECT_FALSE(mSections[2].IsExpanded());

    // An open section is its closed height, the child's height and 4 more pixels; for the 50-pixel
    // child that is c + 54.
    const int h2 = c + mHeights[1] + 4;
    EXPECT_EQ(Top(0), mDesigned);
    EXPECT_EQ(Top(1), mDesigned + c + 2);
    // One closed section, one open section and two gaps of 2 lie above the third.
    EXPECT_EQ(Top(2), mDesigned + c + h2 + 4);
    EXPECT_EQ(InParentRect(&mSections[1]).Height(), h2);
    EXPECT_EQ(ClientHeight(), mDesigned + c + h2 + c + 4);
    EXPECT_TRUE(IsShown(&mChildren[1]));
    // A closed section's child lies below its height, clipped by it.
    EXPECT_GE(InParentRect(&mChildren[0]).top, InParentRect(&mSections[0]).Height());

    // The open section's expander closes it and leaves every one closed.
    PlatClickWindow(mSections[1].GetExpander().GetSafeHwnd(), 3, 3, PLAT_BUTTON_LEFT);
    // Lets the click reach the expander before the state is checked.
    PlatPumpMessages();
    for (CExpandPanel& section : mSections)
        EXPECT_FALSE(section.IsExpanded());
    EXPECT_EQ(ClientHeight(), mDesigned + 3 * c + 4);
}

TEST_F(DialogPanelManagerTest, DisablingTheOnlyChildHidesTheSectionAndClosesItsGap)
{
    Build();
    const int c = Collapsed();
    mChildren[1].SetEnable(false);
    EXPECT_FALSE(IsShown(&mSections[1]));
    // The third section moves to where the second stood, so the hidden one takes up neither height
    // nor gap.
    EXPECT_EQ(Top(2), mDesigned + c + 2);
    EXPECT_EQ(ClientHeight(), mDesigned + 2 * c + 2);

    mChildren[1].SetEnable(true);
    EXPECT_TRUE(IsShown(&mSections[1]));
    EXPECT_EQ(Top(1), mDesigned + c + 2);
    EXPECT_EQ(Top(2), mDesigned + 2 * c + 4);

    // Disables the children one by one, hiding their sections in turn.
    for (SizedPanel& child : mChildren)
        child.SetEnable(false);
    // The height is n closed sections plus 2 * (n - 1) for the gaps; with n = 0 that comes to 2
    // pixels less than the designed contents.
    EXPECT_EQ(ClientHeight(), mDesigned - 2);
}

TEST_F(DialogPanelManagerTest, SeparatorsArePaintedAboveEnabledSectionsOnly)
{
    Build();
    const int c = Collapsed();
    mChildren[1].SetEnable(false);
    CRect client;
    mDialog.GetClientRect(&client);
    // Twenty rows taller than the client area, so lines painted past the bottom would show up in
    // the count.
    Canvas canvas(client.Width(), ClientHeight() + 20);
    // A colour that neither separator row uses, so every painted pixel can be told apart.
    canvas.Dc()->FillSolidRect(0, 0, client.Width(), ClientHeight() + 20, RGB(10, 20, 30));
    mManager.Paint(canvas.Dc());

    const int x = client.Width() / 2;
    // The tops of the two sections still shown; each separator lies in the two rows just above,
    // across the full width.
    for (int top : {mDesigned, mDesigned + c + 2}) {
        EXPECT_EQ(canvas.At(x, top - 2), kSeparatorShadow) << top;
        EXPECT_EQ(canvas.At(x, top - 1), kWhite) << top;
        EXPECT_EQ(canvas.At(0, top - 2), kSeparatorShadow) << top;
        EXPECT_EQ(canvas.At(client.Width() - 1, top - 1), kWhite) << top;
        EXPECT_EQ(canvas.At(x, top), RGB(10, 20, 30)) << top;
    }
    // Three lines of two rows would be 6 rows; the hidden section has none.
    EXPECT_EQ(canvas.Count(kSeparatorShadow) + canvas.Count(kWhite), 4 * client.Width());
}

TEST_F(DialogPanelManagerTest, CaptionsFollowTheirPanelsOnUpdateText)
{
    Build();
    CString text;
    mSections[2].GetCaption().GetWindowText(text);
    EXPECT_EQ(text, "Record to: take.wav");
    // Changing the panel's detail alone does not alter the caption; UpdateText fetches it again.
    mChildren[2].mDetail = "take two.wav";
    mChildren[2].mOk = false;
    mManager.UpdateText();
    mSections[2].GetCaption().GetWindowText(text);
    EXPECT_EQ(text, "Record to: take two.wav");
    // A panel that reports itself not in order turns its section's caption red.
    EXPECT_EQ(mSections[2].GetCaption().GetTextColor(), RGB(255, 0, 0));
}

TEST_F(DialogPanelManagerTest, WithoutAParentNothingIsCreatedOrArranged)
{
    mManager.AddPanel(&mSections[0], &mChildren[0]);
    mManager.AttachChildPanel(&mSections[0], &mChildren[0]);
    mManager.Arrange();
    // Neither window may be created, as there is no parent to put it in.
    EXPECT_EQ(mSections[0].GetSafeHwnd(), nullptr);
    EXPECT_EQ(mChildren[0].GetSafeHwnd(), nullptr);
    EXPECT_EQ(mManager.GetSections().GetItemCount(), 0);

    mManager.SetParent(&mDialog);
    // Now that a parent is set, a missing section or child is the only reason left to refuse the
    // pair.
    mManager.AddPanel(nullptr, &mChildren[0]);
    mManager.AddPanel(&mSections[0], nullptr);
    EXPECT_EQ(mManager.GetSections().GetItemCount(), 0);
}

TEST_F(DialogPanelManagerTest, ASectionDestroyedFirstLeavesTheManager)
{
    Build();
    {
        CExpandPanel shortLived(nullptr);
        SizedPanel child;
        mManager.AddPanel(&shortLived, &child);
        EXPECT_EQ(mManager.GetSections().GetItemCount(), 4);
    }
    // The section's destructor has to remove it from the manager, or the Arrange below would work
    // on a destroyed object.
    EXPECT_EQ(mManager.GetSections().GetItemCount(), 3);
    mManager.Arrange();
    EXPECT_EQ(ClientHeight(), mDesigned + 3 * Collapsed() + 4);
}

TEST_F(DialogPanelManagerTest, AChildDialogKeepsItsSize)
{
    CPanel inner(kEmptyPanelTemplate, nullptr);
    ASSERT_TRUE(inner.CreateInWindow(&mDialog));
    inner.MoveWindow(0, 0, 300, 40);
    inner.ShowWindow(SW_SHOW);
    CDialogPanelManager manager;
    manager.SetParent(&inner);
    // The designed height is the panel's client height, so the first section goes right below it
    // at 40.
    EXPECT_EQ(manager.GetTopLine(), 40);
    manager.AddPanel(&mSections[0], &mChildren[0]);
    manager.Arrange();
    EXPECT_EQ(InParentRect(&mSections[0]).top, 40);
    // Unlike a top-level dialog, a child is not grown to fit its sections: it stays 40 high
    // although the section begins at 40.
    EXPECT_EQ(InParentRect(&inner), CRect(0, 0, 300, 40));
    // The section belongs to the fixture and outlives this local manager and panel, so it is
    // released before they go.
    manager.Reset();
}

// Extra sections given to a section already added give it more children;
// its expanded look is the picture the issue asks for.
TEST_F(DialogPanelManagerTest, PictureOfThreeSectionsWithTheMiddleOneOpen)
{
    Build();
    SizedPanel second;
    // Attaches to the existing section instead of adding a new one, so both children open and
    // close together.
    mManager.AttachChildPanel(&mSections[1], &second);
    second.GetNativeRect() = CRect(0, 0, 250, 36);
    second.mDetail = "44100 Hz";
    EXPECT_EQ(mSections[1].GetChildPanels().GetItemCount(), 2);

    // A few controls on the open section's first panel.
    CStatic label;
    CEdit name;
    CButton check;
    CButton browse;
    label.Create("Codec:", WS_CHILD | WS_VISIBLE | SS_LEFT, CRect(6, 8, 60, 22), &mChildren[1], 1);
    name.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(64, 6, 200, 24), &mChildren[1], 2);
    name.SetWindowText("MP3 128 kbit/s");
    check.Create("Stereo", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, CRect(6, 28, 120, 44), &mChildren[1], 3);
    browse.Create("...", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(206, 5, 240, 25), &mChildren[1], 4);
    CStatic rate;
    rate.Create("Sample rate: 44100 Hz", WS_CHILD | WS_VISIBLE | SS_LEFT, CRect(6, 10, 200, 26), &second, 5);

    // Comes after both children have their heights, since the layout of the open section depends
    // on them.
    mSections[1].Expand();
    const int c = Collapsed();
    // The second child starts 3 pixels below the first, leaving a gap for the dotted line.
    EXPECT_EQ(InParentRect(&second).top, c + mHeights[1] + 3);
    // Paints at once, children included, so the pixels read below are up to date.
    mDialog.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PlatPumpMessages();

    // The dotted line in the gap above the second child.
    CClientDC dc(&mSections[1]);
    const int gap = InParentRect(&second).top - 2;
    int dots = 0;
    for (int x = 0; x < 100; ++x)
        dots += (dc.GetPixel(x, gap) & 0xFFFFFF) != ::GetSysColor(COLOR_BTNFACE);
    // A dotted line colours about half of the 100 pixels. The wide limits rule out both a missing
    // line and a solid one without fixing the exact pattern.
    EXPECT_GT(dots, 30);
    EXPECT_LT(dots, 70);

    TempFolder folder;
    EXPECT_TRUE(SaveWindowShot(mDialog.GetSafeHwnd(), folder, "panels.png"));
    // Called here, ahead of TearDown, because the second child is a local that is destroyed when
    // this test ends, while the section holding it lives on.
    mManager.Reset();
}

// Keeps the rectangles a container asks for.
class SizeLog : public BroadcastLog {
public:
    // Copies the rectangle during the call, since the pointer need not stay valid after it. The
    // base class then logs the message as usual.
    bool ListenToMessage(LONG message, const void* p1, const void* p2) override
    {
        if (message == kContainerSizeRequest && p2)
            mSizes.push_back(*static_cast<const CRect*>(p2));
        return BroadcastLog::ListenToMessage(message, p1, p2);
    }
    std::vector<CRect> mSizes;
};

// A container panel in a frame; its owner listens for size requests.
class ContainerPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Not deleted here: an MFC frame window frees itself when its window is destroyed.
        mFrame = new CFrameWnd;
        ASSERT_TRUE(mFrame->Create(nullptr, "Owner", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300)));
        ASSERT_TRUE(mContainer.CreateInWindow(mFrame));
        mContainer.AddListener(&mLog);
    }
    void TearDown() override
    {
        // Releases the sections before the frame takes the container's window down with it.
        mContainer.GetManager().Reset();
        mFrame->DestroyWindow();
        PlatPumpMessages();
        AfxLockTempMaps();
        AfxUnlockTempMaps();
    }

    CFrameWnd* mFrame = nullptr;
    CContainerPanel mContainer{nullptr};
    CExpandPanel mSections[2]{CExpandPanel(nullptr), CExpandPanel(nullptr)};
    SizedPanel mChildren[2];
    SizeLog mLog;
};

TEST_F(ContainerPanelTest, ArrangeToWidthLaysTheSectionsOutAtThatWidthAndRequestsTheSize)
{
    // The container sets itself as its manager's parent, so sections can be added without a
    // SetParent call.
    EXPECT_EQ(mContainer.GetManager().GetParent(), &mContainer);
    for (int i = 0; i < 2; ++i)
        mContainer.AddPanel(&mSections[i], &mChildren[i]);
    mContainer.ArrangeToWidth(300);
    const int c = mSections[0].GetChildAreaTop();
    EXPECT_EQ(InParentRect(&mSections[0]), CRect(0, 0, 300, c));
    // Starts 2 pixels below the first section and ends at 2 * c + 2, which is also the total
    // height requested.
    EXPECT_EQ(InParentRect(&mSections[1]), CRect(0, c + 2, 300, 2 * c + 2));

    // Exactly one: adding the two panels sends no request, only the arranging does.
    ASSERT_EQ(mLog.Count(kContainerSizeRequest), 1);
    const Heard& h = mLog.mHeard.back();
    EXPECT_EQ(h.p1, &mContainer);
    ASSERT_EQ(mLog.mSizes.size(), 1u);
    EXPECT_EQ(mLog.mSizes[0], CRect(0, 0, 300, 2 * c + 2));

    // Width 0 is the owner's client width.
    mContainer.Arrange();
    // The borderless frame was created 400 wide, so its client area is just as wide.
    EXPECT_EQ(InParentRect(&mSections[1]).Width(), 400);
    // Every arranging sends its own request, here the second.
    ASSERT_EQ(mLog.Count(kContainerSizeRequest), 2);
}

} // namespace
