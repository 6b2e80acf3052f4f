// Device notices of the audio capture category: the ALSA capture list is
// watched while windows are registered for notices.
#include "plat/dshow.h"
#include "plat/user.h"
#include "plat/user/devnotify.h"

#include "AlsaTestDevices.h"
#include "CaptureHelpers.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

// One WM_DEVICECHANGE message as a window received it; event is the message's wParam.
struct Notice {
    HWND window;
    WPARAM event;
    std::string name; // of a device record; "" without one
};

// Filled by NoticeProc while the test dispatches messages on its own thread, so it needs no lock.
// It outlives a test, which is why SetUp clears it.
std::vector<Notice> gNotices;

LRESULT NoticeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_DEVICECHANGE) {
        const auto* record = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_A*>(lParam);
        std::string name;
        // Some events, such as DBT_DEVNODES_CHANGED, come without a record, and other record types
        // have no name at this place. Both are kept with an empty name.
        if (record != nullptr && record->dbcc_devicetype == DBT_DEVTYP_DEVICEINTERFACE)
            name = record->dbcc_name;
        gNotices.push_back({hwnd, wParam, name});
        return TRUE;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class DeviceNoticeTest : public ::testing::Test {
protected:
    // Sets a quick watch, makes two windows with the same procedure and registers only the first.
    // The second shows what a window hears without registering.
    void SetUp() override
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &NoticeProc;
        wc.lpszClassName = "ZkCaptureNoticeWindow";
        // The class stays registered in the process, so for a later test this call fails and the
        // existing class serves.
        RegisterClassA(&wc);
        gNotices.clear();
        // Only the configuration's devices: no udev events of the machine.
        PlatSetDeviceMonitorEnabled(FALSE);
        // Looks for changes every 50 ms, so a test sees one soon; TearDown puts back 2000.
        PlatSetDeviceWatchInterval(50);
        mRegistered = Make();
        mOther = Make();
        DEV_BROADCAST_DEVICEINTERFACE_A filter{};
        filter.dbcc_size = sizeof filter;
        filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
        // Limits the registration to the devices of the capture category.
        filter.dbcc_classguid = KSCATEGORY_CAPTURE;
        mNotify = RegisterDeviceNotificationA(mRegistered, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
        ASSERT_NE(mNotify, nullptr);
    }
    void TearDown() override
    {
        // Null when the test has already given the registration back.
        if (mNotify)
            UnregisterDeviceNotification(mNotify);
        DestroyWindow(mRegistered);
        DestroyWindow(mOther);
        // These settings hold for the whole process, so later tests need them restored.
        PlatSetDeviceWatchInterval(2000);
        PlatSetDeviceMonitorEnabled(TRUE);
    }
    static HWND Make()
    {
        HWND w = CreateWindowExA(0, "ZkCaptureNoticeWindow", "Devices", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr,
                                 nullptr, nullptr, nullptr);
        EXPECT_NE(w, nullptr);
        return w;
    }
    // Handles messages until the notice came (false after 10 s).
    static bool WaitFor(HWND window, WPARAM event, const std::string& name)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            // The list is searched before messages are handled, so a notice that came during an
            // earlier wait counts too. Entries are not used up; clear the list to wait for a fresh
            // one.
            for (const Notice& n : gNotices)
                if (n.window == window && n.event == event && n.name == name)
                    return true;
            MSG msg;
            // The null window takes messages for both windows; without this loop NoticeProc would
            // not see posted ones.
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            Sleep(5);
        }
        return false;
    }
    // Enumerates anew on each call, so it shows the category as it is now.
    static bool Listed(const std::string& friendlyName)
    {
        std::vector<Device> devices = ListCategory(CLSID_AudioInputDeviceCategory);
        bool found = std::any_of(devices.begin(), devices.end(),
                                 [&](const Device& d) { return d.friendlyName == friendlyName; });
        Release(devices);
        return found;
    }

    TempFolder mFolder;
    AlsaTestDevices mDevices{mFolder};
    HWND mRegistered = nullptr;
    HWND mOther = nullptr;
    HDEVNOTIFY mNotify = nullptr;
};

TEST_F(DeviceNoticeTest, ADeviceConfiguredOrRemovedIsANoticeAndTheCategoryFollows)
{
    EXPECT_FALSE(Listed("ZK New Capture"));
    // Adds a device that reads the tone file. The notice carries its ALSA name, zknew, while the
    // category shows the hint's description, "ZK New Capture".
    mDevices.Reconfigure("pcm.zknew {\n type file\n slave { pcm { type null } }\n file \"/dev/null\"\n infile \"" +
                         mDevices.Dir() + "/tone.raw\"\n hint { show on description \"ZK New Capture\" }\n}\n");
    ASSERT_TRUE(WaitFor(mRegistered, DBT_DEVICEARRIVAL, "zknew"));
    // Every top-level window hears that devices changed.
    ASSERT_TRUE(WaitFor(mOther, DBT_DEVNODES_CHANGED, ""));
    EXPECT_TRUE(Listed("ZK New Capture"));
    // Only the new device: the ones there at registration are no news, and
    // a window that did not register gets no device records.
    for (const Notice& n : gNotices) {
        // DBT_DEVNODES_CHANGED goes to both windows, so only arrivals and removals are held to the
        // registered one.
        if (n.event == DBT_DEVICEARRIVAL || n.event == DBT_DEVICEREMOVECOMPLETE) {
            EXPECT_EQ(n.window, mRegistered);
            EXPECT_EQ(n.name, "zknew");
        }
    }
    // It can be bound and opened.
    IBaseFilter* capture = BindCapture("ZK New Capture");
    ASSERT_NE(capture, nullptr);
    capture->Release();

    // From here on the list holds only what the removal brings.
    gNotices.clear();
    // An empty text takes the added device out again.
    mDevices.Reconfigure("");
    ASSERT_TRUE(WaitFor(mRegistered, DBT_DEVICEREMOVECOMPLETE, "zknew"));
    EXPECT_FALSE(Listed("ZK New Capture"));
}

TEST_F(DeviceNoticeTest, NoNoticeOnceTheLastWindowGaveItsRegistrationBack)
{
    ASSERT_TRUE(UnregisterDeviceNotification(mNotify));
    // Keeps TearDown from giving the same registration back twice.
    mNotify = nullptr;
    mDevices.Reconfigure("pcm.zklate {\n type file\n slave { pcm { type null } }\n file \"/dev/null\"\n}\n");
    // Several rounds' time, and nothing came.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    // 300 ms are about six rounds of the 50 ms watch. Messages are still handled, or a posted
    // notice would wait unseen in the queue.
    while (std::chrono::steady_clock::now() < until) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        Sleep(5);
    }
    EXPECT_TRUE(gNotices.empty());
}

} // namespace
