/*
 * Stacks collapsible sections below each other in a parent window and fits the host to their
 * height. SetParent has to come before AddPanel, which creates a section, fills it and starts
 * listening to it. Expand, collapse and enable messages arrive in ListenToMessage, which changes
 * the sections and calls Arrange. The base Arrange is empty; the derived managers call Stack to
 * place the sections, then resize the dialog or ask the container for room.
 */
#include "zkwinui/PanelManager.h"

#include "zkwinui/ContainerPanel.h"
#include "zkwinui/DrawingUtils.h"
#include "zkwinui/ExpandPanel.h"
#include "zkwinui/WindowUpdate.h"
#include "zkwinui/WindowsUtils.h"

namespace {

// Sections stand this far apart; the separator line fills the gap.
constexpr int kSectionGap = 2;
// Draw3dRect uses the first colour for the top and left edges and the second for the bottom and
// right. In a gap two pixels high this makes a dark line above a light one.
constexpr COLORREF kSeparatorShadow = RGB(127, 157, 185);
constexpr COLORREF kSeparatorLight = RGB(255, 255, 255);

} // namespace

CPanelManager::CPanelManager() : mParent(nullptr), mTopLine(0) {}

CPanelManager::~CPanelManager()
{
    Reset();
}

// Stops listening and forgets the sections without deleting them. Without the RemoveListener
// calls, a section that outlives the manager would still send it messages.
void CPanelManager::Reset()
{
    for (int i = 0; i < mSections.GetItemCount(); ++i)
        if (CExpandPanel* section = SectionAt(i))
            section->RemoveListener(this);
    mSections.RemoveAll();
}

void CPanelManager::SetParent(CWnd* parent)
{
    mParent = parent;
}

void CPanelManager::Arrange() {}

void CPanelManager::ArrangeToWidth(int) {}

void CPanelManager::AddPanel(CExpandPanel* section, CPanel* panel)
{
    if (!mParent || !section || !panel)
        return;
    // The section needs its window first, because the child panel is created inside it. No layout
    // happens in this method; the section gets its place at the next Arrange.
    section->CreateInWindow(mParent);
    AttachChildPanel(section, panel);
    section->CollapsSelf();
    section->AddListener(this);
    section->ShowWindow(SW_SHOW);
    mSections.Add(section);
}

void CPanelManager::AttachChildPanel(CExpandPanel* section, CPanel* panel)
{
    if (!mParent || !section || !panel)
        return;
    panel->CreateInWindow(section);
    section->AddChildPanel(panel);
}

void CPanelManager::UpdateText()
{
    for (int i = 0; i < mSections.GetItemCount(); ++i)
        if (CExpandPanel* section = SectionAt(i))
            section->ShowText();
}

void CPanelManager::Paint(CDC* dc)
{
    if (!mParent || !dc)
        return;
    CRect client;
    mParent->GetClientRect(&client);
    for (int i = 0; i < mSections.GetItemCount(); ++i) {
        CExpandPanel* section = SectionAt(i);
        // A disabled section is hidden by Stack and has no place in the column, so it gets no
        // line.
        if (!section || !section->IsEnabled() || !section->GetSafeHwnd())
            continue;
        CRect placed(0, 0, 0, 0);
        UWindowsUtils::GetInParentRect(section, &placed);
        // The line lies in the gap above the section: a section placed at 102 has its line from
        // 100 to 102, over the full client width.
        CRect line(client.left, placed.top - kSectionGap, client.right, placed.top);
        dc->Draw3dRect(&line, kSeparatorShadow, kSeparatorLight);
    }
}

bool CPanelManager::ListenToMessage(LONG message, const void* p1, const void* p2)
{
    if (message == kPanelExpandRequest) {
        {
            // The inner block ends this lock before Arrange is called, as Stack takes one of its
            // own.
            StWindowUpdate lock(mParent);
            for (int i = 0; i < mSections.GetItemCount(); ++i) {
                CExpandPanel* section = SectionAt(i);
                if (!section)
                    continue;
                // Opening one section closes the others.
                if (section == p1)
                    section->ExpandSelf();
                else
                    section->CollapsSelf();
            }
        }
        Arrange();
    } else if (message == kPanelCollapseRequest) {
        {
            StWindowUpdate lock(mParent);
            for (int i = 0; i < mSections.GetItemCount(); ++i) {
                CExpandPanel* section = SectionAt(i);
                // Only the sender closes, so all sections may end up collapsed.
                if (section && section == p1)
                    section->CollapsSelf();
            }
        }
        Arrange();
    } else if (message == kPanelEnableChanged) {
        // Stack hides a section that was disabled and closes the space it took, or shows it again.
        Arrange();
    } else if (message == 0) {
        // A section going away leaves the list before it is gone.
        for (int i = mSections.GetItemCount() - 1; i >= 0; --i) {
            CExpandPanel* section = SectionAt(i);
            // Message 0 comes from the broadcaster part, whose address can differ from that of the
            // whole section, hence the cast before comparing. The loop runs backwards so that a
            // removal does not shift the items still to be checked.
            if (section && static_cast<const CBroadcaster*>(section) == p1)
                mSections.RemoveAt(i);
        }
    }
    return CListener::ListenToMessage(message, p1, p2);
}

// Places the enabled sections from mTopLine down and returns where the next one would start,
// including the gap after the last. With a top line of 100 and two sections 20 high, they stand at
// 100 and 122 and the result is 144.
int CPanelManager::Stack(int width)
{
    if (!mParent)
        return mTopLine;
    UDrawingUtils::Refresh(mParent);
    StWindowUpdate lock(mParent);
    int y = mTopLine;
    for (int i = 0; i < mSections.GetItemCount(); ++i) {
        CExpandPanel* section = SectionAt(i);
        if (!section || !section->GetSafeHwnd())
            continue;
        // A disabled section is hidden and leaves y unchanged, so the next one moves up.
        if (!section->IsEnabled()) {
            section->ShowWindow(SW_HIDE);
            continue;
        }
        section->Arrange();
        int h = section->GetExpanderRect(section->IsExpanded()).Height();
        section->MoveWindow(0, y, width, h, TRUE);
        section->ShowWindow(SW_SHOW);
        y += h + kSectionGap;
    }
    return y;
}

// CDialogPanelManager.

CDialogPanelManager::CDialogPanelManager() = default;

CDialogPanelManager::~CDialogPanelManager() = default;

void CDialogPanelManager::SetParent(CWnd* dialog)
{
    CPanelManager::SetParent(dialog);
    if (!dialog)
        return;
    CRect client;
    dialog->GetClientRect(&client);
    // The sections start below the dialog's own controls. This must be measured before Arrange
    // makes the dialog taller, or they would start too low.
    SetTopLine(client.bottom);
}

void CDialogPanelManager::Arrange()
{
    if (!mParent)
        return;
    CRect client;
    mParent->GetClientRect(&client);
    int y = Stack(client.Width());
    // Only a top-level dialog follows the sections' height.
    if (::GetParent(mParent->GetSafeHwnd()))
        return;
    CRect window;
    mParent->GetWindowRect(&window);
    mParent->GetClientRect(&client);
    // Frame height plus content without the last gap. A window 330 high with a client height of
    // 300 has 30 of frame; with y at 344 the new height is 30 + 344 - 2 = 372.
    int height = window.Height() - client.Height() + y - kSectionGap;
    mParent->SetWindowPos(nullptr, 0, 0, window.Width(), height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// CWindowPanelManager.

CWindowPanelManager::CWindowPanelManager(CContainerPanel* container) : mContainer(container) {}

CWindowPanelManager::~CWindowPanelManager() = default;

void CWindowPanelManager::Arrange()
{
    // A width of 0 asks for the width to be taken from the surrounding window.
    ArrangeToWidth(0);
}

void CWindowPanelManager::ArrangeToWidth(int width)
{
    if (!mParent)
        return;
    if (width == 0) {
        // The width comes from the parent's own parent, or from the parent itself when it has
        // none.
        CWnd* owner = mParent->GetParent();
        CRect client;
        (owner ? owner : mParent)->GetClientRect(&client);
        width = client.Width();
    }
    int y = Stack(width);
    // The gap after the last section is left out of the requested height.
    CRect size(0, 0, width, y - kSectionGap);
    if (mContainer)
        mContainer->RequestSize(size);
}
