// Per-thread state of the window layer: handle maps, temporaries, the
// message being handled and the window being created.
#pragma once

#include "plat/afx/WinApp.h"
#include "plat/afx/DC.h"
#include "plat/user/resource.h"

#include <map>
#include <type_traits>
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

// The temporary of a handle map for key, made (and set up by init) when
// there is none; null when memory runs out.
template <class Map, class Init>
typename Map::mapped_type AfxTempFor(Map& map, const typename Map::key_type& key, Init init)
{
    using T = std::remove_pointer_t<typename Map::mapped_type>;
    auto it = map.find(key);
    if (it != map.end())
        return it->second;
    T* made = new (std::nothrow) T;
    if (!made)
        return nullptr;
    init(made);
    map[key] = made;
    return made;
}

// Frees every temporary of a map; release first takes its handle away.
template <class Map, class Release>
void AfxFreeTemps(Map& map, Release release)
{
    Map temps = std::move(map);
    map.clear();
    for (auto& entry : temps) {
        release(entry.second);
        delete entry.second;
    }
}
