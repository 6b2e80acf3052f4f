// Builds a classic dialog template (DLGTEMPLATE) in memory for tests: the
// dialog, then its items by class name or by the atom of a standard class.
#pragma once

#include "plat/user.h"

#include <initializer_list>
#include <vector>

class ClassicDialogTemplate {
public:
    // With points, the template names a font (DS_SETFONT).
    ClassicDialogTemplate(DWORD style, short x, short y, short cx, short cy, const char* title, WORD points = 0,
                          const char* face = "MS Sans Serif")
    {
        Dword(style | (points ? DS_SETFONT : 0));
        Dword(0);
        count_ = data_.size();
        Words({0, static_cast<WORD>(x), static_cast<WORD>(y), static_cast<WORD>(cx), static_cast<WORD>(cy)});
        Words({0, 0}); // no menu, the dialog class
        Text(title);
        if (points) {
            Words({points});
            Text(face);
        }
    }

    // Items are visible children; style adds to that.
    ClassicDialogTemplate& Item(const char* cls, const char* text, WORD id, DWORD style, short x, short y, short cx,
                                short cy)
    {
        Header(id, style, x, y, cx, cy);
        Text(cls);
        return Rest(text);
    }
    // `atom`: 0x80 button, 0x81 edit, 0x82 static, 0x83 list box, 0x85 combo box.
    ClassicDialogTemplate& Item(WORD atom, const char* text, WORD id, DWORD style, short x, short y, short cx,
                                short cy)
    {
        Header(id, style, x, y, cx, cy);
        Words({0xFFFF, atom});
        return Rest(text);
    }

    LPCDLGTEMPLATEA get() const { return reinterpret_cast<LPCDLGTEMPLATEA>(data_.data()); }

private:
    void Header(WORD id, DWORD style, short x, short y, short cx, short cy)
    {
        if (data_.size() % 2)
            Words({0});
        Dword(style | WS_CHILD | WS_VISIBLE);
        Dword(0);
        Words({static_cast<WORD>(x), static_cast<WORD>(y), static_cast<WORD>(cx), static_cast<WORD>(cy), id});
    }
    ClassicDialogTemplate& Rest(const char* text)
    {
        Text(text);
        Words({0}); // no creation data
        ++data_[count_];
        return *this;
    }
    void Words(std::initializer_list<WORD> words) { data_.insert(data_.end(), words); }
    void Dword(DWORD d) { Words({static_cast<WORD>(d), static_cast<WORD>(d >> 16)}); }
    void Text(const char* s)
    {
        for (const char* p = s; *p; ++p)
            Words({static_cast<unsigned char>(*p)});
        Words({0});
    }
    std::vector<WORD> data_; // WORD storage keeps the template DWORD aligned at the start
    size_t count_ = 0;
};
