/*
 * A panel that stacks child panels below a caption and folds them away with a button. Clicking
 * only broadcasts a request; the state changes when ExpandSelf or CollapsSelf is called. Arrange
 * places the enabled children and recomputes the panel's native size, from which GetExpanderRect
 * gives the expanded or folded rectangle. ShowText fills the caption, adding a summary of the
 * children while folded. The panel listens to its children, to lay them out anew when one is
 * enabled or disabled and to forget one that goes away.
 */
#include "zkwinui/ExpandPanel.h"

#include "zkwinui/WindowsUtils.h"


namespace {

constexpr int kExpanderId = 10077;
constexpr int kCaptionId = 10027;
constexpr int kDetailMarkerId = 10028;
constexpr unsigned kNormalFace = 10060;
constexpr unsigned kPressedFace = 10061;
constexpr unsigned kFocusedFace = 10062;
constexpr unsigned kDisabledFace = 10063;
constexpr unsigned kCheckedFace = 10064;
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
// Children stand this far apart.
constexpr int kChildGap = 3;

// The faces of the program or the resource module when they have them,
// else the toolkit's own.
void LoadFace(CBitmap& bitmap, unsigned id)
{
    // Attach needs an empty object, so the old bitmap goes first. If none is found, the face stays
    // empty.
    bitmap.DeleteObject();
    LPCTSTR name = MAKEINTRESOURCEA(id);
    if (HBITMAP loaded = ::LoadBitmapA(AfxFindResourceHandle(name, RT_BITMAP), name))
        bitmap.Attach(loaded);
}

} // namespace

BEGIN_MESSAGE_MAP(CExpandPanel, CPanel)
ON_BN_CLICKED(kExpanderId, OnButtonExpand)
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_SHOWWINDOW()
ON_WM_PAINT()
END_MESSAGE_MAP()

CExpandPanel::CExpandPanel(CWnd* parent)
    : CPanel(IDD, parent), mIndentX(4), mIndentY(4), mChildAreaTop(0), mExpanded(false)
{
}

CExpandPanel::~CExpandPanel()
{
    // Children are not owned: they are only unsubscribed from, so that none calls back into a
    // destroyed panel.
    for (int i = 0; i < mChildren.GetItemCount(); ++i)
        if (CPanel* child = ChildAt(i))
            child->RemoveListener(this);
    mChildren.RemoveAll();
}

void CExpandPanel::DoDataExchange(CDataExchange* pDX)
{
    CPanel::DoDataExchange(pDX);
    DDX_Control(pDX, kExpanderId, mExpander);
    DDX_Control(pDX, kDetailMarkerId, mDetailMarker);
    DDX_Control(pDX, kCaptionId, mCaption);
}

BOOL CExpandPanel::OnInitDialog()
{
    CPanel::OnInitDialog();
    LoadFace(mExpander.m_bitmap, kNormalFace);
    LoadFace(mExpander.m_bitmapSel, kPressedFace);
    LoadFace(mExpander.m_bitmapFocus, kFocusedFace);
    LoadFace(mExpander.m_bitmapDisabled, kDisabledFace);
    mExpander.LoadCheckedBitmap(kCheckedFace);
    mDetailMarker.ShowWindow(SW_HIDE);
    CRect marker(0, 0, 0, 0);
    // The hidden marker's top edge in the template decides where the children begin, and so the
    // height when folded.
    if (UWindowsUtils::GetInParentRect(&mDetailMarker, &marker))
        mChildAreaTop = marker.top;
    mCaption.SetTextColor(kRed);
    CRect expander(0, 0, 0, 0);
    if (UWindowsUtils::GetInParentRect(&mExpander, &expander))
        mExpander.MoveWindow(mIndentX, expander.top, expander.Width(), expander.Height());
    return TRUE;
}

void CExpandPanel::AddChildPanel(CPanel* panel)
{
    if (!panel)
        return;
    mChildren.Add(panel);
    panel->AddListener(this);
    Arrange();
}

void CExpandPanel::Arrange()
{
    // A reference, so the changes below become the panel's native size. Bottom starts afresh on
    // each run, while right only ever grows.
    CRect& native = GetNativeRect();
    native.bottom = mChildAreaTop;
    int y = mChildAreaTop;
    for (int i = 0; i < mChildren.GetItemCount(); ++i) {
        CPanel* child = ChildAt(i);
        if (!child)
            continue;
        // A disabled child is hidden and takes no room, so those below move up.
        if (!child->IsEnabled()) {
            if (child->GetSafeHwnd())
                child->ShowWindow(SW_HIDE);
            continue;
        }
        const CRect& size = child->GetNativeRect();
        int w = size.Width();
        int h = size.Height();
        if (child->GetSafeHwnd())
            child->MoveWindow(mIndentX, y, w, h, TRUE);
        // With indents of 4 and the children starting at 30, a child of 200 by 50 gives right at
        // least 208 and bottom 84; the next child starts at 83.
        if (native.right < w + 2 * mIndentX)
            native.right = w + 2 * mIndentX;
        if (native.bottom < y + h + mIndentY)
            native.bottom = y + h + mIndentY;
        if (child->GetSafeHwnd())
            child->ShowWindow(SW_SHOW);
        y += h + kChildGap;
    }
    ShowText();
}

void CExpandPanel::ShowText()
{
    CString text;
    COLORREF colour = kBlack;
    if (mExpanded) {
        text = mText;
    } else {
        text = mText + " ";
        bool ok = true;
        bool first = true;
        for (int i = 0; i < mChildren.GetItemCount(); ++i) {
            CPanel* child = ChildAt(i);
            if (!child || !child->IsEnabled())
                continue;
            if (!first)
                text += ", ";
            // Each enabled child gets ok in turn; if it ends up false the caption turns red.
            text += child->GetDetailedText(ok);
            first = false;
        }
        colour = ok ? kBlack : kRed;
    }
    // Before the window exists there is no caption to fill, which lets children be added and
    // arranged earlier.
    if (!mCaption.GetSafeHwnd())
        return;
    UWindowsUtils::SetWindowTextA(&mCaption, text);
    // Setting the colour only on change spares a needless repaint.
    if (mCaption.GetTextColor() != colour)
        mCaption.SetTextColor(colour);
}

void CExpandPanel::Expand()
{
    Broadcast(kPanelExpandRequest, this, nullptr);
}

void CExpandPanel::Collaps()
{
    Broadcast(kPanelCollapseRequest, this, nullptr);
}

void CExpandPanel::ExpandSelf()
{
    // Set before Arrange, which ends in ShowText and picks the caption by this flag.
    mExpanded = true;
    mExpander.SetCheck(1);
    Arrange();
    ShowText();
}

void CExpandPanel::CollapsSelf()
{
    mExpanded = false;
    mExpander.SetCheck(0);
    // Children are only hidden; their positions and the native size remain for the next expansion.
    for (int i = 0; i < mChildren.GetItemCount(); ++i) {
        CPanel* child = ChildAt(i);
        if (child && child->GetSafeHwnd())
            child->ShowWindow(SW_HIDE);
    }
    ShowText();
}

CRect CExpandPanel::GetExpanderRect(bool expanded)
{
    // A copy, so cutting the bottom for the folded state leaves the native size alone.
    CRect rect = GetNativeRect();
    if (!expanded)
        rect.bottom = mChildAreaTop;
    return rect;
}

bool CExpandPanel::IsEnabled()
{
    // Enabled as long as one child is; a panel without children counts as disabled.
    for (int i = 0; i < mChildren.GetItemCount(); ++i) {
        CPanel* child = ChildAt(i);
        if (child && child->IsEnabled())
            return true;
    }
    return false;
}

bool CExpandPanel::ListenToMessage(LONG message, const void* p1, const void* p2)
{
    if (message == kPanelEnableChanged) {
        Arrange();
        // Passed on after the new layout, so that listeners asking for the size get the current
        // one.
        Broadcast(kPanelEnableChanged, nullptr, nullptr);
    } else if (message == 0) {
        // A child going away leaves the list before it is gone.
        for (int i = mChildren.GetItemCount() - 1; i >= 0; --i) {
            // Compared as CBroadcaster, since the address of that base may differ from the
            // CPanel's. Running backwards keeps the indexes still to be visited valid after a
            // removal.
            CPanel* child = ChildAt(i);
            if (child && static_cast<const CBroadcaster*>(child) == p1)
                mChildren.RemoveAt(i);
        }
    }
    return CListener::ListenToMessage(message, p1, p2);
}

void CExpandPanel::OnButtonExpand()
{
    if (mExpanded)
        Collaps();
    else
        Expand();
}

void CExpandPanel::OnPaint()
{
    CPaintDC dc(this);
    // A dotted line in the gap above every enabled child but the first.
    for (int i = 1; i < mChildren.GetItemCount(); ++i) {
        CPanel* child = ChildAt(i);
        if (!child || !child->IsEnabled() || !child->GetSafeHwnd())
            continue;
        CRect placed(0, 0, 0, 0);
        UWindowsUtils::GetInParentRect(child, &placed);
        // Left, right and bottom are meant to fall outside the panel, so only the top edge of the
        // focus rectangle shows. A child at 83 gets its line at 81, the middle row of the gap of
        // 3.
        CRect line(-1, placed.top - 2, placed.right + mIndentY + 999, 999);
        dc.DrawFocusRect(&line);
    }
}
