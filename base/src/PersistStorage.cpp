/*
 * Turns values into a growing byte stream and reads them back in the same order, swapping every
 * byte through a lookup table on the way in and through the inverse table on the way out. The
 * typed overloads reduce a value to bytes and end in the raw Save or Load. Blocks and strings go
 * behind a ULONG count, which the reader checks before it touches the content. Saves append at the
 * end, while loads share one read position. Save and load failures return nothing and only set
 * mDamaged. Initialize must run before the first load, because the inverse table starts out as
 * zeros.
 */
#include "zkbase/PersistStorage.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::array<UCHAR, 256> MakeSaveLookup()
{
    std::array<UCHAR, 256> table{};
    // The multiplier is odd, so the 256 results are all different and the table can be inverted.
    // For example 0 maps to 91, and 1 maps to 258 & 0xFF = 2.
    for (unsigned i = 0; i < 256; ++i)
        table[i] = static_cast<UCHAR>((167u * i + 91u) & 0xFFu);
    return table;
}

template <typename T>
void SaveBigEndian(CPersistStorage& storage, T value)
{
    UCHAR bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    // On a little-endian host this puts the high byte first, so a 4-byte 1 goes out as 00 00 00 01
    // before the table swap.
    std::reverse(bytes, bytes + sizeof(T));
    storage.Save(static_cast<const UCHAR*>(bytes), static_cast<ULONG>(sizeof(T)));
}

template <typename T>
void LoadBigEndian(CPersistStorage& storage, T& value)
{
    UCHAR bytes[sizeof(T)];
    // A short stream fills the missing tail with zeros. If only 00 01 is left of a 4-byte value,
    // the result is 0x00010000 and the storage is marked damaged.
    storage.Load(bytes, static_cast<ULONG>(sizeof(T)));
    std::reverse(bytes, bytes + sizeof(T));
    std::memcpy(&value, bytes, sizeof(T));
}

template <typename T>
void SaveNative(CPersistStorage& storage, T value)
{
    UCHAR bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    storage.Save(static_cast<const UCHAR*>(bytes), static_cast<ULONG>(sizeof(T)));
}

template <typename T>
void LoadNative(CPersistStorage& storage, T& value)
{
    UCHAR bytes[sizeof(T)];
    storage.Load(bytes, static_cast<ULONG>(sizeof(T)));
    std::memcpy(&value, bytes, sizeof(T));
}

} // namespace

const std::array<UCHAR, 256> CPersistStorage::sSaveLookup = MakeSaveLookup();
std::array<UCHAR, 256> CPersistStorage::sLoadLookup{};

CPersistStorage::CPersistStorage() : mPosition(0), mPositionSet(false), mDamaged(false) {}

CPersistStorage::CPersistStorage(const CPersistStorage& other)
    : mData(other.mData), mPosition(other.mPosition), mPositionSet(other.mPositionSet), mDamaged(other.mDamaged)
{
    // A size that differs after the copy shows that the buffer did not arrive whole, so the new
    // object starts out damaged.
    if (mData.GetSize() != other.mData.GetSize())
        mDamaged = true;
}

CPersistStorage::~CPersistStorage() = default;

CPersistStorage& CPersistStorage::operator=(const CPersistStorage& other)
{
    if (this != &other) {
        mData = other.mData;
        mPosition = other.mPosition;
        mPositionSet = other.mPositionSet;
        mDamaged = other.mDamaged || mData.GetSize() != other.mData.GetSize();
    }
    return *this;
}

bool CPersistStorage::Initialize()
{
    // Inverts the save table: entry 91 becomes 0 and entry 2 becomes 1. The table is static, so
    // one call serves all instances and a repeat call writes the same values.
    for (unsigned i = 0; i < 256; ++i)
        sLoadLookup[sSaveLookup[i]] = static_cast<UCHAR>(i);
    return true;
}

// Writing -----------------------------------------------------------------

void CPersistStorage::Save(const UCHAR* data, ULONG len)
{
    if (len == 0)
        return;
    // The old size marks where the new bytes begin. They are appended plain and then encoded in
    // place, so earlier bytes are not encoded twice.
    ULONG start = mData.GetSize();
    if (!data || !mData.ReserveMore(len) || !mData.Append(data, len)) {
        mDamaged = true;
        return;
    }
    // The pointer is fetched only after the append, since growing the buffer can move it.
    UCHAR* bytes = mData.GetPtr(start);
    for (ULONG i = 0; i < len; ++i)
        bytes[i] = sSaveLookup[bytes[i]];
}

void CPersistStorage::Save(const CHandle& block)
{
    // An empty block is stored as a zero count with nothing after it.
    ULONG count = block.GetSize();
    Save(count);
    if (count > 0)
        Save(static_cast<const UCHAR*>(block.GetBuffer()), count);
}

void CPersistStorage::Save(const char* text)
{
    // A null string is stored like an empty one, so both read back the same.
    if (!text)
        text = "";
    size_t length = std::strlen(text);
    // Adding the terminator to such a length would no longer fit in 32 bits.
    if (length >= 0xFFFFFFFFu) {
        mDamaged = true;
        return;
    }
    // The count includes the terminator: "abc" is stored as 4 followed by four bytes.
    ULONG count = static_cast<ULONG>(length) + 1;
    Save(count);
    Save(reinterpret_cast<const UCHAR*>(text), count);
}

// Floating-point values keep the host's byte order, unlike the integers below.
void CPersistStorage::Save(float value) { SaveNative(*this, value); }
void CPersistStorage::Save(double value) { SaveNative(*this, value); }
void CPersistStorage::Save(LONG value) { SaveBigEndian(*this, value); }
void CPersistStorage::Save(ULONG value) { SaveBigEndian(*this, value); }
void CPersistStorage::Save(SHORT value) { SaveBigEndian(*this, value); }
void CPersistStorage::Save(USHORT value) { SaveBigEndian(*this, value); }

void CPersistStorage::Save(bool value)
{
    UCHAR byte = value ? 1 : 0;
    Save(static_cast<const UCHAR*>(&byte), 1u);
}

void CPersistStorage::Save(char value)
{
    UCHAR byte = static_cast<UCHAR>(value);
    Save(static_cast<const UCHAR*>(&byte), 1u);
}

void CPersistStorage::Save(UCHAR value)
{
    Save(static_cast<const UCHAR*>(&value), 1u);
}

// Reading -----------------------------------------------------------------

void CPersistStorage::ResetLoad(bool restart)
{
    // The first read after construction or SetData starts at 0. Later calls with false leave the
    // position alone, so each load may call this freely.
    if (!mPositionSet || restart) {
        mPosition = 0;
        mPositionSet = true;
    }
}

ULONG CPersistStorage::MemoryRemaining()
{
    ResetLoad(false);
    ULONG size = mData.GetSize();
    return mPosition < size ? size - mPosition : 0;
}

ULONG CPersistStorage::GetLoadRemaining()
{
    return MemoryRemaining();
}

void CPersistStorage::Load(UCHAR* data, ULONG len)
{
    ResetLoad(false);
    if (len == 0)
        return;
    // With 1 byte left and len 4, one byte is decoded, three are zeroed and the storage is marked
    // damaged. The position stops at the end of the data.
    ULONG count = std::min(len, MemoryRemaining());
    // A null target still moves the position on, so the bytes are consumed and dropped.
    if (data) {
        const UCHAR* source = mData.GetPtr(mPosition);
        for (ULONG i = 0; i < count; ++i)
            data[i] = sLoadLookup[source[i]];
        if (count < len)
            std::memset(data + count, 0, len - count);
    }
    mPosition += count;
    if (count < len)
        mDamaged = true;
}

void CPersistStorage::Skip(ULONG len)
{
    UCHAR scratch[256];
    while (len > 0) {
        // Goes through Load in pieces, 600 bytes as 256, 256 and 88, so that skipping past the end
        // is noticed as damage too.
        ULONG step = std::min<ULONG>(len, sizeof(scratch));
        Load(scratch, step);
        len -= step;
    }
}

void CPersistStorage::Refuse()
{
    mDamaged = true;
    ResetLoad(false);
    // After a bad count the start of the next value is unknown. Moving to the end makes later
    // loads give zeros instead of misread data.
    mPosition = mData.GetSize();
}

void CPersistStorage::Load(CHandle& block)
{
    ULONG count = 0;
    Load(count);
    if (count == 0) {
        block.Clean();
        return;
    }
    // Both limits are tested before allocating, so a corrupt count cannot ask for a huge buffer.
    if (count > kMaxBlockSize || count > GetLoadRemaining()) {
        block.Clean();
        Refuse();
        return;
    }
    if (!block.Allocate(count, true)) {
        block.Clean();
        mDamaged = true;
        // The content is stepped over so that the values after the block still line up.
        Skip(count);
        return;
    }
    Load(block.GetBuffer(), count);
}

void CPersistStorage::Load(LONG* value)
{
    LONG scratch = 0;
    Load(value ? *value : scratch);
}

void CPersistStorage::Load(char* text, ULONG capacity)
{
    ULONG count = 0;
    Load(count);
    if (count == 0)
        return;
    if (count > GetLoadRemaining()) {
        if (text && capacity > 0)
            text[0] = '\0';
        Refuse();
        return;
    }
    if (!text || capacity == 0) {
        Skip(count);
        return;
    }
    // One place is kept for the terminator. A stored "hello" has count 6; with capacity 4, three
    // characters are copied and the other three stored bytes are skipped.
    ULONG copied = std::min(count, capacity - 1);
    Load(reinterpret_cast<UCHAR*>(text), copied);
    text[copied] = '\0';
    Skip(count - copied);
}

void CPersistStorage::Load(float& value) { LoadNative(*this, value); }
void CPersistStorage::Load(double& value) { LoadNative(*this, value); }
void CPersistStorage::Load(LONG& value) { LoadBigEndian(*this, value); }
void CPersistStorage::Load(ULONG& value) { LoadBigEndian(*this, value); }
void CPersistStorage::Load(SHORT& value) { LoadBigEndian(*this, value); }
void CPersistStorage::Load(USHORT& value) { LoadBigEndian(*this, value); }

void CPersistStorage::Load(bool& value)
{
    UCHAR byte = 0;
    Load(&byte, 1u);
    value = byte != 0;
}

void CPersistStorage::Load(char& value)
{
    UCHAR byte = 0;
    Load(&byte, 1u);
    value = static_cast<char>(byte);
}

void CPersistStorage::Load(UCHAR& value)
{
    Load(&value, 1u);
}

// The stream --------------------------------------------------------------

UCHAR* CPersistStorage::GetData(ULONG& size)
{
    // The bytes handed out are still encoded, in the form that SetData takes back.
    size = mData.GetSize();
    return mData.GetBuffer();
}

void CPersistStorage::SetData(const UCHAR* data, ULONG len)
{
    mData.Clean();
    mDamaged = false;
    // The input is taken as already encoded, so it is appended without the table swap. Null or
    // zero length just leaves an empty, undamaged stream.
    if (data && len > 0 && !mData.Append(data, len))
        mDamaged = true;
    mPosition = 0;
    mPositionSet = false;
}
