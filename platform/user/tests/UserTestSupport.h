// A recording window class for the windowing tests: every window logs the
// messages it receives and may answer some of them itself.
#pragma once

#include "plat/user.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// One logged message, stored as raw values. A pointer in lParam may be invalid by the time the log
// is read, so data behind it has to be taken in a handler.
struct Received {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// The windows share one log and one table of handlers. Proc records each message, offers it to a
// handler and falls back to the default procedure. Each method holds the lock only while it
// touches this state.
class Recorder {
public:
    using Handler = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)>;

    // A window procedure is a plain function without an object, so Proc reaches the recorder
    // through this single instance.
    static Recorder& Get()
    {
        static Recorder r;
        return r;
    }

    static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        Recorder& r = Get();
        // The handler is copied under the lock and called after it is released. It may send
        // messages or destroy windows, which enters Proc again, and std::mutex cannot be locked
        // twice by one thread.
        Handler handler;
        {
            std::lock_guard<std::mutex> lock(r.mutex_);
            r.log_.push_back(Received{hwnd, msg, wParam, lParam});
            // A window's own handler takes the place of the general one; the two are not chained.
            auto it = r.handlers_.find(hwnd);
            if (it != r.handlers_.end())
                handler = it->second;
            else
                handler = r.any_;
        }
        LRESULT result = 0;
        if (handler && handler(hwnd, msg, wParam, lParam, &result))
            return result;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }

    // Replaces an earlier handler for the same window.
    void On(HWND hwnd, Handler h)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        handlers_[hwnd] = std::move(h);
    }
    void OnAny(Handler h)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        any_ = std::move(h);
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        log_.clear();
    }
    void Reset()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        log_.clear();
        handlers_.clear();
        any_ = nullptr;
    }
    // Returns a copy, so callers can walk it while new messages are logged.
    std::vector<Received> Log()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return log_;
    }
    // The messages of the given numbers, in the order they came.
    std::vector<Received> Only(std::initializer_list<UINT> msgs, HWND hwnd = nullptr)
    {
        std::vector<Received> out;
        for (const Received& r : Log())
            if (std::find(msgs.begin(), msgs.end(), r.msg) != msgs.end() && (!hwnd || r.hwnd == hwnd))
                out.push_back(r);
        return out;
    }
    int Count(UINT msg, HWND hwnd = nullptr)
    {
        return static_cast<int>(Only({msg}, hwnd).size());
    }

private:
    std::mutex mutex_;
    std::vector<Received> log_;
    std::map<HWND, Handler> handlers_;
    Handler any_;
};

constexpr const char* kTestClass = "ZkTestWindow";
constexpr const char* kTestClassDbl = "ZkTestWindowDbl";

// A class of recording windows with its own cursor and background brush.
inline void RegisterRecordingClass(const char* name, HCURSOR cursor, HBRUSH background)
{
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &Recorder::Proc;
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    RegisterClassExA(&wc);
}

// Base of the windowing tests. It starts each test with an empty recorder, no focus, no capture
// and reset keys, and destroys the top-level windows afterwards.
class UserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Recorder::Get().Reset();
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &Recorder::Proc;
        wc.cbWndExtra = 16;
        wc.lpszClassName = kTestClass;
        RegisterClassExA(&wc);
        // The same record serves for the second class; Windows sends double-click messages only to
        // classes with this style.
        wc.style = CS_DBLCLKS;
        wc.lpszClassName = kTestClassDbl;
        RegisterClassExA(&wc);
        PlatResetKeyState();
        SetFocus(nullptr);
        ReleaseCapture();
    }

    void TearDown() override
    {
        // The handlers go first: destroying windows sends messages, and a handler may refer to
        // locals of a test body that has ended.
        Recorder::Get().Reset();
        // A test may have destroyed a window itself, hence the IsWindow check.
        for (HWND h : made_)
            if (IsWindow(h))
                DestroyWindow(h);
        PlatPumpMessages();
        PlatResetKeyState();
        SetActiveWindow(nullptr);
    }

    HWND Top(int x, int y, int w, int h, DWORD style = WS_POPUP | WS_VISIBLE, const char* cls = kTestClass,
             DWORD ex = 0)
    {
        HWND hwnd = CreateWindowExA(ex, cls, "top", style, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
        EXPECT_NE(hwnd, nullptr);
        made_.push_back(hwnd);
        PlatPumpMessages(); // the first paint
        return hwnd;
    }

    // Not added to made_: a child is destroyed together with its parent.
    HWND Child(HWND parent, int id, int x, int y, int w, int h, DWORD style = WS_CHILD | WS_VISIBLE,
               const char* cls = kTestClass)
    {
        HWND hwnd = CreateWindowExA(0, cls, "child", style, x, y, w, h, parent,
                                    reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
        EXPECT_NE(hwnd, nullptr);
        PlatPumpMessages();
        return hwnd;
    }

    std::vector<HWND> made_;
};
