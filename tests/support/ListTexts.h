// The texts of list box and combo box items, as tests read them.
#pragma once

#include "plat/user.h"

#include <string>
#include <vector>

// Item i's text, or "<err>" when there is no such item.
inline std::string ListBoxText(HWND list, int i)
{
    LRESULT len = SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    if (len < 0)
        return "<err>";
    std::string s(static_cast<size_t>(len) + 1, '\0');
    SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<size_t>(len));
    return s;
}

inline std::string ComboBoxText(HWND combo, int i)
{
    LRESULT len = SendMessageA(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    if (len < 0)
        return "<err>";
    std::string s(static_cast<size_t>(len) + 1, '\0');
    SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<size_t>(len));
    return s;
}

inline std::vector<std::string> ListBoxTexts(HWND list)
{
    std::vector<std::string> out;
    int n = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i)
        out.push_back(ListBoxText(list, i));
    return out;
}

inline std::vector<std::string> ComboBoxTexts(HWND combo)
{
    std::vector<std::string> out;
    int n = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i)
        out.push_back(ComboBoxText(combo, i));
    return out;
}

// The selected item's text, empty without a selection.
inline std::string ListBoxSelection(HWND list)
{
    int sel = static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0));
    return sel < 0 ? std::string() : ListBoxText(list, sel);
}
