#pragma once

#include "zksystem/ZkSystemExport.h"

#include "zkbase/BufferController.h"

#include "plat/kernel.h"

// A buffer of the asynchronous file writer with the file offset its bytes
// go to, taken from the writer's position when the buffer is filled.
class ZKSYSTEM_API CFileBuffer : public CDataBuffer {
public:
    explicit CFileBuffer(const ULONGLONG* position);
    ~CFileBuffer() override;

    bool SetData(const UCHAR* data, ULONG len) override;
    ULONGLONG GetOffset() const { return mOffset; }

private:
    const ULONGLONG* mPosition;
    ULONGLONG mOffset;
};

// Writes a file with overlapped writes, one buffer at a time (chained
// mode), replacing the file or appending to it. Offsets are 64-bit.
//
// The writer is used by one thread, the producer's: its writes complete in
// that thread's alertable waits, which the writer makes whenever it waits
// for the sink (20 ms steps) and at the start of every WriteData, so each
// finished write reaches ReachEnd once, before the producer next picks a
// free buffer. Close lets the write in flight (and a block waiting behind
// it) finish before the file is closed, so no buffer is freed while a
// write from it is pending. A write that cannot be started or that fails
// makes WriteData answer false from then on.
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

protected:
    void WaitForSink() override;

    static void WriteDone(DWORD error, DWORD written, LPOVERLAPPED overlapped);

    char mPath[260];
    bool mOverwrite;
    HANDLE mFile;
    ULONGLONG mPosition;
    OVERLAPPED mOverlapped;
    DWORD mWriteSize;
    bool mFailed;
};
