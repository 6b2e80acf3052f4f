// One section of an accordion: a caption line with an expander and, while
// expanded, the child panels stacked under it (3 pixels apart, a dotted
// line in each gap). The section asks its panel manager to expand or
// collapse it and never owns its children.
#pragma once

#include "zkwinui/Panel.h"
#include "zkwinui/ZkWinuiExport.h"

#include "plat/afx.h"
#include "zkbase/Broadcaster.h"
#include "zkbase/PointerList.h"

// Broadcast by a section that asks to be expanded or collapsed; the first
// data pointer is the section.
constexpr LONG kPanelExpandRequest = 775340;
constexpr LONG kPanelCollapseRequest = 775341;

// The expander: a check box drawn from bitmap faces (normal, pressed,
// focused, disabled, and the checked face while the section is open).
class ZKWINUI_API CExpanderButton : public CButton {
public:
    CExpanderButton();
    ~CExpanderButton() override;

    // From the program's or the resource module's resources, else the
    // toolkit's own; false when the normal face is missing.
    bool LoadFaces(unsigned normal, unsigned pressed, unsigned focused, unsigned disabled, unsigned checked);
    int GetCheck() const { return mCheck; }
    void SetCheck(int check);

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void DrawItem(LPDRAWITEMSTRUCT item) override;

protected:
    void OnLButtonUp(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    int mCheck;
    CBitmap mNormal;
    CBitmap mPressed;
    CBitmap mFocused;
    CBitmap mDisabled;
    CBitmap mChecked;
};

// The caption: a static text in a colour of its own.
class ZKWINUI_API CCaptionStatic : public CStatic {
public:
    CCaptionStatic();
    ~CCaptionStatic() override;

    void SetTextColor(COLORREF colour);
    COLORREF GetTextColor() const { return mTextColor; }

protected:
    HBRUSH CtlColor(CDC* dc, UINT type);
    DECLARE_MESSAGE_MAP()

private:
    COLORREF mTextColor;
};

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
    CExpanderButton& GetExpander() { return mExpander; }
    CCaptionStatic& GetCaption() { return mCaption; }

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
    CExpanderButton mExpander;
    CStatic mDetailMarker;
    CCaptionStatic mCaption;
};
