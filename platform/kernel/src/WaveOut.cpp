// The wave-out functions: handles, buffer headers, the queue and the
// device thread that hands the queued buffers to ALSA.
#include "plat/kernel/mmsystem.h"

#include "plat/kernel/sync.h"

#include "WaveOutAlsa.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <set>
#include <thread>

// State of one open device, shared by its callers and its thread. lock guards the queue,
// frontDone, the reset counters and quit. While the thread runs, it alone uses pcm; opening
// happens before it starts, draining and closing after it is joined. The queue holds the
// application's own headers, which must stay alive until they are done.
struct HWAVEOUT__ {
    std::mutex lock;
    // Serves both directions: it tells the thread of work and tells waveOutReset that its request
    // was met, hence notify_all.
    std::condition_variable wake;
    std::deque<WAVEHDR*> queue;
    DWORD frontDone = 0;         // bytes of the front buffer already played
    // Counters rather than a flag, so that several callers can each wait for their own request.
    unsigned long resetsAsked = 0;
    unsigned long resetsDone = 0;
    bool quit = false;
    bool playedSinceDrop = false;
    std::thread thread;
    std::thread::id threadId;
    platwave::CAlsaPcm pcm;
    WORD blockAlign = 1;
    LPWAVECALLBACK callback = nullptr;
    HANDLE event = nullptr;
    DWORD_PTR instance = 0;
};

namespace {

std::mutex gDevicesLock;
std::set<HWAVEOUT> gDevices;

// Looks the handle up by value without dereferencing it, so a closed or made-up handle can be
// refused.
bool IsDevice(HWAVEOUT hwo)
{
    std::lock_guard<std::mutex> guard(gDevicesLock);
    return hwo != nullptr && gDevices.count(hwo) != 0;
}

// Must be called without the device lock, since the callback may call waveOutWrite, which takes
// it. WOM_DONE arrives on the device thread, WOM_OPEN and WOM_CLOSE on the thread that opens or
// closes. With an event, message and parameter are lost.
void Notify(HWAVEOUT device, UINT message, DWORD_PTR param1)
{
    if (device->callback != nullptr)
        device->callback(device, message, device->instance, param1, 0);
    else if (device->event != nullptr)
        SetEvent(device->event);
}

void MarkDone(WAVEHDR* header)
{
    header->dwFlags = (header->dwFlags & ~static_cast<DWORD>(WHDR_INQUEUE)) | WHDR_DONE;
}

// Empties the queue, every buffer marked done, and reports them in order
// with the lock released.
void ReturnQueued(HWAVEOUT device, std::unique_lock<std::mutex>& held)
{
    std::deque<WAVEHDR*> returned;
    // Taken out before the lock is released, so buffers a callback queues meanwhile are not
    // returned with this batch.
    returned.swap(device->queue);
    device->frontDone = 0;
    for (WAVEHDR* header : returned)
        MarkDone(header);
    held.unlock();
    for (WAVEHDR* header : returned)
        Notify(device, WOM_DONE, reinterpret_cast<DWORD_PTR>(header));
    held.lock();
}

void DeviceThread(HWAVEOUT device)
{
    std::unique_lock<std::mutex> held(device->lock);
    for (;;) {
        device->wake.wait(held, [device] {
            return device->quit || device->resetsAsked != device->resetsDone || !device->queue.empty();
        });
        // Tested before quit and before playing, so a waiting waveOutReset is answered first.
        if (device->resetsAsked != device->resetsDone) {
            device->pcm.Drop();
            device->playedSinceDrop = false;
            ReturnQueued(device, held);
            device->resetsDone = device->resetsAsked;
            device->wake.notify_all();
            continue;
        }
        if (device->quit)
            break;

        // One period at a time, so that a reset is seen between periods.
        WAVEHDR* header = device->queue.front();
        const DWORD frameBytes = device->blockAlign;
        // Only whole frames are played: with 4-byte frames a buffer of 1003 bytes plays 1000.
        // blockAlign cannot be 0 here, as ValidFormat requires at least one channel and 8 bits.
        const DWORD usable = header->dwBufferLength - header->dwBufferLength % frameBytes;
        const DWORD left = usable - std::min(usable, device->frontDone);
        // With 4-byte frames and a period of 1024, a 10000-byte buffer goes out as 1024, 1024 and
        // 452 frames. An empty buffer gives 0 and is returned without a write.
        const unsigned long frames = std::min<unsigned long>(left / frameBytes, device->pcm.PeriodFrames());
        const BYTE* data = reinterpret_cast<const BYTE*>(header->lpData) + device->frontDone;
        bool ok = true;
        if (frames > 0) {
            // The lock is released so that others can queue or reset during the write. The header
            // stays at the front because only this thread removes entries.
            held.unlock();
            ok = device->pcm.Write(data, frames);
            held.lock();
            device->playedSinceDrop = true;
        }
        // A reset came in during the write: the next round returns this buffer with the others, so
        // it must not be popped here as well.
        if (device->resetsAsked != device->resetsDone)
            continue;
        device->frontDone += static_cast<DWORD>(frames * frameBytes);
        if (ok && device->frontDone < usable)
            continue;
        // The buffer is played (or the device failed: it is returned anyway,
        // so that nobody waits for it).
        device->queue.pop_front();
        device->frontDone = 0;
        // Popped and marked before the callback runs, so the callback may queue the same header
        // again.
        MarkDone(header);
        held.unlock();
        Notify(device, WOM_DONE, reinterpret_cast<DWORD_PTR>(header));
        held.lock();
    }
}

MMRESULT CheckHeader(HWAVEOUT hwo, const WAVEHDR* pwh, UINT cbwh)
{
    if (!IsDevice(hwo))
        return MMSYSERR_INVALHANDLE;
    if (pwh == nullptr || cbwh < sizeof(WAVEHDR))
        return MMSYSERR_INVALPARAM;
    return MMSYSERR_NOERROR;
}

bool ValidFormat(const WAVEFORMATEX* format)
{
    if (format == nullptr || format->nChannels == 0 || format->nChannels > 8 || format->nSamplesPerSec == 0)
        return false;
    if (format->wBitsPerSample == 0 || format->wBitsPerSample % 8 != 0)
        return false;
    // For 16-bit stereo this demands 2 * 16 / 8 = 4 bytes per frame.
    return format->nBlockAlign == format->nChannels * format->wBitsPerSample / 8;
}

} // namespace

extern "C" {

UINT waveOutGetNumDevs()
{
    return 1;
}

MMRESULT waveOutOpen(LPHWAVEOUT phwo, UINT uDeviceID, LPCWAVEFORMATEX format, DWORD_PTR dwCallback,
                     DWORD_PTR dwInstance, DWORD fdwOpen)
{
    const bool query = (fdwOpen & WAVE_FORMAT_QUERY) != 0;
    // Cleared early, so a failed open leaves a null handle.
    if (phwo != nullptr && !query)
        *phwo = nullptr;
    const std::string name = platwave::AlsaDeviceName(uDeviceID);
    if (name.empty())
        return MMSYSERR_BADDEVICEID;
    if (format == nullptr || (phwo == nullptr && !query))
        return MMSYSERR_INVALPARAM;
    if (!ValidFormat(format))
        return WAVERR_BADFORMAT;
    const DWORD kind = fdwOpen & CALLBACK_TYPEMASK;
    if (kind != CALLBACK_NULL && kind != CALLBACK_FUNCTION && kind != CALLBACK_EVENT)
        return MMSYSERR_NOTSUPPORTED;
    if ((kind == CALLBACK_FUNCTION || kind == CALLBACK_EVENT) && dwCallback == 0)
        return MMSYSERR_INVALPARAM;

    // A query opens the device to test the format, but creates no handle or thread and sends no
    // WOM_OPEN.
    if (query) {
        platwave::CAlsaPcm probe;
        return probe.Open(name, *format);
    }

    HWAVEOUT device = new (std::nothrow) HWAVEOUT__;
    if (device == nullptr)
        return MMSYSERR_NOMEM;
    const MMRESULT opened = device->pcm.Open(name, *format);
    if (opened != MMSYSERR_NOERROR) {
        delete device;
        return opened;
    }
    device->blockAlign = format->nBlockAlign;
    if (kind == CALLBACK_FUNCTION)
        device->callback = reinterpret_cast<LPWAVECALLBACK>(dwCallback);
    else if (kind == CALLBACK_EVENT)
        device->event = reinterpret_cast<HANDLE>(dwCallback);
    device->instance = dwInstance;
    // The thread reads the format, callback and instance without further setup, so they must be
    // set before it starts.
    device->thread = std::thread(DeviceThread, device);
    device->threadId = device->thread.get_id();
    {
        std::lock_guard<std::mutex> guard(gDevicesLock);
        gDevices.insert(device);
    }
    *phwo = device;
    // Sent last, when the handle is registered and stored, so the callback can already use it.
    Notify(device, WOM_OPEN, 0);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT hwo)
{
    if (!IsDevice(hwo))
        return MMSYSERR_INVALHANDLE;
    // The device thread cannot join itself, so closing from a WOM_DONE callback is refused.
    if (std::this_thread::get_id() == hwo->threadId)
        return MMSYSERR_HANDLEBUSY;
    {
        std::lock_guard<std::mutex> guard(hwo->lock);
        // Queued buffers block the close; the caller has to wait for them or call waveOutReset
        // first.
        if (!hwo->queue.empty())
            return WAVERR_STILLPLAYING;
        hwo->quit = true;
    }
    {
        std::lock_guard<std::mutex> guard(gDevicesLock);
        gDevices.erase(hwo);
    }
    hwo->wake.notify_all();
    // From here on no other thread uses pcm, so it is drained and closed without the lock.
    hwo->thread.join();
    // What ALSA still holds of the played buffers is heard to the end.
    if (hwo->playedSinceDrop)
        hwo->pcm.Drain();
    hwo->pcm.Close();
    // Comes before the delete because it reads the callback and instance from the device. The
    // handle is already unregistered, so calls made with it from the callback are refused.
    Notify(hwo, WOM_CLOSE, 0);
    delete hwo;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh)
{
    if (const MMRESULT bad = CheckHeader(hwo, pwh, cbwh))
        return bad;
    if (pwh->lpData == nullptr)
        return MMSYSERR_INVALPARAM;
    std::lock_guard<std::mutex> guard(hwo->lock);
    // A queued header belongs to the device thread until MarkDone clears this flag.
    if ((pwh->dwFlags & WHDR_INQUEUE) != 0)
        return WAVERR_STILLPLAYING;
    pwh->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh)
{
    if (const MMRESULT bad = CheckHeader(hwo, pwh, cbwh))
        return bad;
    std::lock_guard<std::mutex> guard(hwo->lock);
    if ((pwh->dwFlags & WHDR_INQUEUE) != 0)
        return WAVERR_STILLPLAYING;
    pwh->dwFlags &= ~static_cast<DWORD>(WHDR_PREPARED);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh)
{
    if (const MMRESULT bad = CheckHeader(hwo, pwh, cbwh))
        return bad;
    std::lock_guard<std::mutex> guard(hwo->lock);
    if ((pwh->dwFlags & WHDR_PREPARED) == 0)
        return WAVERR_UNPREPARED;
    if ((pwh->dwFlags & WHDR_INQUEUE) != 0)
        return WAVERR_STILLPLAYING;
    // Clearing WHDR_DONE keeps a reused buffer from looking finished before it has played again.
    pwh->dwFlags = (pwh->dwFlags & ~static_cast<DWORD>(WHDR_DONE)) | WHDR_INQUEUE;
    pwh->lpNext = nullptr;
    hwo->queue.push_back(pwh);
    hwo->wake.notify_all();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutReset(HWAVEOUT hwo)
{
    if (!IsDevice(hwo))
        return MMSYSERR_INVALHANDLE;
    // The device thread would wait here for a request that only it can carry out.
    if (std::this_thread::get_id() == hwo->threadId)
        return MMSYSERR_HANDLEBUSY;
    std::unique_lock<std::mutex> held(hwo->lock);
    const unsigned long ticket = ++hwo->resetsAsked;
    hwo->wake.notify_all();
    // Waiting releases the lock so the thread can work. The WOM_DONE callbacks for the returned
    // buffers run before this ends, so the caller must not hold a lock that they need.
    hwo->wake.wait(held, [hwo, ticket] { return hwo->resetsDone >= ticket; });
    return MMSYSERR_NOERROR;
}

}
