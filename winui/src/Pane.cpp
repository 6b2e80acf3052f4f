/*
 * A plain window that clips its children, so its own painting does not cover them.
 */
#include "zkwinui/Pane.h"

CPane::CPane() = default;

CPane::~CPane() = default;

BOOL CPane::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= WS_CLIPCHILDREN;
    return CWnd::PreCreateWindow(cs);
}
