/*
 * Builds tables that turn an output index into an offset in the input, for scaling by nearest
 * sample. Changing a length or the gap drops the table, so Initialize must run again before the
 * table is used. CMemoryMap adds a start address to such a table.
 */
#include "zkbase/ResizeMap.h"

#include <new>

CResizeMap::CResizeMap() : mInputLength(0), mOutputLength(0), mGap(0), mTable(nullptr) {}

CResizeMap::CResizeMap(const CResizeMap& other)
    : mInputLength(other.mInputLength), mOutputLength(other.mOutputLength), mGap(other.mGap), mTable(nullptr)
{
    // Each map builds its own table, because each destructor deletes one.
    Initialize();
}

CResizeMap::~CResizeMap()
{
    Reset();
}

CResizeMap& CResizeMap::operator=(const CResizeMap& other)
{
    if (this != &other) {
        Reset();
        mInputLength = other.mInputLength;
        mOutputLength = other.mOutputLength;
        mGap = other.mGap;
        Initialize();
    }
    return *this;
}

void CResizeMap::SetInputLength(USHORT length)
{
    if (length != mInputLength) {
        mInputLength = length;
        Reset();
    }
}

void CResizeMap::SetOutputLength(USHORT length)
{
    if (length != mOutputLength) {
        mOutputLength = length;
        Reset();
    }
}

void CResizeMap::SetGap(SHORT gap)
{
    if (gap != mGap) {
        mGap = gap;
        Reset();
    }
}

bool CResizeMap::Initialize()
{
    if (mTable)
        return true;
    // One spare entry so that an empty map still has a table.
    mTable = new (std::nothrow) LONG[static_cast<size_t>(mOutputLength) + 1];
    if (!mTable)
        return false;
    const ULONG in = mInputLength;
    const ULONG out = mOutputLength;
    // The division rounds down: with input 4, output 8 and gap 2, index 5 gives 20 / 8 = 2 and
    // offset 4. With an output length of 0 the loop does not run, so nothing is divided by zero.
    for (ULONG i = 0; i < out; ++i)
        mTable[i] = static_cast<LONG>((i * in) / out) * mGap;
    mTable[out] = 0;
    return true;
}

void CResizeMap::Reset()
{
    delete[] mTable;
    mTable = nullptr;
}

CMemoryMap::CMemoryMap() : mStart(nullptr) {}

CMemoryMap::CMemoryMap(const CMemoryMap& other) : CResizeMap(other), mStart(other.mStart) {}

CMemoryMap::~CMemoryMap() = default;

CMemoryMap& CMemoryMap::operator=(const CMemoryMap& other)
{
    CResizeMap::operator=(other);
    // Only the address is copied; the pixels stay shared.
    mStart = other.mStart;
    return *this;
}
