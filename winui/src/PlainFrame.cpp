/*
 * Frame window without a border or sunken client edge that leaves its child windows out of its own
 * painting; the styles change after the base class has set them.
 */
#include "zkwinui/PlainFrame.h"

IMPLEMENT_DYNCREATE(CPlainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CPlainFrame, CFrameWnd)
END_MESSAGE_MAP()

CPlainFrame::CPlainFrame() = default;

CPlainFrame::~CPlainFrame() = default;

BOOL CPlainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!CFrameWnd::PreCreateWindow(cs))
        return FALSE;
    cs.style |= WS_CLIPCHILDREN;
    cs.style &= ~static_cast<LONG>(WS_BORDER);
    cs.dwExStyle &= ~static_cast<DWORD>(WS_EX_CLIENTEDGE);
    return TRUE;
}
