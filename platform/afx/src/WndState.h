// Per-thread state of the window layer: handle maps, temporaries, the
// message being handled and the window being created.
#pragma once

#include "plat/afx/WinApp.h"
#include "plat/afx/DC.h"
#include "plat/user/resource.h"

#include <map>
#include <typeinfo>
#include <unordered_map>
#include <utility>

struct AfxThreadState {
    std::unordered_map<HWND, CWnd*> permanentWnd;
    std::unordered_map<HWND, CWnd*> tempWnd;
    std::unordered_map<HDC, CDC*> tempDC;
    std::map<std::pair<HGDIOBJ, const void*>, CGdiObject*> tempGdi;
    int tempLocks = 0;
    MSG lastMsg{};
    CWnd* pWndInit = nullptr;
    CWinThread* pThread = nullptr;
};

AfxThreadState& AfxGetThreadState();
