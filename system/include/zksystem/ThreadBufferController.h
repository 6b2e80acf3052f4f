#pragma once

#include "zksystem/ZkSystemExport.h"

#include "zkbase/BufferController.h"

#include "plat/kernel.h"

#include <atomic>

class CThreadBufferController;

// The writer thread of a CThreadBufferController: it writes the buffer in
// flight whenever there is one and looks again every 20 ms when idle.
class ZKSYSTEM_API CDoubleBufferThread {
public:
    CDoubleBufferThread();
    virtual ~CDoubleBufferThread();

    void SetController(CThreadBufferController* controller);
    // Starts the thread (created suspended, resumed once its handle is
    // recorded): ExecuteSelf, then Finish. False when it cannot be made.
    bool Execute();
    virtual void ExecuteSelf();
    void Finish();
    // The thread was started and has not finished.
    bool IsRunning() const;
    // Asks the thread to stop after the buffer it is writing.
    void End();

private:
    CDoubleBufferThread(const CDoubleBufferThread&) = delete;
    CDoubleBufferThread& operator=(const CDoubleBufferThread&) = delete;

    static DWORD Routine(LPVOID self);
    void Join();

    CThreadBufferController* mController;
    HANDLE mThread;
    std::atomic<bool> mEnd;
    std::atomic<bool> mRunning;
};

// The two-buffer write-behind in chained mode, its buffers written
// synchronously on a writer thread of its own. A subclass makes the two
// buffers in Create and writes one buffer in WriteBufferInThread.
//
// The hand-over is guarded by the controller's lock (the base's mLock),
// which the writer thread holds while it writes a buffer; the producer
// never sleeps holding it. Close hands over a block still waiting and lets
// the writer finish it before the thread stops, so no block is lost. Close
// is never called from the writer thread.
class ZKSYSTEM_API CThreadBufferController : public CBufferController {
public:
    CThreadBufferController();
    ~CThreadBufferController() override;

    bool IsOpen() override;
    bool OpenSelf() override;
    // Stops the writer thread and waits for it, 40 ms at a time.
    void CloseSelf() override;

    // On the writer thread: writes the buffer in flight, then hands over
    // the other one when it holds data; false when nothing was in flight.
    virtual bool WriteInThread();
    // The sink: writes the buffer's bytes. The base writes nothing.
    virtual void WriteBufferInThread(CDataBuffer* buffer);

protected:
    CDoubleBufferThread mThread;
};
