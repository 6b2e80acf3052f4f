// Initialises COM once for the process: the first holder built calls
// CoInitialize and its destructor CoUninitialize; holders built while it
// lives, and copies, do nothing.
#pragma once

#include "zkwinui/ZkWinuiExport.h"

class ZKWINUI_API StDirectShow {
public:
    StDirectShow();
    StDirectShow(const StDirectShow&);
    StDirectShow& operator=(const StDirectShow&) { return *this; }
    virtual ~StDirectShow();

    static StDirectShow* sDirectShow;
};
