// Windows for the toolkit's window tests: a top-level popup and plain
// child windows of a registered class.
#pragma once

#include "plat/afx.h"

#include <gtest/gtest.h>

class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        mTop = new CFrameWnd;
        ASSERT_TRUE(mTop->Create(nullptr, "Top", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200)));
    }
    void TearDown() override
    {
        for (CWnd* child : mChildren)
            delete child;
        mChildren.clear();
        if (mTop && mTop->GetSafeHwnd())
            mTop->DestroyWindow(); // the frame deletes itself
        PlatPumpMessages();
        AfxLockTempMaps();
        AfxUnlockTempMaps();
    }
    // A child of the top window at the rectangle, in its client coordinates.
    CWnd* Child(const CRect& rect, CWnd* parent = nullptr)
    {
        CWnd* child = new CWnd;
        child->CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, rect, parent ? parent : mTop, 0);
        mChildren.push_back(child);
        return child;
    }
    static CRect InParent(CWnd* window)
    {
        CRect r;
        window->GetWindowRect(&r);
        if (CWnd* parent = window->GetParent())
            parent->ScreenToClient(&r);
        return r;
    }

    CFrameWnd* mTop = nullptr;
    std::vector<CWnd*> mChildren;
};
