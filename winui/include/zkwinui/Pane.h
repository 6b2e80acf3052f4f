// A plain child window that clips its children.
#pragma once

#include "zkwinui/ZkWinuiExport.h"

#include "plat/afx.h"

class ZKWINUI_API CPane : public CWnd {
public:
    CPane();
    ~CPane() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
};
