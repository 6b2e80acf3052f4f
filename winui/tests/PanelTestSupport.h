// Panels for the panel tests: a child panel of the toolkit's empty
// container template with a size, a detail text and an enabled flag of the
// test's choosing, a recorder of broadcasts, and a top-level host dialog
// from an in-memory template.
#pragma once

#include "zkwinui/ExpandPanel.h"
#include "zkwinui/Panel.h"

#include "plat/afx.h"
#include "zkbase/Broadcaster.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

constexpr unsigned kEmptyPanelTemplate = 10090;

// A panel whose native size is set by the test.
class SizedPanel : public CPanel {
public:
    SizedPanel() : CPanel(kEmptyPanelTemplate, nullptr) {}

    // Created inside the section with this native size.
    bool CreateSized(CWnd* window, int width, int height)
    {
        if (!CreateInWindow(window))
            return false;
        GetNativeRect() = CRect(0, 0, width, height);
        return true;
    }
    CString GetDetailedText(bool& ok) override
    {
        if (!mOk)
            ok = false;
        return mDetail;
    }
    void Refresh() override { ++mRefreshes; }

    CString mDetail;
    bool mOk = true;
    int mRefreshes = 0;
};

struct Heard {
    LONG message;
    const void* p1;
    const void* p2;
};

// Every message but 0 that reaches it.
class BroadcastLog : public CListener {
public:
    bool ListenToMessage(LONG message, const void* p1, const void* p2) override
    {
        if (message != 0)
            mHeard.push_back(Heard{message, p1, p2});
        return CListener::ListenToMessage(message, p1, p2);
    }
    int Count(LONG message) const
    {
        int n = 0;
        for (const Heard& h : mHeard)
            n += h.message == message;
        return n;
    }
    std::vector<Heard> mHeard;
};

// A classic in-memory dialog template.
class TemplateBuilder {
public:
    TemplateBuilder(DWORD style, short cx, short cy, const char* title)
    {
        DLGTEMPLATE t{};
        t.style = style | DS_SETFONT;
        t.cx = cx;
        t.cy = cy;
        Append(&t, sizeof t);
        Word(0); // menu
        Word(0); // class
        String(title);
        Word(8);
        String("MS Sans Serif");
    }
    // Class ordinals: 0x0080 button, 0x0081 edit, 0x0082 static.
    void Item(WORD classOrdinal, int id, DWORD style, short x, short y, short cx, short cy, const char* text)
    {
        Align();
        DLGITEMTEMPLATE it{};
        it.style = WS_CHILD | WS_VISIBLE | style;
        it.x = x;
        it.y = y;
        it.cx = cx;
        it.cy = cy;
        it.id = static_cast<WORD>(id);
        Append(&it, sizeof it);
        Word(0xFFFF);
        Word(classOrdinal);
        String(text);
        Word(0); // creation data
        ++reinterpret_cast<DLGTEMPLATE*>(mData.data())->cdit;
    }
    LPCDLGTEMPLATE Get() const { return reinterpret_cast<LPCDLGTEMPLATE>(mData.data()); }

private:
    void Append(const void* p, size_t n)
    {
        const WORD* w = static_cast<const WORD*>(p);
        mData.insert(mData.end(), w, w + n / 2);
    }
    void Word(WORD w) { mData.push_back(w); }
    void String(const char* s)
    {
        while (*s)
            mData.push_back(static_cast<WORD>(*s++));
        mData.push_back(0);
    }
    void Align()
    {
        if (mData.size() % 2)
            mData.push_back(0);
    }
    std::vector<WORD> mData;
};

inline CRect InParentRect(CWnd* window)
{
    CRect r;
    window->GetWindowRect(&r);
    if (CWnd* parent = window->GetParent())
        parent->ScreenToClient(&r);
    return r;
}

inline bool IsShown(CWnd* window)
{
    return (::GetWindowLongA(window->GetSafeHwnd(), GWL_STYLE) & WS_VISIBLE) != 0;
}
