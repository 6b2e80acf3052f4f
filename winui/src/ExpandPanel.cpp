#include "zkwinui/ExpandPanel.h"

#include "zkwinui/DrawingUtils.h"
#include "zkwinui/WindowsUtils.h"

#include "ToolkitModule.h"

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

bool LoadFace(CBitmap& bitmap, unsigned id)
{
    if (bitmap.GetSafeHandle())
        return true;
    LPCTSTR name = MAKEINTRESOURCEA(id);
    HBITMAP loaded = ::LoadBitmapA(ToolkitResourceHandle(name, RT_BITMAP), name);
    return loaded && bitmap.Attach(loaded);
}

} // namespace

// The expander.

BEGIN_MESSAGE_MAP(CExpanderButton, CButton)
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CExpanderButton::CExpanderButton() : mCheck(0) {}

CExpanderButton::~CExpanderButton() = default;

bool CExpanderButton::LoadFaces(unsigned normal, unsigned pressed, unsigned focused, unsigned disabled,
                                unsigned checked)
{
    bool ok = LoadFace(mNormal, normal);
    LoadFace(mPressed, pressed);
    LoadFace(mFocused, focused);
    LoadFace(mDisabled, disabled);
    LoadFace(mChecked, checked);
    return ok;
}

void CExpanderButton::SetCheck(int check)
{
    mCheck = check;
    UDrawingUtils::Refresh(this);
}

BOOL CExpanderButton::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= BS_OWNERDRAW;
    return CButton::PreCreateWindow(cs);
}

void CExpanderButton::DrawItem(LPDRAWITEMSTRUCT item)
{
    if (!item)
        return;
    CBitmap* face = nullptr;
    if (mCheck && mChecked.GetSafeHandle())
        face = &mChecked;
    else if ((item->itemState & ODS_DISABLED) && mDisabled.GetSafeHandle())
        face = &mDisabled;
    else if ((item->itemState & ODS_SELECTED) && mPressed.GetSafeHandle())
        face = &mPressed;
    else if ((item->itemState & ODS_FOCUS) && mFocused.GetSafeHandle())
        face = &mFocused;
    else if (mNormal.GetSafeHandle())
        face = &mNormal;
    if (!face)
        return;
    CDC* dc = CDC::FromHandle(item->hDC);
    CDC memory;
    if (!memory.CreateCompatibleDC(dc))
        return;
    BITMAP info{};
    face->GetBitmap(&info);
    CBitmap* previous = memory.SelectObject(face);
    dc->BitBlt(item->rcItem.left, item->rcItem.top, info.bmWidth, info.bmHeight, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(previous);
}

void CExpanderButton::OnLButtonUp(UINT flags, CPoint point)
{
    mCheck = mCheck ? 0 : 1;
    CButton::OnLButtonUp(flags, point);
}

// The caption.

BEGIN_MESSAGE_MAP(CCaptionStatic, CStatic)
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

CCaptionStatic::CCaptionStatic() : mTextColor(::GetSysColor(COLOR_BTNTEXT)) {}

CCaptionStatic::~CCaptionStatic() = default;

void CCaptionStatic::SetTextColor(COLORREF colour)
{
    mTextColor = colour == static_cast<COLORREF>(-1) ? ::GetSysColor(COLOR_BTNTEXT) : colour;
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

HBRUSH CCaptionStatic::CtlColor(CDC* dc, UINT)
{
    dc->SetTextColor(mTextColor);
    dc->SetBkColor(::GetSysColor(COLOR_BTNFACE));
    return ::GetSysColorBrush(COLOR_BTNFACE);
}

// The section.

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
    mExpander.LoadFaces(kNormalFace, kPressedFace, kFocusedFace, kDisabledFace, kCheckedFace);
    mDetailMarker.ShowWindow(SW_HIDE);
    CRect marker(0, 0, 0, 0);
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
    CRect& native = GetNativeRect();
    native.bottom = mChildAreaTop;
    int y = mChildAreaTop;
    for (int i = 0; i < mChildren.GetItemCount(); ++i) {
        CPanel* child = ChildAt(i);
        if (!child)
            continue;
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
            text += child->GetDetailedText(ok);
            first = false;
        }
        colour = ok ? kBlack : kRed;
    }
    if (!mCaption.GetSafeHwnd())
        return;
    UWindowsUtils::SetWindowTextA(&mCaption, text);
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
    mExpanded = true;
    mExpander.SetCheck(1);
    Arrange();
    ShowText();
}

void CExpandPanel::CollapsSelf()
{
    mExpanded = false;
    mExpander.SetCheck(0);
    for (int i = 0; i < mChildren.GetItemCount(); ++i) {
        CPanel* child = ChildAt(i);
        if (child && child->GetSafeHwnd())
            child->ShowWindow(SW_HIDE);
    }
    ShowText();
}

CRect CExpandPanel::GetExpanderRect(bool expanded)
{
    CRect rect = GetNativeRect();
    if (!expanded)
        rect.bottom = mChildAreaTop;
    return rect;
}

bool CExpandPanel::IsEnabled()
{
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
        Broadcast(kPanelEnableChanged, nullptr, nullptr);
    } else if (message == 0) {
        // A child going away leaves the list before it is gone.
        for (int i = mChildren.GetItemCount() - 1; i >= 0; --i) {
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
        CRect line(-1, placed.top - 2, placed.right + mIndentY + 999, 999);
        dc.DrawFocusRect(&line);
    }
}
