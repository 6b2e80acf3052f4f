/*
 * Writes a stream of bytes to one file through overlapped writes, so the caller can go on filling
 * one buffer while the other is being written. WriteData first collects a finished write, lets the
 * base take the bytes and then advances the file position; each buffer notes its own offset as it
 * is filled, and ReallyWriteData starts the write there. CollectWrite reads the outcome and gives
 * the buffer back through EndWrite. The buffer in flight is shared state and is read and changed
 * here under mLock. Failures gather in mFailed until the next successful open.
 */
#include "zksystem/AsyncFileWriter.h"

#include "BufferPair.h"

#include <cstring>
#include <mutex>
#include <thread>

CFileBuffer::CFileBuffer(const ULONGLONG* position) : mPosition(position), mOffset(0)
{
    std::memset(&mOverlapped, 0, sizeof(mOverlapped));
}

CFileBuffer::~CFileBuffer() {}

bool CFileBuffer::SetData(const UCHAR* data, ULONG len)
{
    if (!CDataBuffer::SetData(data, len))
        return false;
    // The offset is fixed when the buffer is filled, because mPosition may have moved on before
    // the write starts: a block taken at position 300 goes to byte 300 even if the position has
    // reached 500 by then.
    mOffset = *mPosition;
    return true;
}

CAsyncFileWriter::CAsyncFileWriter()
    : mOverwrite(true), mFile(INVALID_HANDLE_VALUE), mPosition(0), mFailed(false)
{
    mPath[0] = '\0';
}

CAsyncFileWriter::~CAsyncFileWriter()
{
    // Called while the object is still whole: from the base destructor, virtual calls would no
    // longer reach this class's overrides.
    Release();
}

void CAsyncFileWriter::SetFilePath(const char* path, bool overwrite)
{
    mPath[0] = '\0';
    if (path != nullptr) {
        std::strncpy(mPath, path, sizeof(mPath) - 1);
        mPath[sizeof(mPath) - 1] = '\0';
    }
    mOverwrite = overwrite;
}

void CAsyncFileWriter::GetFilePath(char* path) const
{
    // The caller's array must have room for the whole path and its terminating null; no length is
    // checked.
    std::memcpy(path, mPath, std::strlen(mPath) + 1);
}

bool CAsyncFileWriter::Create()
{
    return MakeBufferPair<CFileBuffer>(mFirstBuffer, mSecondBuffer, &mPosition);
}

bool CAsyncFileWriter::IsOpen()
{
    return mFile != INVALID_HANDLE_VALUE;
}

bool CAsyncFileWriter::OpenSelf()
{
    if (mPath[0] == '\0')
        return false;
    HANDLE file = ::CreateFileA(mPath, GENERIC_WRITE, 0, nullptr, mOverwrite ? CREATE_ALWAYS : OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    ULONGLONG position = 0;
    if (!mOverwrite) {
        DWORD high = 0;
        const DWORD low = ::GetFileSize(file, &high);
        // 0xFFFFFFFF can also be the true low half of a large file's size, so only the last error
        // tells a failure from a size.
        if (low == INVALID_FILE_SIZE && ::GetLastError() != NO_ERROR) {
            ::CloseHandle(file);
            return false;
        }
        // Appending starts at the present end of the file: high 1 and low 5 give position
        // 4294967301.
        position = (static_cast<ULONGLONG>(high) << 32) | low;
    }
    mFile = file;
    mPosition = position;
    mFailed = false;
    return true;
}

void CAsyncFileWriter::CloseSelf()
{
    // The base waited (bounded) for the writes; one still in flight keeps
    // the file and both buffers until it ends, so nothing is freed under it.
    CFileBuffer* pending = nullptr;
    CDataBuffer* first = nullptr;
    CDataBuffer* second = nullptr;
    {
        std::lock_guard<std::mutex> held(mLock);
        if (mInFlight != nullptr) {
            pending = static_cast<CFileBuffer*>(mInFlight);
            first = mFirstBuffer;
            second = mSecondBuffer;
            // Clearing the members passes ownership of both buffers to the thread below, so the
            // writer cannot delete or refill them while the system still reads from one.
            mFirstBuffer = nullptr;
            mSecondBuffer = nullptr;
            mInFlight = nullptr;
        }
    }
    HANDLE file = mFile;
    mFile = INVALID_HANDLE_VALUE;
    if (pending != nullptr) {
        // The writer will not see how this write ends, so it counts as failed.
        mFailed = true;
        std::thread([file, pending, first, second]() {
            DWORD written = 0;
            ::GetOverlappedResult(file, pending->GetOverlapped(), &written, TRUE);
            ::CloseHandle(file);
            delete first;
            delete second;
        }).detach();
        return;
    }
    if (file != INVALID_HANDLE_VALUE)
        ::CloseHandle(file);
}

bool CAsyncFileWriter::WriteData(const UCHAR* data, ULONG len)
{
    // Collect the write that finished meanwhile, and run this thread's
    // completion routines (they do nothing) so that none piles up.
    ::SleepEx(0, TRUE);
    CollectWrite(0);
    const bool ok = CBufferController::WriteData(data, len);
    // Advanced only after the base has taken the bytes, so a buffer filled during that call notes
    // the start of the block, not its end.
    mPosition += len;
    // A failed write may show up in a later call than the one that brought its bytes, and every
    // call after it answers false until the file is opened again.
    return ok && !mFailed;
}

void CAsyncFileWriter::WaitForSink()
{
    if (!CollectWrite(20))
        return;
    ::SleepEx(0, TRUE);
}

bool CAsyncFileWriter::CollectWrite(DWORD waitMs)
{
    CFileBuffer* buffer;
    {
        std::lock_guard<std::mutex> held(mLock);
        buffer = static_cast<CFileBuffer*>(mInFlight);
    }
    if (buffer == nullptr)
        return true;
    DWORD written = 0;
    // Waits without the lock, so other threads are not held up for waitMs. Errors other than the
    // two "still pending" ones mean that the write has ended, and go on to be recorded below.
    if (!::GetOverlappedResultEx(mFile, buffer->GetOverlapped(), &written, waitMs, FALSE)) {
        const DWORD error = ::GetLastError();
        if (error == WAIT_TIMEOUT || error == ERROR_IO_INCOMPLETE)
            return false;
    }
    std::lock_guard<std::mutex> held(mLock);
    // Another thread may have collected it first.
    if (mInFlight != buffer || !HasOverlappedIoCompleted(buffer->GetOverlapped()))
        return mInFlight == nullptr;
    DWORD done = 0;
    // A write that ends short of the buffer's size counts as a failure too.
    if (!::GetOverlappedResult(mFile, buffer->GetOverlapped(), &done, FALSE) || done != buffer->GetBufferSize())
        mFailed = true;
    mInFlight = nullptr;
    EndWrite(buffer);
    // The lock is still held, so a buffer found in flight here was put there by EndWrite; the
    // caller then has another write to wait for.
    return mInFlight == nullptr;
}

bool CAsyncFileWriter::ReallyWriteData(CDataBuffer* buffer)
{
    if (mFile == INVALID_HANDLE_VALUE) {
        mFailed = true;
        return false;
    }
    CFileBuffer* fileBuffer = static_cast<CFileBuffer*>(buffer);
    const ULONGLONG offset = fileBuffer->GetOffset();
    OVERLAPPED* overlapped = fileBuffer->GetOverlapped();
    std::memset(overlapped, 0, sizeof(*overlapped));
    // The record takes the offset in two halves: 0x100000200 becomes Offset 0x200 and OffsetHigh
    // 1.
    overlapped->Offset = static_cast<DWORD>(offset);
    overlapped->OffsetHigh = static_cast<DWORD>(offset >> 32);
    if (!::WriteFileEx(mFile, buffer->GetBuffer(), buffer->GetBufferSize(), overlapped, &CAsyncFileWriter::WriteDone)) {
        mFailed = true;
        return false;
    }
    return CBufferController::ReallyWriteData(buffer);
}

void CAsyncFileWriter::WriteDone(DWORD, DWORD, LPOVERLAPPED)
{
    // The writer reads each write's result from its record; the routine may
    // run after the writer is gone, so it touches nothing.
}
