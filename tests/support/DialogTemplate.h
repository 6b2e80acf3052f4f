// Builds an extended dialog template (DLGTEMPLATEEX) in memory for tests:
// the dialog, then its items by class name.
#pragma once

#include "plat/user.h"

#include <initializer_list>
#include <vector>

// Lays out a DLGTEMPLATEEX as a growing array of WORDs. The constructor writes the header, title
// and optional font; each Item call then appends one control and raises the count kept in the
// header, returning the builder so that calls can be chained. The pointer from get leads into the
// vector, so it must be fetched after the last Item and used while the builder lives.
class DialogTemplate {
public:
    DialogTemplate(DWORD style, short x, short y, short cx, short cy, const char* title, WORD points = 8,
                   const char* face = "MS Sans Serif", DWORD exStyle = 0)
    {
        // Version 1 and the 0xFFFF signature are what tell an extended template from a classic
        // one.
        Words({1, 0xFFFF});
        Dword(0);
        Dword(exStyle);
        Dword(style | (points ? DS_SETFONT : 0));
        // Remembers where the item count goes, as Item raises it later; an index stays valid when
        // the vector reallocates.
        count_ = data_.size();
        Words({0, static_cast<WORD>(x), static_cast<WORD>(y), static_cast<WORD>(cx), static_cast<WORD>(cy), 0, 0});
        Text(title);
        if (points) {
            // These fields may be present only when DS_SETFONT is set, so both depend on points.
            Words({points, FW_NORMAL, 0x0100});
            Text(face);
        }
    }
    // A captioned pop-up at (10, 10).
    DialogTemplate(short cx, short cy, const char* title)
        : DialogTemplate(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 10, 10, cx, cy, title)
    {
    }

    // Items are visible children; style adds to that.
    DialogTemplate& Item(const char* cls, const char* text, DWORD id, DWORD style, short x, short y, short cx,
                         short cy, DWORD exStyle = 0)
    {
        // Each item must start on a DWORD boundary, and texts can leave an odd number of WORDs.
        while (data_.size() % 2)
            Words({0});
        Dword(0);
        Dword(exStyle);
        Dword(style | WS_CHILD | WS_VISIBLE);
        Words({static_cast<WORD>(x), static_cast<WORD>(y), static_cast<WORD>(cx), static_cast<WORD>(cy)});
        Dword(id);
        Text(cls);
        Text(text);
        Words({0});
        ++data_[count_];
        return *this;
    }
    LPCDLGTEMPLATEA get() const { return reinterpret_cast<LPCDLGTEMPLATEA>(data_.data()); }

private:
    void Words(std::initializer_list<WORD> words) { data_.insert(data_.end(), words); }
    // Low word first: 0x12345678 is stored as 0x5678, 0x1234.
    void Dword(DWORD d) { Words({static_cast<WORD>(d), static_cast<WORD>(d >> 16)}); }
    void Text(const char* s)
    {
        for (const char* p = s; *p; ++p)
            Words({static_cast<unsigned char>(*p)});
        Words({0});
    }
    std::vector<WORD> data_;
    size_t count_ = 0;
};
