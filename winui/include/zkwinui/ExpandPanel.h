// One section of an accordion: a caption line with an expander and, while
// expanded, the child panels stacked under it (3 pixels apart, a dotted
// line in each gap). The section asks its panel manager to expand or
// collapse it and never owns its children.
#pragma once

#include "zkwinui/BitmapCheckBox.h"
#include "zkwinui/ColorStatic.h"
#include "zkwinui/Panel.h"
#include "zkwinui/ZkWinuiExport.h"

#include "plat/afx.h"
#include "zkbase/Broadcaster.h"
#include "zkbase/PointerList.h"

// Broadcast by a section that asks to be expanded or collapsed; the first
// data pointer is the section.
constexpr LONG kPanelExpandRequest = 775340;
constexpr LONG kPanelCollapseRequest = 775341;

class ZKWINUI_API CExpandPanel : public CPanel, public CListener {
public:
    enum { IDD = 10011 };

    explicit CExpandPanel(CWnd* parent);
    ~CExpandPanel() override;

    void SetText(const char* text) { mText = text ? text : ""; }
    void SetIndentX(int x) { mIndentX = x; }
    void SetIndentY(int y) { mIndentY = y; }

    // The panel must already be created inside this section.
    void AddChildPanel(CPanel* panel);
    // Stacks the enabled children and refreshes the caption.
    void Arrange();
    // Collapsed, the caption ends in the children's detail texts.
    void ShowText();

    // Ask the panel manager; the section itself does not change.
    void Expand();
    void Collaps();
    void ExpandSelf();
    void CollapsSelf();
    bool IsExpanded() const { return mExpanded; }

    // The section's rectangle when expanded or collapsed.
    CRect GetExpanderRect(bool expanded);

    // True while one child is enabled.
    bool IsEnabled() override;
    bool ListenToMessage(LONG message, const void* p1, const void* p2) override;

    BOOL OnInitDialog() override;

    int GetChildAreaTop() const { return mChildAreaTop; }
    CPointerList& GetChildPanels() { return mChildren; }
    CBitmapCheckBox& GetExpander() { return mExpander; }
    CColorStatic& GetCaption() { return mCaption; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnButtonExpand();
    void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CPanel* ChildAt(int index) const { return static_cast<CPanel*>(mChildren.GetAt(index)); }

    CString mText;
    int mIndentX;
    int mIndentY;
    CPointerList mChildren;
    int mChildAreaTop;
    bool mExpanded;
    CBitmapCheckBox mExpander;
    CStatic mDetailMarker;
    CColorStatic mCaption;
};
