// A stream over memory: CreateStreamOnHGlobal. Clones share the memory and
// keep a seek pointer each.
#include "ComInternal.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

using namespace platcom;

namespace {

// The block that a stream and its clones hold together through shared_ptr. `lock` guards the bytes
// and also the seek pointer of each stream on it; Resize does not take it, so the caller must hold
// it. `size` never exceeds `capacity`.
struct Memory {
    ~Memory() { free(data); }
    std::mutex lock;
    BYTE* data = nullptr;
    size_t size = 0;
    size_t capacity = 0;

    // Makes room for `wanted` bytes; new bytes read as zeros.
    bool Resize(size_t wanted)
    {
        // Shrinking skips this branch, so the block and its capacity stay for later growth.
        if (wanted > capacity) {
            size_t grown = capacity < 4096 ? 4096 : capacity;
            // Doubles until it fits: from nothing, 10000 wanted bytes go 4096, 8192, 16384. Where
            // doubling would overflow, the exact size is taken.
            while (grown < wanted)
                grown = grown > SIZE_MAX / 2 ? wanted : grown * 2;
            // The result goes to a separate pointer because a failed realloc leaves the old block
            // alive; data, size and capacity then stay as they were.
            auto* more = static_cast<BYTE*>(realloc(data, grown));
            if (!more)
                return false;
            data = more;
            capacity = grown;
        }
        // Needed even without a new block: after shrinking from 100 to 10, growing to 50 must
        // clear the old bytes 10 to 49.
        if (wanted > size)
            memset(data + size, 0, wanted - size);
        size = wanted;
        return true;
    }
};

class MemoryStream final : public IStream {
public:
    explicit MemoryStream(std::shared_ptr<Memory> memory, ULONGLONG position = 0)
        : mMemory(std::move(memory)), mPosition(position)
    {
    }
    virtual ~MemoryStream() = default;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_ISequentialStream || riid == IID_IStream)
            return Answer(static_cast<IStream*>(this), ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    PLATCOM_REFCOUNT;

    STDMETHODIMP Read(void* pv, ULONG cb, ULONG* pcbRead) override
    {
        if (pcbRead)
            *pcbRead = 0;
        if (!pv && cb)
            return STG_E_INVALIDPOINTER;
        std::lock_guard<std::mutex> lock(mMemory->lock);
        ULONG n = 0;
        // A seek pointer at or past the end reads nothing, which is S_FALSE unless cb is 0.
        if (mPosition < mMemory->size) {
            ULONGLONG left = mMemory->size - mPosition;
            // Compared in 64 bits before narrowing. With size 100, position 90 and cb 32, left is
            // 10, so 10 bytes are copied and the answer is S_FALSE.
            n = left < cb ? static_cast<ULONG>(left) : cb;
            memcpy(pv, mMemory->data + mPosition, n);
            mPosition += n;
        }
        if (pcbRead)
            *pcbRead = n;
        return n == cb ? S_OK : S_FALSE;
    }

    STDMETHODIMP Write(const void* pv, ULONG cb, ULONG* pcbWritten) override
    {
        if (pcbWritten)
            *pcbWritten = 0;
        if (!pv && cb)
            return STG_E_INVALIDPOINTER;
        // Returns before any growth, so an empty write past the end does not lengthen the stream.
        if (cb == 0)
            return S_OK;
        std::lock_guard<std::mutex> lock(mMemory->lock);
        // Seek allows positions far beyond the end; without this test the sum below could wrap to
        // a small `end`.
        if (mPosition > SIZE_MAX - cb)
            return STG_E_MEDIUMFULL;
        size_t end = static_cast<size_t>(mPosition) + cb;
        // With size 10, position 20 and cb 5, `end` is 25 and bytes 10 to 19 become zeros. If
        // growing fails, contents and position are unchanged.
        if (end > mMemory->size && !mMemory->Resize(end))
            return STG_E_MEDIUMFULL;
        memcpy(mMemory->data + mPosition, pv, cb);
        mPosition = end;
        if (pcbWritten)
            *pcbWritten = cb;
        return S_OK;
    }

    STDMETHODIMP Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) override
    {
        std::lock_guard<std::mutex> lock(mMemory->lock);
        LONGLONG base;
        switch (dwOrigin) {
        case STREAM_SEEK_SET: base = 0; break;
        case STREAM_SEEK_CUR: base = static_cast<LONGLONG>(mPosition); break;
        case STREAM_SEEK_END: base = static_cast<LONGLONG>(mMemory->size); break;
        default: return STG_E_INVALIDFUNCTION;
        }
        LONGLONG target;
        // Positions before the start are refused and leave the seek pointer alone; positions past
        // the end are allowed. With size 100, STREAM_SEEK_END and -10 give 90.
        if (__builtin_add_overflow(base, dlibMove.QuadPart, &target) || target < 0)
            return STG_E_INVALIDFUNCTION;
        mPosition = static_cast<ULONGLONG>(target);
        if (plibNewPosition)
            plibNewPosition->QuadPart = mPosition;
        return S_OK;
    }

    STDMETHODIMP SetSize(ULARGE_INTEGER libNewSize) override
    {
        std::lock_guard<std::mutex> lock(mMemory->lock);
        // The seek pointer does not move, so after shrinking it may lie past the end.
        if (libNewSize.QuadPart > SIZE_MAX || !mMemory->Resize(static_cast<size_t>(libNewSize.QuadPart)))
            return STG_E_MEDIUMFULL;
        return S_OK;
    }

    STDMETHODIMP CopyTo(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead,
                        ULARGE_INTEGER* pcbWritten) override
    {
        if (pcbRead)
            pcbRead->QuadPart = 0;
        if (pcbWritten)
            pcbWritten->QuadPart = 0;
        if (!pstm)
            return STG_E_INVALIDPOINTER;
        ULONGLONG read = 0, written = 0;
        BYTE chunk[16384];
        while (read < cb.QuadPart) {
            ULONGLONG want = cb.QuadPart - read;
            ULONG n = 0;
            // Read holds the lock for one chunk only, so it is free again when pstm->Write runs.
            // That matters when pstm is a clone, which locks the same non-recursive mutex. A cb of
            // 40000 goes as 16384, 16384 and 7232 bytes.
            HRESULT hr = Read(chunk, want < sizeof chunk ? static_cast<ULONG>(want) : sizeof chunk, &n);
            if (FAILED(hr))
                return hr;
            // The end of the source is no error: the copy succeeds with smaller counts.
            if (n == 0)
                break;
            read += n;
            ULONG out = 0;
            hr = pstm->Write(chunk, n, &out);
            written += out;
            // The counts may differ here, as the source has already moved past the whole chunk. A
            // short write that reports success becomes STG_E_MEDIUMFULL.
            if (FAILED(hr) || out < n) {
                if (pcbRead)
                    pcbRead->QuadPart = read;
                if (pcbWritten)
                    pcbWritten->QuadPart = written;
                return FAILED(hr) ? hr : STG_E_MEDIUMFULL;
            }
        }
        if (pcbRead)
            pcbRead->QuadPart = read;
        if (pcbWritten)
            pcbWritten->QuadPart = written;
        return S_OK;
    }

    // Writes go straight to the shared memory, so nothing waits for Commit and Revert undoes
    // nothing.
    STDMETHODIMP Commit(DWORD) override { return S_OK; }
    STDMETHODIMP Revert() override { return S_OK; }
    STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }

    STDMETHODIMP Stat(STATSTG* pstatstg, DWORD) override
    {
        if (!pstatstg)
            return STG_E_INVALIDPOINTER;
        // Clearing first leaves the name pointer null, whatever the ignored flags ask for.
        memset(pstatstg, 0, sizeof *pstatstg);
        pstatstg->type = STGTY_STREAM;
        std::lock_guard<std::mutex> lock(mMemory->lock);
        pstatstg->cbSize.QuadPart = mMemory->size;
        pstatstg->grfMode = STGM_READWRITE;
        return S_OK;
    }

    STDMETHODIMP Clone(IStream** ppstm) override
    {
        if (!ppstm)
            return STG_E_INVALIDPOINTER;
        // The lock keeps mPosition steady while it is copied as the clone's starting point.
        std::lock_guard<std::mutex> lock(mMemory->lock);
        *ppstm = new (std::nothrow) MemoryStream(mMemory, mPosition);
        return *ppstm ? S_OK : E_OUTOFMEMORY;
    }

private:
    std::shared_ptr<Memory> mMemory;
    // Guarded by mMemory->lock; may be larger than the memory's size.
    ULONGLONG mPosition;
};

} // namespace

extern "C" {

// Accepts only a null handle, since the stream allocates its own memory. The BOOL is ignored: the
// memory goes with the last stream that shares it.
HRESULT CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL, LPSTREAM* ppstm)
{
    if (!ppstm)
        return E_INVALIDARG;
    *ppstm = nullptr;
    if (hGlobal)
        return E_INVALIDARG;
    std::shared_ptr<Memory> memory(new (std::nothrow) Memory);
    if (!memory)
        return E_OUTOFMEMORY;
    *ppstm = new (std::nothrow) MemoryStream(std::move(memory));
    return *ppstm ? S_OK : E_OUTOFMEMORY;
}
}
