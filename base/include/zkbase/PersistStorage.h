#pragma once

#include "zkbase/Handle.h"

#include <array>

// The storage interface of persisted objects, and itself a complete storage:
// a memory stream over a CHandle. Integers are stored most significant byte
// first, floats and doubles in the platform's own (little-endian) order, and
// every byte passes through the byte substitution sSaveLookup on the way in
// and sLoadLookup on the way out.
//
// Every typed operation goes through the two raw ones, Save(const UCHAR*,
// ULONG) and Load(UCHAR*, ULONG), so a derived storage may replace only
// those to change the medium, or every slot to change the representation.
//
// Reads are bounded. A read that finds fewer bytes than it asks for delivers
// what is there followed by zeros, leaves the position at the end and marks
// the storage damaged. A stored count that is larger than what is left to
// read, or than kMaxBlockSize for a byte block, is refused: the destination
// is emptied, the rest of the stream is skipped and the storage is marked
// damaged. A write that runs out of memory marks it damaged too. SetData
// starts a fresh, undamaged stream.
class ZKBASE_API CPersistStorage {
public:
    // The largest byte block a stream may hold (64 MiB).
    static constexpr ULONG kMaxBlockSize = 64u * 1024u * 1024u;

    CPersistStorage();
    CPersistStorage(const CPersistStorage& other);
    virtual ~CPersistStorage();

    CPersistStorage& operator=(const CPersistStorage& other);

    virtual void Save(const CHandle& block);
    virtual void Save(const char* text);
    virtual void Save(float value);
    virtual void Save(double value);
    virtual void Save(LONG value);
    virtual void Save(ULONG value);
    virtual void Save(SHORT value);
    virtual void Save(USHORT value);
    virtual void Save(bool value);
    virtual void Save(char value);
    virtual void Save(UCHAR value);
    virtual void Save(const UCHAR* data, ULONG len);

    virtual void ResetLoad(bool restart);
    virtual void Load(CHandle& block);
    virtual void Load(LONG* value);
    // Reads a stored text into `text`, which holds `capacity` bytes: at most
    // capacity - 1 bytes are copied and the text is always terminated; the
    // position moves behind the whole stored text. A stored count of 0
    // leaves `text` as it was.
    virtual void Load(char* text, ULONG capacity);
    // The same into a character array, bounded by its size.
    template <ULONG N>
    void Load(char (&text)[N])
    {
        Load(text, N);
    }
    virtual void Load(float& value);
    virtual void Load(double& value);
    virtual void Load(LONG& value);
    virtual void Load(ULONG& value);
    virtual void Load(SHORT& value);
    virtual void Load(USHORT& value);
    virtual void Load(bool& value);
    virtual void Load(char& value);
    virtual void Load(UCHAR& value);
    virtual void Load(UCHAR* data, ULONG len);

    // The bytes left to read. Readers refuse counts larger than this, so a
    // storage over another medium must answer what it can hold (the base
    // answers what is left of its memory stream).
    virtual ULONG GetLoadRemaining();

    UCHAR* GetData(ULONG& size);
    void SetData(const UCHAR* data, ULONG len);

    // True once a read was short or refused, or a write ran out of memory.
    bool IsDamaged() const { return mDamaged; }
    void SetDamaged() { mDamaged = true; }
    // Marks the storage damaged and skips what is left of the memory stream.
    void Refuse();

    // Builds sLoadLookup as the inverse of sSaveLookup.
    static bool Initialize();

    // The fixed permutation b -> (167 * b + 91) mod 256.
    static const std::array<UCHAR, 256> sSaveLookup;
    static std::array<UCHAR, 256> sLoadLookup;
    static bool sInitialized;

protected:
    // Reads and drops `len` bytes through the raw Load.
    void Skip(ULONG len);

private:
    ULONG MemoryRemaining();

    CHandle mData;
    ULONG mPosition;
    bool mPositionSet;
    bool mDamaged;
};
