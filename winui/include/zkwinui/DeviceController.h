// CDeviceController: capture devices arriving or going, told to listeners
// (5677432; first argument the WM_DEVICECHANGE event type as a value, the
// second the device-interface record, valid only during the broadcast) on
// the UI thread, one notice per half second. CDeviceDispatcher is the
// hidden "Devices" window that takes the notices in and queues them; a
// record shorter than its header or over 64 KiB is not queued.
#pragma once

#include "zkwinui/ZkWinuiExport.h"

#include "zkbase/Broadcaster.h"
#include "zkbase/PointerList.h"

#include "plat/afx.h"
#include "plat/user/devnotify.h"

#include <mutex>

class ZKWINUI_API CDeviceDispatcher : public CFrameWnd, public CBroadcaster {
public:
    enum { kDeviceQueued = 77884523, kTimerId = 200, kInterval = 500, kDestroyMessage = 1225 };

    CDeviceDispatcher();
    ~CDeviceDispatcher() override;

    bool IsRegistered() const { return mNotification != nullptr; }
    bool IsDraining() const { return mTimerId != 0; }

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnClose();
    void OnDestroy();
    void OnTimer(UINT_PTR nIDEvent);
    LRESULT OnDeviceChangeMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnDestroyMessage(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    typedef HDEVNOTIFY (*RegisterFunction)(HANDLE, LPVOID, DWORD);
    typedef BOOL (*UnregisterFunction)(HDEVNOTIFY);

    void CleanUp();

    std::recursive_mutex mQueueLock;
    CPointerList mQueue;
    HDEVNOTIFY mNotification;
    RegisterFunction mRegister;
    UnregisterFunction mUnregister;
    unsigned int mTimerId;
};

class ZKWINUI_API CDeviceController : public CBroadcaster, public CListener {
public:
    enum { kDeviceChanged = 5677432 };

    CDeviceController();
    CDeviceController(const CDeviceController&) = delete;
    CDeviceController& operator=(const CDeviceController&) = delete;
    ~CDeviceController() override;

    void Stop();
    CDeviceDispatcher* GetDispatcher() const { return mDispatcher; }

    bool ListenToMessage(LONG message, const void* p1, const void* p2) override;

    static CDeviceController* sController;

private:
    CDeviceDispatcher* mDispatcher;
};
