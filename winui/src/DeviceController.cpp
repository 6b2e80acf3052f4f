/*
 * Turns the system's messages about capture devices coming and going into broadcasts. A
 * hidden-purpose frame window, the dispatcher, copies each arrival or removal record into a queue
 * and returns at once; a timer then hands the copies out one per tick. The controller listens to
 * the dispatcher and passes the notices on under its own message number. One recursive lock covers
 * the queue, the timer id and the registration handle while records are added, handed out or
 * dropped.
 */
#include "zkwinui/DeviceController.h"

#include <cstring>
#include <vector>

namespace {

// One queued notice: the event type and a copy of the system's record.
struct SDeviceNotice {
    // The WPARAM of the message, later broadcast as a pointer-sized value.
    unsigned long eventType;
    std::vector<BYTE> data;
};

// Records are at least a header long; anything past this is not a device
// record of ours.
constexpr DWORD kMaxRecordSize = 64 * 1024;

} // namespace

CDeviceController* CDeviceController::sController = nullptr;

BEGIN_MESSAGE_MAP(CDeviceDispatcher, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_TIMER()
    ON_MESSAGE(WM_DEVICECHANGE, OnDeviceChangeMessage)
    ON_MESSAGE(kDestroyMessage, OnDestroyMessage)
END_MESSAGE_MAP()

CDeviceDispatcher::CDeviceDispatcher()
    : mNotification(nullptr), mRegister(nullptr), mUnregister(nullptr), mTimerId(0)
{
}

CDeviceDispatcher::~CDeviceDispatcher()
{
    CleanUp();
}

int CDeviceDispatcher::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    HMODULE user = GetModuleHandleA("user32.dll");
    if (user) {
        // The two functions are looked up at run time; if either is absent its pointer stays null
        // and the window is still created, just without the calls that need it.
        mRegister = reinterpret_cast<RegisterFunction>(
            reinterpret_cast<void (*)()>(GetProcAddress(user, "RegisterDeviceNotificationA")));
        mUnregister = reinterpret_cast<UnregisterFunction>(
            reinterpret_cast<void (*)()>(GetProcAddress(user, "UnregisterDeviceNotification")));
    }
    DEV_BROADCAST_DEVICEINTERFACE filter;
    std::memset(&filter, 0, sizeof filter);
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = KSCATEGORY_CAPTURE;
    if (mRegister)
        mNotification = mRegister(m_hWnd, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    return 0;
}

void CDeviceDispatcher::CleanUp()
{
    // Runs on close, on destroy and in the destructor. Each handle is zeroed once released, so the
    // later runs find nothing to do.
    std::lock_guard<std::recursive_mutex> lock(mQueueLock);
    if (mNotification && mUnregister)
        mUnregister(mNotification);
    mNotification = nullptr;
    if (mTimerId) {
        if (m_hWnd)
            ::KillTimer(m_hWnd, mTimerId);
        mTimerId = 0;
    }
    int count = mQueue.GetItemCount();
    // Notices still queued are owned by the queue and would leak if only the list were emptied.
    for (int i = 0; i < count; ++i)
        delete static_cast<SDeviceNotice*>(mQueue.GetAt(i));
    mQueue.RemoveAll();
}

void CDeviceDispatcher::OnClose()
{
    CleanUp();
    CFrameWnd::OnClose();
}

void CDeviceDispatcher::OnDestroy()
{
    CleanUp();
    CFrameWnd::OnDestroy();
}

LRESULT CDeviceDispatcher::OnDeviceChangeMessage(WPARAM wParam, LPARAM lParam)
{
    const DEV_BROADCAST_HDR* record = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
    // The record states its own size and that size drives the copy below, so it is checked against
    // both limits first.
    if ((wParam == DBT_DEVICEARRIVAL || wParam == DBT_DEVICEREMOVECOMPLETE) && record &&
        record->dbch_size >= sizeof(DEV_BROADCAST_HDR) && record->dbch_size <= kMaxRecordSize) {
        std::lock_guard<std::recursive_mutex> lock(mQueueLock);
        SDeviceNotice* notice = new (std::nothrow) SDeviceNotice;
        if (notice) {
            notice->eventType = static_cast<unsigned long>(wParam);
            const BYTE* bytes = reinterpret_cast<const BYTE*>(record);
            // The system's record is valid only during this message, hence the byte copy.
            notice->data.assign(bytes, bytes + record->dbch_size);
            mQueue.Add(notice, -1);
            // One timer serves the whole queue. Three records in a burst start it once; ticks one
            // to three deliver them and the fourth finds the queue empty and stops it.
            if (!mTimerId && ::SetTimer(m_hWnd, kTimerId, kInterval, nullptr))
                mTimerId = kTimerId;
        }
    }
    return Default();
}

void CDeviceDispatcher::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kTimerId) {
        std::lock_guard<std::recursive_mutex> lock(mQueueLock);
        if (mQueue.GetItemCount() > 0) {
            SDeviceNotice* notice = static_cast<SDeviceNotice*>(mQueue.GetAt(0));
            // Off the queue, the notice belongs to this function alone, which deletes it after the
            // broadcast. Listeners that want the record later must copy it.
            mQueue.RemoveAt(0);
            const DEV_BROADCAST_HDR* record = reinterpret_cast<const DEV_BROADCAST_HDR*>(notice->data.data());
            if (record->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE)
                Broadcast(kDeviceQueued, reinterpret_cast<const void*>(static_cast<uintptr_t>(notice->eventType)),
                          record);
            delete notice;
        } else {
            ::KillTimer(m_hWnd, mTimerId);
            mTimerId = 0;
        }
    }
    CFrameWnd::OnTimer(nIDEvent);
}

LRESULT CDeviceDispatcher::OnDestroyMessage(WPARAM, LPARAM)
{
    // DestroyWindow works only in the thread that created the window; arriving here by a sent
    // message ensures that.
    DestroyWindow();
    return 0;
}

CDeviceController::CDeviceController() : mDispatcher(new (std::nothrow) CDeviceDispatcher)
{
    if (mDispatcher) {
        mDispatcher->AddListener(this);
        // A window that fails in creation deletes its frame object.
        if (!mDispatcher->Create(nullptr, "Devices", WS_POPUP | WS_BORDER | WS_SYSMENU, CRect(0, 0, 20, 20)))
            mDispatcher = nullptr;
    }
    sController = this;
}

CDeviceController::~CDeviceController()
{
    sController = nullptr;
    Stop();
}

void CDeviceController::Stop()
{
    if (!mDispatcher)
        return;
    CDeviceDispatcher* dispatcher = mDispatcher;
    // Cleared before the teardown, so a second Stop, such as the destructor's after an explicit
    // one, returns at once.
    mDispatcher = nullptr;
    dispatcher->RemoveListener(this);
    ::SendMessageA(dispatcher->m_hWnd, CDeviceDispatcher::kDestroyMessage, 0, 0);
}

bool CDeviceController::ListenToMessage(LONG message, const void* p1, const void* p2)
{
    // The arguments pass through unchanged: p1 holds the event type itself, not an address, and p2
    // the record.
    if (message == CDeviceDispatcher::kDeviceQueued)
        return Broadcast(kDeviceChanged, p1, p2), true;
    return CListener::ListenToMessage(message, p1, p2);
}
