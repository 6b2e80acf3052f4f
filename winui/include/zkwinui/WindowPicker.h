// A small control the user presses and drags onto any window: the window
// under the pointer is outlined while dragging (a maximised window is
// picked but not outlined) and is the result on release, broadcast as
// 88433342 with the picker as first data. Its icon and drag cursor come
// from the toolkit library's own resources, loaded as the picker's own
// copies; without them the picker still works.
#pragma once

#include "zkwinui/TooltipWindow.h"
#include "zkwinui/ZkWinuiExport.h"

#include "zkbase/Broadcaster.h"
#include "zksystem/DragIndicator.h"

class ZKWINUI_API CWindowPicker : public CTooltipWindow, public CBroadcaster {
public:
    enum { kWindowPicked = 88433342, kIconId = 10083, kDragCursorId = 10085 };

    CWindowPicker();
    CWindowPicker(const CWindowPicker&) = delete;
    CWindowPicker& operator=(const CWindowPicker&) = delete;
    ~CWindowPicker() override;

    // Nothing while tracking.
    void StartTracking();
    // The window under the screen point becomes the picked window.
    void ProcessDrag(CPoint& screenPoint);
    // Undraws and deletes the outline.
    void Reset();
    HWND GetWindow() const { return mPicked; }
    bool IsTracking() const { return mTracking; }
    HICON GetIcon() const { return mIcon; }
    HCURSOR GetDragCursor() const { return mDragCursor; }

    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnPaint();

protected:
    // ProcessDrag at a point of the client area.
    void DragAt(CPoint point);

    HICON mIcon;
    HCURSOR mDragCursor;
    HCURSOR mPreviousCursor;
    bool mTracking;
    CObviousDragIndicator* mOutline;
    HWND mPicked;

    DECLARE_MESSAGE_MAP()
};
