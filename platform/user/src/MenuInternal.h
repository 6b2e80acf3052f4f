// What the menu tracker reads of the menu table.
#pragma once

#include "plat/user/menu.h"

#include <string>
#include <vector>

namespace platmenu {

struct ItemView {
    UINT type = MFT_STRING;
    UINT state = 0;
    UINT id = 0;
    HMENU sub = nullptr;
    HBITMAP bitmap = nullptr;
    std::string text;
};

// A copy of the menu's items; false for a handle that is no menu.
bool Snapshot(HMENU menu, std::vector<ItemView>* items);

} // namespace platmenu
