// Keeps a child window's edges at fixed or proportional distances from its
// parent's edges as the parent is resized. Each edge has a weight in 1/256
// of the parent's size change: 0 keeps its distance to the parent's left
// (top) side, 256 to the right (bottom) side. Edges move from the layout
// recorded by SetWindow, so repeated moves do not accumulate rounding.
#pragma once

#include "zkwinui/ZkWinuiExport.h"

#include "plat/afx.h"

class ZKWINUI_API CWindowLocator {
public:
    CWindowLocator();
    CWindowLocator(const CWindowLocator& other);
    CWindowLocator& operator=(const CWindowLocator& other);
    virtual ~CWindowLocator();

    // Records the window's rectangle in its parent and the parent's client
    // rectangle as the reference layout; null only clears the window.
    void SetWindow(CWnd* window);
    CWnd* GetWindow() const { return mWindow; }
    void SetLeft(USHORT weight) { mLeft = weight; }
    void SetRight(USHORT weight) { mRight = weight; }
    void SetTop(USHORT weight) { mTop = weight; }
    void SetBottom(USHORT weight) { mBottom = weight; }
    // Places the window for its parent's current client size.
    void Move();

private:
    CWnd* mWindow;
    RECT mParentRect;
    RECT mWindowRect;
    USHORT mLeft;
    USHORT mRight;
    USHORT mTop;
    USHORT mBottom;
};
