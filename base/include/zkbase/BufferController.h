#pragma once

#include "zkbase/Handle.h"
#include "zkbase/ZkBaseExport.h"

#include <mutex>

// One of the two buffers of a write-behind controller. A buffer is available
// (free to be filled) until SetData fills it, and again after ReleaseData.
class ZKBASE_API CDataBuffer {
public:
    CDataBuffer();
    CDataBuffer(const CDataBuffer&) = delete;
    CDataBuffer& operator=(const CDataBuffer&) = delete;
    virtual ~CDataBuffer();

    // False when the buffer is not available (its bytes stay untouched) or
    // memory runs out; otherwise copies the bytes and marks the buffer busy.
    virtual bool SetData(const UCHAR* data, ULONG len);
    virtual UCHAR* GetBuffer();
    virtual ULONG GetBufferSize();
    // Marks the buffer available; the bytes stay until the next SetData.
    virtual void ReleaseData();

    bool IsAvailable() const { return mAvailable; }

protected:
    CHandle mData;
    bool mAvailable;
};

// Two-buffer write-behind: a producer hands blocks to a slow, asynchronous
// sink; while the sink consumes one buffer the producer fills the other, and
// it waits (in 20 ms steps) only when both are busy.
//
// Chained mode (the default): the sink takes one buffer at a time; when it
// completes, the controller starts the other buffer if that one holds data.
// Queue mode: both buffers may be handed to the sink at once and the sink
// completes them in the order it received them.
//
// A subclass creates the two buffers in Create, opens and closes the sink in
// OpenSelf and CloseSelf, starts a buffer in ReallyWriteData (calling the base
// operation once the sink took it) and reports every completion once, by
// ReachEnd, or, holding the lock, by clearing mInFlight before EndWrite.
//
// Locking: mLock guards the buffers' availability and the in-flight record.
// WriteData, ReachEnd, Close and Release take it themselves and must be
// called without it; ReallyWriteData and EndWrite are always called with it
// held (a subclass that reports completion itself takes it first). The
// producer never sleeps holding it. Open, Close, IsOpen, OpenSelf and
// CloseSelf run without it, so CloseSelf may wait for a thread that takes it.
//
// Close in chained mode hands a buffer still waiting to the sink and waits,
// without the lock, until nothing is in flight and both buffers are free, so
// the last block is not lost. It gives up after mCloseWaitLimit milliseconds
// (5 seconds by default) so that a dead sink cannot hang it; CloseSelf then
// has to cancel whatever the sink still holds.
//
// WriteData answers false when the sink refused the block (the buffer is
// released again), and also when a block that waited in chained mode could
// not be started when its turn came: that block was lost.
//
// The destructor releases the buffers but cannot close the sink: virtual
// calls made from a base destructor reach only the base. A subclass must
// call Release() (or Close()) in its own destructor.
class ZKBASE_API CBufferController {
public:
    CBufferController();
    CBufferController(const CBufferController&) = delete;
    CBufferController& operator=(const CBufferController&) = delete;
    virtual ~CBufferController();

    // False here; a subclass creates its two buffers and answers true.
    virtual bool Create();
    // Closes, then deletes both buffers; nothing is in flight afterwards.
    virtual void Release();
    virtual bool Open();
    virtual void Close();
    virtual bool IsOpen();
    virtual bool OpenSelf();
    virtual void CloseSelf();
    virtual bool WriteData(const UCHAR* data, ULONG len);
    // Called with the lock held: records buffer as the one in flight.
    virtual bool ReallyWriteData(CDataBuffer* buffer);
    // The sink has finished with the oldest buffer it holds.
    virtual void ReachEnd();
    // Called with the lock held: releases buffer and, in chained mode,
    // starts the other one when it holds data.
    virtual void EndWrite(CDataBuffer* buffer);

    CDataBuffer* GetOtherBuffer(CDataBuffer* buffer) const;

protected:
    // One wait of the producer for the sink, made without the lock: sleeps
    // 20 ms. A sink whose completions must be collected on the producer's
    // thread collects them here.
    virtual void WaitForSink();

    CDataBuffer* mFirstBuffer;
    CDataBuffer* mSecondBuffer;
    CDataBuffer* mInFlight;
    bool mQueueMode;
    std::mutex mLock;
    // How long Close waits for the sink to finish, in milliseconds.
    ULONG mCloseWaitLimit;

private:
    void Drain();
    bool mStartFailed; // a waiting block could not be started; guarded by mLock
};
