#include "zkwinui/Cursors.h"

#include <utility>
#include <vector>

namespace {

// The calling thread's wait: how many scopes live, and the top-level
// windows whose procedures answer WM_SETCURSOR meanwhile.
struct ThreadWait {
    int depth = 0;
    HCURSOR cursor = nullptr;
    std::vector<std::pair<HWND, WNDPROC>> windows;
};

thread_local ThreadWait tWait;

WNDPROC OriginalProc(HWND hwnd)
{
    for (const auto& entry : tWait.windows)
        if (entry.first == hwnd)
            return entry.second;
    return nullptr;
}

LRESULT WaitProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC original = OriginalProc(hwnd);
    if (message == WM_SETCURSOR && tWait.depth > 0) {
        ::SetCursor(tWait.cursor);
        return TRUE;
    }
    LRESULT result = original ? ::CallWindowProcA(original, hwnd, message, wParam, lParam)
                              : ::DefWindowProcA(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        for (auto it = tWait.windows.begin(); it != tWait.windows.end(); ++it)
            if (it->first == hwnd) {
                tWait.windows.erase(it);
                break;
            }
    }
    return result;
}

BOOL HoldWindow(HWND hwnd, LPARAM)
{
    auto original = reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(hwnd, GWLP_WNDPROC));
    // A window still chained to us from an earlier wait is held already.
    if (!original || original == &WaitProc || OriginalProc(hwnd))
        return TRUE;
    tWait.windows.emplace_back(hwnd, original);
    ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WaitProc));
    return TRUE;
}

void BeginWait()
{
    tWait.cursor = ::LoadCursorA(nullptr, IDC_WAIT);
    ::EnumThreadWindows(::GetCurrentThreadId(), &HoldWindow, 0);
}

void EndWait()
{
    // Only a window whose procedure is still ours is handed back. One that
    // was subclassed again meanwhile chains to us: its entry stays, so we
    // keep passing its messages on to its own procedure.
    auto& windows = tWait.windows;
    for (auto it = windows.begin(); it != windows.end();) {
        if (!::IsWindow(it->first)) {
            it = windows.erase(it);
        } else if (reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(it->first, GWLP_WNDPROC)) == &WaitProc) {
            ::SetWindowLongPtrA(it->first, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second));
            it = windows.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace

StSelectCursor::StSelectCursor() : mPrevious(::SetCursor(::LoadCursorA(nullptr, IDC_SIZEALL))) {}

StSelectCursor::~StSelectCursor()
{
    ::SetCursor(mPrevious);
}

StWaitCursor::StWaitCursor() : mPrevious(::SetCursor(::LoadCursorA(nullptr, IDC_WAIT)))
{
    if (tWait.depth++ == 0)
        BeginWait();
}

StWaitCursor::~StWaitCursor()
{
    if (--tWait.depth == 0)
        EndWait();
    ::SetCursor(mPrevious);
}

bool StWaitCursor::IsWaiting()
{
    return tWait.depth > 0;
}
