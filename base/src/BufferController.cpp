/*
 * Feeds a sink from two alternating buffers, so that one can be filled while the other plays out.
 * WriteData copies a block into a free buffer and hands it over through ReallyWriteData; ReachEnd
 * reports a finished block, frees its buffer and, outside queue mode, starts the waiting one. In
 * queue mode both buffers may be at the sink at once. mLock covers the buffers, mInFlight and
 * mStartFailed, and is let go while waiting so that ReachEnd can get in.
 */
#include "zkbase/BufferController.h"

#include <chrono>
#include <cstring>
#include <thread>

CDataBuffer::CDataBuffer() : mAvailable(true) {}

CDataBuffer::~CDataBuffer() = default;

// Copies the block, so the caller may reuse its memory at once. The buffer then refuses new data
// until ReleaseData; an empty block occupies it as well.
bool CDataBuffer::SetData(const UCHAR* data, ULONG len)
{
    if (!mAvailable)
        return false;
    if (!mData.Allocate(len, false))
        return false;
    if (len > 0)
        std::memcpy(mData.GetBuffer(), data, len);
    mAvailable = false;
    return true;
}

UCHAR* CDataBuffer::GetBuffer()
{
    return mData.GetBuffer();
}

ULONG CDataBuffer::GetBufferSize()
{
    return mData.GetSize();
}

void CDataBuffer::ReleaseData()
{
    mAvailable = true;
}

CBufferController::CBufferController()
    : mFirstBuffer(nullptr), mSecondBuffer(nullptr), mInFlight(nullptr), mQueueMode(false),
      mCloseWaitLimit(5000), mStartFailed(false)
{
}

CBufferController::~CBufferController()
{
    // Only the base runs here: Close reaches the base IsOpen and does nothing.
    Release();
}

bool CBufferController::Create()
{
    return false;
}

void CBufferController::Release()
{
    // Close comes before the lock because Drain takes mLock itself.
    Close();
    std::lock_guard<std::mutex> guard(mLock);
    delete mFirstBuffer;
    delete mSecondBuffer;
    mFirstBuffer = nullptr;
    mSecondBuffer = nullptr;
    mInFlight = nullptr;
    mStartFailed = false;
}

bool CBufferController::Open()
{
    if (IsOpen())
        return true;
    return OpenSelf();
}

void CBufferController::Close()
{
    if (!IsOpen())
        return;
    // In queue mode ReachEnd does not clear mInFlight, so after a write Drain would wait until its
    // time limit.
    if (!mQueueMode)
        Drain();
    CloseSelf();
}

bool CBufferController::IsOpen()
{
    return false;
}

bool CBufferController::OpenSelf()
{
    return true;
}

void CBufferController::CloseSelf() {}

void CBufferController::WaitForSink()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

CDataBuffer* CBufferController::GetOtherBuffer(CDataBuffer* buffer) const
{
    return buffer == mFirstBuffer ? mSecondBuffer : mFirstBuffer;
}

bool CBufferController::WriteData(const UCHAR* data, ULONG len)
{
    if (!data && len > 0)
        return false;
    std::unique_lock<std::mutex> lock(mLock);
    // The buffers are checked again on each round, since Release may delete them while the lock is
    // open.
    for (;;) {
        if (!mFirstBuffer || !mSecondBuffer)
            return false;
        CDataBuffer* target = nullptr;
        // Outside queue mode, a first block A starts at once, a second block B only fills the
        // other buffer, and a third waits until A completes.
        bool start = true;
        if (!mInFlight) {
            if (mFirstBuffer->IsAvailable())
                target = mFirstBuffer;
        } else {
            CDataBuffer* other = GetOtherBuffer(mInFlight);
            if (other->IsAvailable()) {
                target = other;
                // Chained: the block waits until the buffer in flight completes.
                start = mQueueMode;
            }
        }
        if (target) {
            if (!target->SetData(data, len))
                return false;
            bool ok = true;
            if (start && !ReallyWriteData(target)) {
                target->ReleaseData();
                ok = false;
            }
            // Reports a block lost earlier, when EndWrite could not start it. False can therefore
            // come back although the present block was accepted.
            if (mStartFailed) {
                mStartFailed = false;
                ok = false;
            }
            return ok;
        }
        lock.unlock();
        WaitForSink();
        lock.lock();
    }
}

// WriteData, ReachEnd and Drain arrive here with mLock held, so an override must not call
// ReachEnd, which locks it again. On success mInFlight has to name the buffer, as the other
// methods choose their next step by it.
bool CBufferController::ReallyWriteData(CDataBuffer* buffer)
{
    mInFlight = buffer;
    return true;
}

void CBufferController::ReachEnd()
{
    std::lock_guard<std::mutex> guard(mLock);
    if (!mInFlight)
        return;
    CDataBuffer* done;
    if (mQueueMode) {
        // The older of the two handed-over buffers.
        CDataBuffer* other = GetOtherBuffer(mInFlight);
        // mInFlight is the buffer handed over last. After A and then B, the first call finds A
        // busy and frees it; the next finds A free and releases B.
        done = other && !other->IsAvailable() ? other : mInFlight;
        if (done->IsAvailable())
            return; // nothing is queued at the sink
    } else {
        done = mInFlight;
        // Cleared before EndWrite, which may start the waiting buffer and set mInFlight again.
        mInFlight = nullptr;
    }
    EndWrite(done);
}

void CBufferController::EndWrite(CDataBuffer* buffer)
{
    if (!buffer)
        return;
    buffer->ReleaseData();
    // In queue mode the other buffer has already been handed over, so there is nothing to start.
    if (mQueueMode)
        return;
    CDataBuffer* other = GetOtherBuffer(buffer);
    if (other && other != mInFlight && !other->IsAvailable()) {
        if (!ReallyWriteData(other)) {
            // The sink refused the waiting block: free its buffer and let the
            // next WriteData report the loss.
            other->ReleaseData();
            mStartFailed = true;
        }
    }
}

// Plays out what is still held, for at most mCloseWaitLimit milliseconds. It returns early once
// nothing is in flight and neither buffer holds data.
void CBufferController::Drain()
{
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(mCloseWaitLimit);
    std::unique_lock<std::mutex> lock(mLock);
    for (;;) {
        if (!mFirstBuffer || !mSecondBuffer)
            return;
        if (!mInFlight) {
            CDataBuffer* waiting = !mFirstBuffer->IsAvailable()    ? mFirstBuffer
                                   : !mSecondBuffer->IsAvailable() ? mSecondBuffer
                                                                   : nullptr;
            if (!waiting)
                return;
            if (!ReallyWriteData(waiting)) {
                // A refused block is dropped, so the next round moves on to the other buffer or
                // returns.
                waiting->ReleaseData();
                continue;
            }
            if (mInFlight || waiting->IsAvailable())
                continue; // started, or already done
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return;
        lock.unlock();
        WaitForSink();
        lock.lock();
    }
}
