#include "zksystem/AsyncFileWriter.h"

#include "BufferPair.h"

#include <cstring>
#include <mutex>

CFileBuffer::CFileBuffer(const ULONGLONG* position) : mPosition(position), mOffset(0) {}

CFileBuffer::~CFileBuffer() {}

bool CFileBuffer::SetData(const UCHAR* data, ULONG len)
{
    if (!CDataBuffer::SetData(data, len))
        return false;
    mOffset = *mPosition;
    return true;
}

CAsyncFileWriter::CAsyncFileWriter()
    : mOverwrite(true), mFile(INVALID_HANDLE_VALUE), mPosition(0), mWriteSize(0), mFailed(false)
{
    mPath[0] = '\0';
    std::memset(&mOverlapped, 0, sizeof(mOverlapped));
}

CAsyncFileWriter::~CAsyncFileWriter()
{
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
        if (low == INVALID_FILE_SIZE && ::GetLastError() != NO_ERROR) {
            ::CloseHandle(file);
            return false;
        }
        position = (static_cast<ULONGLONG>(high) << 32) | low;
    }
    mFile = file;
    mPosition = position;
    mFailed = false;
    return true;
}

void CAsyncFileWriter::CloseSelf()
{
    // The file stays open, and the buffers alive, until no write is pending.
    for (;;) {
        {
            std::lock_guard<std::mutex> held(mLock);
            if (mInFlight == nullptr)
                break;
        }
        ::SleepEx(20, TRUE);
    }
    if (mFile != INVALID_HANDLE_VALUE) {
        ::CloseHandle(mFile);
        mFile = INVALID_HANDLE_VALUE;
    }
}

bool CAsyncFileWriter::WriteData(const UCHAR* data, ULONG len)
{
    // Collect the writes that finished meanwhile.
    ::SleepEx(0, TRUE);
    const bool ok = CBufferController::WriteData(data, len);
    mPosition += len;
    return ok && !mFailed;
}

void CAsyncFileWriter::WaitForSink()
{
    ::SleepEx(20, TRUE);
}

bool CAsyncFileWriter::ReallyWriteData(CDataBuffer* buffer)
{
    if (mFile == INVALID_HANDLE_VALUE) {
        mFailed = true;
        return false;
    }
    CFileBuffer* fileBuffer = static_cast<CFileBuffer*>(buffer);
    const ULONGLONG offset = fileBuffer->GetOffset();
    std::memset(&mOverlapped, 0, sizeof(mOverlapped));
    mOverlapped.Offset = static_cast<DWORD>(offset);
    mOverlapped.OffsetHigh = static_cast<DWORD>(offset >> 32);
    // The completion routine finds the writer through the event field.
    mOverlapped.hEvent = this;
    mWriteSize = buffer->GetBufferSize();
    if (!::WriteFileEx(mFile, buffer->GetBuffer(), mWriteSize, &mOverlapped, &CAsyncFileWriter::WriteDone)) {
        mFailed = true;
        return false;
    }
    return CBufferController::ReallyWriteData(buffer);
}

void CAsyncFileWriter::WriteDone(DWORD error, DWORD written, LPOVERLAPPED overlapped)
{
    CAsyncFileWriter* writer = static_cast<CAsyncFileWriter*>(overlapped->hEvent);
    if (error != 0 || written != writer->mWriteSize)
        writer->mFailed = true;
    writer->ReachEnd();
}
