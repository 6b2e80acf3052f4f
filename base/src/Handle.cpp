/*
 * Owns a growable byte buffer with separate size and capacity. Append, Insert and ReserveMore go
 * through Allocate, which rounds capacity up and replaces the block only when it is too small. Any
 * of them may therefore move the buffer and leave earlier pointers into it dangling. Operations
 * that cannot get memory return false and keep the old contents.
 */
#include "zkbase/Handle.h"

#include <cstring>
#include <new>

// Delegating first gives the members their starting values before assignment calls Clean, which
// deletes mBuffer.
CHandle::CHandle(const CHandle& other) : CHandle()
{
    *this = other;
}

CHandle::~CHandle()
{
    Clean();
}

CHandle& CHandle::operator=(const CHandle& other)
{
    if (this == &other)
        return *this;
    Clean();
    if (other.mSize > 0)
        Append(other.mBuffer, other.mSize);
    return *this;
}

void CHandle::Clean()
{
    delete[] mBuffer;
    mBuffer = nullptr;
    mSize = 0;
    mCapacity = 0;
}

ULONG CHandle::GetAllocationSize(ULONG n)
{
    // The next multiple of 128 strictly above n; 0 when that does not fit.
    ULONG blocks = n / 128 + 1;
    // A size of 127 gives 128 and 128 gives 256, so capacity always exceeds size by at least one
    // byte.
    if (blocks > 0xFFFFFFFFu / 128)
        return 0;
    return blocks * 128;
}

bool CHandle::Allocate(ULONG size, bool keep)
{
    ULONG wanted = GetAllocationSize(size);
    if (wanted == 0)
        return false;
    if (mCapacity < wanted) {
        UCHAR* block = new (std::nothrow) UCHAR[wanted];
        if (!block)
            return false;
        // The old bytes are copied before their block is deleted; with keep false they are dropped
        // if the block has to grow.
        if (keep && mSize != 0 && mBuffer)
            std::memcpy(block, mBuffer, mSize);
        delete[] mBuffer;
        mBuffer = block;
        mCapacity = wanted;
    }
    mSize = size;
    return true;
}

bool CHandle::Append(const UCHAR* data, ULONG len)
{
    ULONG old = mSize;
    if (len > 0xFFFFFFFFu - old)
        return false;
    if (!Allocate(old + len, true))
        return false;
    // Null data still lengthens the buffer by len, leaving the new bytes unset.
    if (len > 0 && data)
        std::memcpy(mBuffer + old, data, len);
    return true;
}

bool CHandle::ReserveMore(ULONG len)
{
    const ULONG size = mSize;
    if (len > 0xFFFFFFFFu - size)
        return false;
    if (GetAllocationSize(size + len) <= mCapacity)
        return true;
    // The larger of what is needed and half as much again, if that fits.
    unsigned long long wanted = static_cast<unsigned long long>(size) + (len > size / 2 ? len : size / 2);
    if (wanted > 0xFFFFFFFFu - 128)
        wanted = static_cast<unsigned long long>(size) + len;
    if (!Allocate(static_cast<ULONG>(wanted), true))
        return false;
    // Allocate set the size to the reserved amount. With size 1000 and len 10, wanted is 1500 and
    // capacity becomes 1536, while the size returns to 1000.
    mSize = size;
    return true;
}

bool CHandle::Insert(const UCHAR* data, ULONG len, ULONG pos)
{
    ULONG old = mSize;
    if (pos > old)
        pos = old;
    if (len > 0xFFFFFFFFu - old)
        return false;
    if (!Allocate(old + len, true))
        return false;
    if (len > 0) {
        // The tail moves up by len first, and memmove is needed because the two ranges can
        // overlap.
        std::memmove(mBuffer + pos + len, mBuffer + pos, old - pos);
        if (data)
            std::memcpy(mBuffer + pos, data, len);
    }
    return true;
}

void CHandle::SetSize(ULONG size)
{
    mSize = size <= mCapacity ? size : mCapacity;
}
