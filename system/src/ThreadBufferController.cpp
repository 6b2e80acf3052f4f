/*
 * Runs a worker thread that writes a controller's pending buffer away from the calling thread.
 * OpenSelf starts the thread, whose loop calls WriteInThread until End sets mEnd; CloseSelf sets
 * it and polls until the loop has left. The buffer is handed over through mInFlight, which
 * WriteInThread reads and clears under mLock.
 */
#include "zksystem/ThreadBufferController.h"

#include <mutex>

CDoubleBufferThread::CDoubleBufferThread()
    : mController(nullptr), mThread(nullptr), mEnd(false), mRunning(false)
{
}

CDoubleBufferThread::~CDoubleBufferThread()
{
    End();
    Join();
}

void CDoubleBufferThread::SetController(CThreadBufferController* controller)
{
    mController = controller;
}

void CDoubleBufferThread::Join()
{
    if (mThread != nullptr) {
        ::WaitForSingleObject(mThread, INFINITE);
        ::CloseHandle(mThread);
        // Clearing the handle makes a second Join do nothing.
        mThread = nullptr;
    }
}

DWORD CDoubleBufferThread::Routine(LPVOID self)
{
    CDoubleBufferThread* thread = static_cast<CDoubleBufferThread*>(self);
    thread->ExecuteSelf();
    thread->Finish();
    return 0;
}

bool CDoubleBufferThread::Execute()
{
    if (IsRunning())
        return false;
    // A finished earlier thread still has an open handle, which must be closed before mThread is
    // overwritten.
    Join();
    mEnd = false;
    // Set before the thread exists, so IsRunning cannot report false between a successful Execute
    // and the start of Routine.
    mRunning = true;
    DWORD id = 0;
    // Created suspended, so mThread is assigned before Routine runs.
    mThread = ::CreateThread(nullptr, 0, &CDoubleBufferThread::Routine, this, CREATE_SUSPENDED, &id);
    if (mThread == nullptr) {
        mRunning = false;
        return false;
    }
    ::ResumeThread(mThread);
    return true;
}

void CDoubleBufferThread::ExecuteSelf()
{
    if (mController == nullptr)
        return;
    while (!mEnd) {
        // After a write the loop looks for the next buffer at once; it sleeps only when nothing
        // was pending.
        if (mController->WriteInThread())
            continue;
        if (!mEnd)
            ::Sleep(20);
    }
}

void CDoubleBufferThread::Finish()
{
    mRunning = false;
}

bool CDoubleBufferThread::IsRunning() const
{
    return mRunning;
}

void CDoubleBufferThread::End()
{
    mEnd = true;
}

CThreadBufferController::CThreadBufferController()
{
    mThread.SetController(this);
}

CThreadBufferController::~CThreadBufferController()
{
    Release();
}

bool CThreadBufferController::IsOpen()
{
    return mThread.IsRunning();
}

bool CThreadBufferController::OpenSelf()
{
    if (IsOpen())
        return false;
    return mThread.Execute();
}

void CThreadBufferController::CloseSelf()
{
    mThread.End();
    while (mThread.IsRunning())
        ::Sleep(40);
}

bool CThreadBufferController::WriteInThread()
{
    // The lock is held through the write and EndWrite, so neither may take mLock again: std::mutex
    // is not recursive.
    std::lock_guard<std::mutex> held(mLock);
    CDataBuffer* buffer = mInFlight;
    if (buffer == nullptr)
        return false;
    WriteBufferInThread(buffer);
    mInFlight = nullptr;
    EndWrite(buffer);
    return true;
}

void CThreadBufferController::WriteBufferInThread(CDataBuffer* buffer) {}
