#pragma once

#include "zksystem/ZkSystemExport.h"

#include "zkbase/BufferController.h"

#include "plat/kernel.h"

#include <atomic>

// A buffer of the asynchronous file writer with the file offset its bytes
// go to, taken from the writer's position when the buffer is filled, and
// the record of the write made from it.
class ZKSYSTEM_API CFileBuffer : public CDataBuffer {
public:
    explicit CFileBuffer(const ULONGLONG* position);
    ~CFileBuffer() override;

    bool SetData(const UCHAR* data, ULONG len) override;
    ULONGLONG GetOffset() const { return mOffset; }
    OVERLAPPED* GetOverlapped() { return &mOverlapped; }

private:
    const ULONGLONG* mPosition;
    ULONGLONG mOffset;
    OVERLAPPED mOverlapped;
};

// Writes a file with overlapped writes, one buffer at a time (chained
// mode), replacing the file or appending to it. Offsets are 64-bit.
//
// The writer follows each write through its own record, not through the
// completion routine, so any thread may write, wait or close: WriteData
// collects a write that finished, a wait for the sink waits (20 ms steps)
// on the write in flight, and Close lets the write in flight (and a block
// waiting behind it) finish before the file is closed. Close waits at most
// mCloseWaitLimit; a write still unfinished then is reported (WriteFailed)
// and keeps its buffers and the file until it ends, so nothing is freed
// under it. A write that cannot be started or that fails makes WriteData
// answer false from then on.
class ZKSYSTEM_API CAsyncFileWriter : public CBufferController {
public:
    CAsyncFileWriter();
    ~CAsyncFileWriter() override;

    // A path longer than 259 bytes is cut.
    void SetFilePath(const char* path, bool overwrite);
    // Copies the path into the caller's buffer of 260 bytes.
    void GetFilePath(char* path) const;

    bool Create() override;
    bool IsOpen() override;
    bool OpenSelf() override;
    void CloseSelf() override;
    bool WriteData(const UCHAR* data, ULONG len) override;
    bool ReallyWriteData(CDataBuffer* buffer) override;

    // True once a write failed, could not be started, or was still
    // unfinished when Close gave up on it; Open clears it.
    bool WriteFailed() const { return mFailed; }

protected:
    void WaitForSink() override;

    // Waits at most waitMs for the write in flight and, when it ended,
    // records its result and starts the block waiting behind it. False
    // while a write is still in flight.
    bool CollectWrite(DWORD waitMs);

    static void WriteDone(DWORD error, DWORD written, LPOVERLAPPED overlapped);

    char mPath[260];
    bool mOverwrite;
    HANDLE mFile;
    ULONGLONG mPosition;
    std::atomic<bool> mFailed;
};
