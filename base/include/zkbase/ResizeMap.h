#pragma once

#include "zkbase/ZkBaseExport.h"

// Nearest-neighbour resampling table: entry i is the byte offset of the
// input sample that starts at or before output sample i,
// ((i * input length) / output length) * gap.
class ZKBASE_API CResizeMap {
public:
    CResizeMap();
    CResizeMap(const CResizeMap& other);
    virtual ~CResizeMap();
    CResizeMap& operator=(const CResizeMap& other);

    // Each setter drops the table when the value changes.
    void SetInputLength(USHORT length);
    void SetOutputLength(USHORT length);
    void SetGap(SHORT gap);
    USHORT GetInputLength() const { return mInputLength; }
    USHORT GetOutputLength() const { return mOutputLength; }
    SHORT GetGap() const { return mGap; }

    // Builds the table when there is none. Answers false only when memory
    // ran out (the map then has no table).
    bool Initialize();
    // Index must be below the output length and the table must exist.
    LONG Map(USHORT index) const { return mTable[index]; }
    const LONG* GetTable() const { return mTable; }
    void Reset();

private:
    USHORT mInputLength;
    USHORT mOutputLength;
    SHORT mGap;
    LONG* mTable;
};

// A resize map with the address its offsets are counted from.
class ZKBASE_API CMemoryMap : public CResizeMap {
public:
    CMemoryMap();
    CMemoryMap(const CMemoryMap& other);
    ~CMemoryMap() override;
    CMemoryMap& operator=(const CMemoryMap& other);

    void SetStart(BYTE* start) { mStart = start; }
    BYTE* GetStart() const { return mStart; }
    BYTE* GetDataPtr(USHORT index) const { return mStart + Map(index); }
    BYTE GetData(USHORT index) const { return *GetDataPtr(index); }

private:
    BYTE* mStart;
};
