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
