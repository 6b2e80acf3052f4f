// Panel managers: an accordion of expand-panel sections inside one parent
// window. The enabled sections stand from the top line down, 2 pixels
// apart, each collapsed or (at most one, when sections ask) expanded; a
// thin etched line is painted in the gap above every enabled section. The
// manager owns neither the sections nor their panels.
#pragma once

#include "zkwinui/ZkWinuiExport.h"

#include "plat/afx.h"
#include "zkbase/Broadcaster.h"
#include "zkbase/PointerList.h"

class CContainerPanel;
class CExpandPanel;
class CPanel;

class ZKWINUI_API CPanelManager : public CListener {
public:
    CPanelManager();
    ~CPanelManager() override;

    bool ListenToMessage(LONG message, const void* p1, const void* p2) override;
    virtual void SetParent(CWnd* parent);
    virtual void Arrange();
    virtual void ArrangeToWidth(int width);

    // Stops listening to the sections and forgets them.
    void Reset();
    void SetTopLine(int y) { mTopLine = y; }
    int GetTopLine() const { return mTopLine; }
    CWnd* GetParent() const { return mParent; }
    CPointerList& GetSections() { return mSections; }

    // Creates the section in the parent window with the panel inside it,
    // collapsed and shown; call Arrange once all sections are added.
    void AddPanel(CExpandPanel* section, CPanel* panel);
    // Creates the panel inside the section and makes it one of its children.
    void AttachChildPanel(CExpandPanel* section, CPanel* panel);
    // Refreshes every section's caption.
    void UpdateText();
    // For the parent's WM_PAINT: the separator lines.
    void Paint(CDC* dc);

protected:
    // Stacks the enabled sections `width` wide; answers the y below the
    // last one's gap (the top line when none is shown).
    int Stack(int width);

    CWnd* mParent;
    int mTopLine;
    CPointerList mSections;

private:
    CExpandPanel* SectionAt(int index) const { return static_cast<CExpandPanel*>(mSections.GetAt(index)); }
};

// Below a dialog's designed contents; a top-level dialog grows or shrinks
// to fit the sections.
class ZKWINUI_API CDialogPanelManager : public CPanelManager {
public:
    CDialogPanelManager();
    ~CDialogPanelManager() override;

    // The top line becomes the bottom of the dialog's client area.
    void SetParent(CWnd* dialog) override;
    void Arrange() override;
};

// Fills a container panel and asks the container's owner for the size the
// sections need.
class ZKWINUI_API CWindowPanelManager : public CPanelManager {
public:
    explicit CWindowPanelManager(CContainerPanel* container);
    ~CWindowPanelManager() override;

    void Arrange() override;
    // Width 0: the width of the container's parent (or of the container).
    void ArrangeToWidth(int width) override;

private:
    CContainerPanel* mContainer;
};
