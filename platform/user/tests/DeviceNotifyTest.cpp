/*
 * Tests registering a window for device notices, sending it WM_DEVICECHANGE, and starting and
 * stopping the device monitor behind this. A test makes windows with Make, registers them with a
 * record from Filter, then injects an event and checks how many registrations it reached.
 * NoticeProc, the procedure of the test windows, copies what arrives into gNotices, and Taken
 * hands that list to the test and empties it. The list, its lock and the gOnNotice hook are
 * globals shared by the tests, so SetUp resets the list and the hook.
 */
#include "plat/user.h"
#include "plat/user/devnotify.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// What a window saw of one WM_DEVICECHANGE: the record is copied while the
// message is handled, as it is valid only then.
struct Notice {
    HWND window;
    WPARAM event;
    DWORD size;
    DWORD type;
    DWORD reserved;
    GUID classGuid;
    std::string name;
    // The thread that ran the window procedure, compared with the window's own thread in the
    // threading test.
    DWORD thread;
};

// Guards gNotices, because a window on another thread may add to it while the test's thread takes
// from it. It does not cover gOnNotice.
std::mutex gLock;
std::vector<Notice> gNotices;
// Optional hook, run inside the message after the notice is stored, so a test can change
// registrations while an event is still being delivered.
std::function<void(HWND)> gOnNotice;

LRESULT NoticeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_DEVICECHANGE) {
        const auto* r = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_A*>(lParam);
        // The name runs on past the end of the declared structure, so it is read as a
        // zero-terminated string and not by the array's declared length.
        Notice n{hwnd, wParam, r->dbcc_size, r->dbcc_devicetype, r->dbcc_reserved, r->dbcc_classguid,
                 std::string(r->dbcc_name), GetCurrentThreadId()};
        {
            // The lock ends with this block, before the hook runs. The mutex is not recursive, so
            // a hook that called Taken or caused another notice on this thread would deadlock if
            // it were still held.
            std::lock_guard<std::mutex> lock(gLock);
            gNotices.push_back(n);
        }
        if (gOnNotice)
            gOnNotice(hwnd);
        // For a request such as DBT_DEVICEQUERYREMOVE, TRUE means that the window agrees.
        return TRUE;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

constexpr GUID kOtherClass = {0x12345678, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};

// Builds a well-formed registration record for one interface class. The name stays empty, so the
// size is just that of the structure, and BadRegistrationsAreRefused spoils copies of it one field
// at a time.
DEV_BROADCAST_DEVICEINTERFACE_A Filter(const GUID& g)
{
    DEV_BROADCAST_DEVICEINTERFACE_A f{};
    f.dbcc_size = sizeof f;
    f.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    f.dbcc_classguid = g;
    return f;
}

bool SameGuid(const GUID& a, const GUID& b)
{
    // Comparing bytes is exact here: a GUID's 4, 2, 2 and 8 bytes leave no padding between them.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class DeviceNotifyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &NoticeProc;
        wc.lpszClassName = "ZkDeviceNoticeWindow";
        // The result is not checked: TearDown leaves the class registered, so a later test in the
        // same process asks for a name that is already taken.
        RegisterClassA(&wc);
        gNotices.clear();
        gOnNotice = nullptr;
        // No test depends on the machine's devices.
        PlatSetDeviceMonitorEnabled(FALSE);
    }
    void TearDown() override
    {
        // A hook may hold references to locals of the test body, which has ended by now, so it
        // goes before the windows do.
        gOnNotice = nullptr;
        for (HWND w : made)
            DestroyWindow(w);
    }
    HWND Make()
    {
        HWND w = CreateWindowExA(0, "ZkDeviceNoticeWindow", "Devices", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr,
                                 nullptr, nullptr);
        // EXPECT and not ASSERT, because ASSERT returns without a value and would not compile in a
        // function that returns a handle.
        EXPECT_NE(w, nullptr);
        made.push_back(w);
        return w;
    }
    static std::vector<Notice> Taken()
    {
        std::lock_guard<std::mutex> lock(gLock);
        std::vector<Notice> out;
        // Swapping empties the shared list under the lock, so each call gives only the notices
        // since the one before.
        out.swap(gNotices);
        return out;
    }
    std::vector<HWND> made;
};

// The program finds the registration calls by name in "user32.dll".
TEST_F(DeviceNotifyTest, User32GivesTheRegistrationCallsByName)
{
    using Register = HDEVNOTIFY (*)(HANDLE, LPVOID, DWORD);
    using Unregister = BOOL (*)(HDEVNOTIFY);
    HMODULE user32 = GetModuleHandleA("user32.dll");
    ASSERT_NE(user32, nullptr) << "registered when the library loads";
    // The lookup ignores case and gives the same module. Unlike GetModuleHandleA, this call adds a
    // reference, which FreeLibrary gives back at the end of the test.
    EXPECT_EQ(LoadLibraryA("USER32.DLL"), user32);
    // The step through void (*)() keeps compilers from warning about a cast between unlike
    // function types.
    auto reg = reinterpret_cast<Register>(reinterpret_cast<void (*)()>(GetProcAddress(user32, "RegisterDeviceNotificationA")));
    auto unreg = reinterpret_cast<Unregister>(reinterpret_cast<void (*)()>(GetProcAddress(user32, "UnregisterDeviceNotification")));
    ASSERT_NE(reg, nullptr);
    ASSERT_NE(unreg, nullptr);
    EXPECT_EQ(GetProcAddress(user32, "NoSuchFunction"), nullptr);

    HWND w = Make();
    auto filter = Filter(KSCATEGORY_CAPTURE);
    HDEVNOTIFY h = reg(w, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(PlatInjectDeviceChange(DBT_DEVICEARRIVAL, &KSCATEGORY_CAPTURE, "/dev/snd/pcmC1D0c"), 1);
    EXPECT_EQ(Taken().size(), 1u);
    EXPECT_TRUE(unreg(h));
    EXPECT_EQ(PlatInjectDeviceChange(DBT_DEVICEARRIVAL, &KSCATEGORY_CAPTURE, "/dev/snd/pcmC1D0c"), 0);
    EXPECT_TRUE(FreeLibrary(user32));
}

TEST_F(DeviceNotifyTest, InjectedNoticesReachTheRegisteredWindowUntilItUnregisters)
{
    HWND w = Make();
    auto filter = Filter(KSCATEGORY_CAPTURE);
    HDEVNOTIFY h = RegisterDeviceNotificationA(w, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    ASSERT_NE(h, nullptr);

    EXPECT_EQ(PlatInjectDeviceChange(DBT_DEVICEARRIVAL, &KSCATEGORY_CAPTURE, "/dev/snd/pcmC1D0c"), 1);
    EXPECT_EQ(PlatInjectDeviceChange(DBT_DEVICEREMOVECOMPLETE, &KSCATEGORY_CAPTURE, "/dev/snd/pcmC1D0c"), 1);
    EXPECT_EQ(PlatInjectDeviceChange(DBT_DEVICEARRIVAL, &kOtherClass, "/dev/video0"), 0);
    auto seen = Taken();
    // Three events were injected, but the one of the other class matched no registration.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].window, w);
    EXPECT_EQ(seen[0].event, static_cast<WPARAM>(DBT_DEVICEARRIVAL));
    EXPECT_EQ(seen[1].event, static_cast<WPARAM>(DBT_DEVICEREMOVECOMPLETE));
    for (const Notice& n : seen) {
        EXPECT_EQ(n.size, 28u + 17u + 1u); // header, class, the name and its zero
        EXPECT_EQ(n.type, static_cast<DWORD>(DBT_DEVTYP_DEVICEINTERFACE));
        EXPECT_EQ(n.reserved, 0u);
        EXPECT_TRUE(SameGuid(n.classGuid, KSCATEGORY_CAPTURE));
        EXPECT_EQ(n.name, "/dev/snd/pcmC1D0c");
    }

    // Any event type is passed on; an empty name still gives a whole record.
    EXPECT_EQ(PlatInjectDeviceChange(DBT_DEVICEQUERYREMOVE, &KSCATEGORY_CAPTURE, nullptr), 1);
    seen = Taken();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].event, static_cast<WPARAM>(DBT_DEVICEQUERYREMOVE));
    // 28 bytes and a lone zero would be 29, but the size is never below that of the structure,
    // which is padded to 32.
    EXPECT_EQ(seen[0].size, 32u);
    EXPECT_EQ(seen[0].name, "");

    EXPECT_TRUE(UnregisterDeviceNotification(h));
    EXPECT_EQ(PlatInjectDeviceChange(DBT_DEVICEARRIVAL, &KSCATEGORY_CAPTURE, "/dev/snd/pcmC1D0c"), 0);
    EXPECT_TRUE(Taken().empty());
    // Cleared first, so the error read below must come from the second attempt to give back the
    // same handle.
    SetLastError(0);
    EXPECT_FALSE(UnregisterDeviceNotification(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(UnregisterDeviceNotification(nullptr));
}

TEST_F(DeviceNotifyTest, ANoticeIsHandledOnTheWindowsOwnThread)
{
    // Doubles as the signal that the other thread is ready. The thread id is stored before it, so
    // whoever sees a window here also sees a valid id.
    std::atomic<HWND> window{nullptr};
    std::atomic<DWORD> windowThread{0};
    std::atomic<bool> quit{false};
    HDEVNOTIFY h = nullptr;
    std::thread ui([&] {
        // Made here and not with Make: a window belongs to the thread that creates it, and only
        // that thread may destroy it, which TearDown could not do.
        HWND w = CreateWindowExA(0, "ZkDeviceNoticeWindow", "Devices", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr,
                                 nullptr, nullptr);
        windowThread = GetCurrentThreadId();
        window = w;
        MSG m;
        while (!quit && GetMessageA(&m, nullptr, 0, 0) > 0)
            DispatchMessageA(&m);
        DestroyWindow(w);
    });
    while (!window)
        std::this_thread::yield();
    auto filter = Filter(KSCATEGORY_CAPTURE);
    h = RegisterDeviceNotificationA(window.load(), &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    ASSERT_NE(h, nullptr);
    // The send waits until the window's thread has handled it.
    EXPECT_EQ(PlatInjectDeviceChange(DBT_DEVICEARRIVAL, &KSCATEGORY_CAPTURE, "/dev/snd/pcmC2D0c"), 1);
    auto seen = Taken();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].thread, windowThread.load());
    EXPECT_NE(seen[0].thread, GetCurrentThreadId());
    EXPECT_TRUE(UnregisterDeviceNotification(h));
    // Set before the message is posted. The other way round, the thread could handle WM_NULL, find
    // quit still false and block in GetMessageA again, and the join would never return.
    quit = true;
    PostMessageA(window.load(), WM_NULL, 0, 0);
    ui.join();
}

TEST_F(DeviceNotifyTest, EveryRegistrationOfTheClassIsReachedUnlessGivenBackMeanwhile)
{
    HWND a = Make(), b = Make(), c = Make();
    auto capture = Filter(KSCATEGORY_CAPTURE);
    auto other = Filter(kOtherClass);
    HDEVNOTIFY ha = RegisterDeviceNotificationA(a, &capture, DEVICE_NOTIFY_WINDOW_HANDLE);
    // The filter names the other class, but the flag makes the registration match every interface
    // class, so b counts in both injections below.
    HDEVNOTIFY hb = RegisterDeviceNotificationA(b, &other, DEVICE_NOTIFY_WINDOW_HANDLE | DEVICE_NOTIFY_ALL_INTERFACE_CLASSES);
    HDEVNOTIFY hc = RegisterDeviceNotificationA(c, &capture, DEVICE_NOTIFY_WINDOW_HANDLE);
    ASSERT_TRUE(ha && hb && hc);

    EXPECT_EQ(PlatInjectDeviceChange(DBT_DEVICEARRIVAL, &KSCATEGORY_CAPTURE, "x"), 3);
    EXPECT_EQ(PlatInjectDeviceChange(DBT_DEVICEARRIVAL, &kOtherClass, "y"), 1); // b: every class
    Taken();

    // The first window to hear gives back the others' registrations.
    gOnNotice = [&](HWND) {
        gOnNotice = nullptr;
        UnregisterDeviceNotification(hb);
        UnregisterDeviceNotification(hc);
    };
    // Each registration is checked again when its turn comes, so b and c drop out. The count of 1
    // also needs a to be reached first: had b or c come first, a would still be registered and
    // make it 2.
    EXPECT_EQ(PlatInjectDeviceChange(DBT_DEVICEREMOVECOMPLETE, &KSCATEGORY_CAPTURE, "x"), 1);
    EXPECT_EQ(Taken().size(), 1u);

    // A destroyed window is skipped.
    DestroyWindow(a);
    EXPECT_EQ(PlatInjectDeviceChange(DBT_DEVICEARRIVAL, &KSCATEGORY_CAPTURE, "x"), 0);
    // Destroying the window did not end its registration: the handle is still valid and has to be
    // given back.
    EXPECT_TRUE(UnregisterDeviceNotification(ha));
}

TEST_F(DeviceNotifyTest, BadRegistrationsAreRefused)
{
    HWND w = Make();
    auto good = Filter(KSCATEGORY_CAPTURE);
    auto shortRecord = good;
    // Covers the 12-byte header but ends inside the class GUID, which takes bytes 12 to 27.
    shortRecord.dbcc_size = 20;
    auto tinyHeader = good;
    // Less than the 12 bytes of size, type and reserved field that every such record starts with.
    tinyHeader.dbcc_size = 8;
    auto handleType = good;
    handleType.dbcc_devicetype = DBT_DEVTYP_HANDLE;
    struct Case {
        const char* what;
        HANDLE recipient;
        void* filter;
        DWORD flags;
        DWORD error;
    };
    HANDLE notAWindow = reinterpret_cast<HANDLE>(static_cast<intptr_t>(0x7fff0001));
    // Each row departs from a good registration in one respect, so the error can be tied to it.
    // Flags of 0 are the same as DEVICE_NOTIFY_WINDOW_HANDLE.
    const Case cases[] = {
        {"no filter", w, nullptr, 0, ERROR_INVALID_PARAMETER},
        {"header too small", w, &tinyHeader, 0, ERROR_INVALID_PARAMETER},
        {"record too small", w, &shortRecord, 0, ERROR_INVALID_PARAMETER},
        {"handle records", w, &handleType, 0, ERROR_NOT_SUPPORTED},
        {"service recipient", w, &good, DEVICE_NOTIFY_SERVICE_HANDLE, ERROR_NOT_SUPPORTED},
        {"unknown flag", w, &good, 0x10, ERROR_INVALID_PARAMETER},
        {"no window", nullptr, &good, 0, ERROR_INVALID_WINDOW_HANDLE},
        {"not a window", notAWindow, &good, 0, ERROR_INVALID_WINDOW_HANDLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetLastError(0);
        EXPECT_EQ(RegisterDeviceNotificationA(c.recipient, c.filter, c.flags), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    // No refused call left a registration behind, not even those that named a real window.
    EXPECT_EQ(PlatInjectDeviceChange(DBT_DEVICEARRIVAL, &KSCATEGORY_CAPTURE, "x"), 0);
}

TEST_F(DeviceNotifyTest, TheMonitorRunsWhileRegistrationsExistAndItsAbsenceIsHarmless)
{
    HWND w = Make();
    auto filter = Filter(KSCATEGORY_CAPTURE);
    EXPECT_EQ(PlatGetDeviceMonitorState(), PLAT_DEVICE_MONITOR_OFF);

    // Without udev: registration and injected notices still work.
    HDEVNOTIFY h = RegisterDeviceNotificationA(w, &filter, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(PlatGetDeviceMonitorState(), PLAT_DEVICE_MONITOR_UNAVAILABLE);
    EXPECT_EQ(PlatInjectDeviceChange(DBT_DEVICEARRIVAL, &KSCATEGORY_CAPTURE, "/dev/snd/pcmC0D1c"), 1);
    EXPECT_TRUE(UnregisterDeviceNotification(h));
    EXPECT_EQ(PlatGetDeviceMonitorState(), PLAT_DEVICE_MONITOR_OFF);

    // With whatever udev this machine has, starting and stopping over and
    // over is clean; the second registration shares the first's monitor.
    PlatSetDeviceMonitorEnabled(TRUE);
    for (int i = 0; i < 20; ++i) {
        h = RegisterDeviceNotificationA(w, &filter, 0);
        ASSERT_NE(h, nullptr);
        // Either state is accepted, as it depends on the machine; what counts is that it holds
        // until the last registration is gone.
        int state = PlatGetDeviceMonitorState();
        EXPECT_TRUE(state == PLAT_DEVICE_MONITOR_RUNNING || state == PLAT_DEVICE_MONITOR_UNAVAILABLE) << state;
        HDEVNOTIFY second = RegisterDeviceNotificationA(w, &filter, 0);
        EXPECT_EQ(PlatGetDeviceMonitorState(), state);
        // The first registration goes while the second remains, so the monitor must not be tied to
        // the one that started it.
        EXPECT_TRUE(UnregisterDeviceNotification(h));
        EXPECT_EQ(PlatGetDeviceMonitorState(), state);
        EXPECT_TRUE(UnregisterDeviceNotification(second));
        EXPECT_EQ(PlatGetDeviceMonitorState(), PLAT_DEVICE_MONITOR_OFF);
    }
    // This is the notice injected before the loop, which injects none itself.
    EXPECT_EQ(Taken().size(), 1u);
}

TEST_F(DeviceNotifyTest, OnlyCapturePcmDevicesComingOrGoingAreNotices)
{
    HWND w = Make();
    auto filter = Filter(KSCATEGORY_CAPTURE);
    HDEVNOTIFY h = RegisterDeviceNotificationA(w, &filter, 0);
    ASSERT_NE(h, nullptr);
    struct Case {
        const char* action;
        const char* sysname;
        int event; // 0: no notice
    };
    // A name must be pcmC, digits, D, digits and a final c, with nothing after it. So pcmC12D3c
    // passes with its two-digit card, pcmCD0c lacks the card number and pcmC0c the device part. A
    // null action or name gives no notice.
    const Case cases[] = {
        {"add", "pcmC0D0c", DBT_DEVICEARRIVAL},
        {"remove", "pcmC12D3c", DBT_DEVICEREMOVECOMPLETE},
        {"change", "pcmC0D0c", 0},
        {"add", "pcmC0D0p", 0},  // playback
        {"add", "controlC0", 0},
        {"add", "card0", 0},
        {"add", "pcmC0D0cx", 0},
        {"add", "pcmCD0c", 0},
        {"add", "pcmC0c", 0},
        {"remove", nullptr, 0},
        {nullptr, "pcmC0D0c", 0},
    };
    for (const Case& c : cases) {
        // A null pointer must not reach std::string, so the trace shows a dash for it.
        SCOPED_TRACE(std::string(c.action ? c.action : "-") + " " + (c.sysname ? c.sysname : "-"));
        EXPECT_EQ(PlatInjectUdevSoundEvent(c.action, c.sysname, "/dev/snd/node"), c.event ? 1 : 0);
        // Taken in every case, so a stray notice fails the case that caused it and not the next
        // one.
        auto seen = Taken();
        ASSERT_EQ(seen.size(), c.event ? 1u : 0u);
        if (c.event) {
            EXPECT_EQ(seen[0].event, static_cast<WPARAM>(c.event));
            EXPECT_TRUE(SameGuid(seen[0].classGuid, KSCATEGORY_CAPTURE));
            EXPECT_EQ(seen[0].name, "/dev/snd/node");
        }
    }
    EXPECT_TRUE(UnregisterDeviceNotification(h));
}

} // namespace
