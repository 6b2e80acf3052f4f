// A plain window that draws a rubber band on the desktop while the mouse
// is dragged after StartTracking; it keeps no result.
#pragma once

#include "zkwinui/ZkWinuiExport.h"

#include "zksystem/DragIndicator.h"

#include "plat/afx.h"

class ZKWINUI_API CDesktopDrag : public CWnd {
public:
    CDesktopDrag();
    ~CDesktopDrag() override;

    // Once only: tracking, with the mouse capture.
    void StartTracking();
    void Reset();
    bool IsTracking() const { return mTracking; }
    bool HasRubberBand() const { return mRubberBand != nullptr; }

    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);

protected:
    // The rubber band to a point of the client area.
    void DragTo(CPoint point);

    bool mTracking;
    CObviousDragIndicator* mRubberBand;

    DECLARE_MESSAGE_MAP()
};
