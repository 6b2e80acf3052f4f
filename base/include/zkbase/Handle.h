#pragma once

#include "zkbase/ZkBaseExport.h"

// A growable block of bytes. Capacity grows in whole 128-byte blocks and
// never shrinks except through Clean; copies are deep.
class ZKBASE_API CHandle {
public:
    // Constant-initialised, so static handles are ready before any start-up code.
    constexpr CHandle() : mBuffer(nullptr), mSize(0), mCapacity(0) {}
    CHandle(const CHandle& other);
    virtual ~CHandle();

    CHandle& operator=(const CHandle& other);

    void Clean();
    // Sets the size to `size`, reallocating when the capacity is too small.
    // Answers false (and changes nothing) when memory runs out or the
    // capacity would not fit 32 bits.
    bool Allocate(ULONG size, bool keep);
    static ULONG GetAllocationSize(ULONG n);
    bool Append(const UCHAR* data, ULONG len);
    bool Insert(const UCHAR* data, ULONG len, ULONG pos);
    // Before `len` more bytes go in: when they would not fit, grows the
    // capacity by half at least (content and size kept), so that a block
    // built up piece by piece costs linear time. False when memory runs out.
    bool ReserveMore(ULONG len);

    ULONG GetSize() const { return mSize; }
    ULONG GetCapacity() const { return mCapacity; }
    // Shortens the content; a size above the capacity is clamped to it.
    void SetSize(ULONG size);
    UCHAR* GetBuffer() const { return mBuffer; }
    UCHAR* GetPtr(ULONG offset) const { return mBuffer + offset; }

private:
    UCHAR* mBuffer;
    ULONG mSize;
    ULONG mCapacity;
};
