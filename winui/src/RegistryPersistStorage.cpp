/*
 * Stores values one by one in an ini file or the registry under running numbers, "0", "1", "2" and
 * so on. No names or types are kept, so loads must come in the same order and with the same types
 * as the saves. Current hands out the entry for the present number and moves on. Failed writes are
 * remembered and reported by Finish, which also sets the "Has Data" mark; once the storage is
 * damaged, loads give zeros and empty texts.
 */
#include "zkwinui/RegistryPersistStorage.h"

#include <charconv>
#include <cstring>
#include <new>
#include <string>

#include "zkbase/HexConverter.h"

namespace {

// "%f" of a double, in the C locale.
std::string FormatFixed(double value)
{
    // The largest double has 309 digits before the point; with sign, point and 6 decimals that
    // makes 317 characters.
    char text[400];
    const auto result = std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed, 6);
    if (result.ec != std::errc())
        return "0.000000";
    return std::string(text, result.ptr);
}

// As atof, in the C locale: leading blanks and a plus sign are skipped, the
// longest number that starts the text is taken, and anything else is 0.
double ParseDouble(const CString& text)
{
    const char* begin = text;
    const char* end = begin + text.GetLength();
    while (begin < end && (*begin == ' ' || *begin == '\t' || *begin == '\n' || *begin == '\r' || *begin == '\f' ||
                           *begin == '\v'))
        ++begin;
    // from_chars does not accept a plus sign, so it is skipped here. In "+-5" it is kept, which
    // makes the parse fail and give 0.
    if (begin < end && *begin == '+' && begin + 1 < end && begin[1] != '-')
        ++begin;
    double value = 0.0;
    const auto result = std::from_chars(begin, end, value, std::chars_format::general);
    if (result.ec == std::errc::invalid_argument)
        return 0.0;
    // A number out of range leaves value untouched, so it is 0 as well.
    return value;
}

// Bytes of the hexadecimal text into data; missing digits count as 0.
void DecodeHex(const CString& text, UCHAR* data, ULONG len)
{
    const size_t digits = static_cast<size_t>(text.GetLength());
    for (ULONG i = 0; i < len; ++i) {
        const size_t at = static_cast<size_t>(i) * 2;
        const UCHAR high = at < digits ? UHexConverter::MakeBinary(text[static_cast<int>(at)]) : 0;
        const UCHAR low = at + 1 < digits ? UHexConverter::MakeBinary(text[static_cast<int>(at + 1)]) : 0;
        // "4F" gives 4 * 16 + 15 = 79, and a lone "4" gives 64.
        data[i] = static_cast<UCHAR>(high * 16 + low);
    }
}

} // namespace

// A null iniPath leaves the profile unset, and values then go to the registry. If the profile
// cannot be allocated, the failure is noted so that Finish returns false.
CRegistryPersistStorage::CRegistryPersistStorage(const char* section, const char* iniPath)
    : mSection(section ? section : "")
{
    if (iniPath) {
        mProfile = new (std::nothrow) CIniProfile;
        if (mProfile)
            mProfile->SetIniFile(iniPath);
        else
            mWriteFailed = true;
    }
}

CRegistryPersistStorage::~CRegistryPersistStorage()
{
    // Has to come before the delete, because the mark is written through the profile.
    Finish();
    delete mProfile;
}

bool CRegistryPersistStorage::Finish()
{
    // The mark is written at most once, though both the owner and the destructor may call this.
    // Loads move the counter too, so it does not take a save to get the mark written.
    if (!mFinished) {
        mFinished = true;
        if (mCounter != 0 && !CRegistry(mSection, "Has Data", mProfile).SetValue(1))
            mWriteFailed = true;
    }
    return !mWriteFailed;
}

bool CRegistryPersistStorage::HasData()
{
    return CRegistry(mSection, "Has Data", mProfile).GetValue(0) != 0;
}

CString CRegistryPersistStorage::GetKey() const
{
    char text[16] = {};
    std::to_chars(text, text + sizeof(text) - 1, mCounter);
    return text;
}

CRegistry CRegistryPersistStorage::Current()
{
    // The key is built before the counter moves, so the first value is "0".
    CRegistry value(mSection, GetKey(), mProfile);
    ++mCounter;
    return value;
}

void CRegistryPersistStorage::SaveValue(ULONG number)
{
    if (!Current().SetValue(number))
        mWriteFailed = true;
}

void CRegistryPersistStorage::SaveString(const char* text)
{
    if (!Current().SetTextValue(text ? text : ""))
        mWriteFailed = true;
}

ULONG CRegistryPersistStorage::LoadValue()
{
    // A damaged storage is no longer read, but the counter still advances as it would for a real
    // load.
    if (IsDamaged()) {
        ++mCounter;
        return 0;
    }
    return Current().GetValue(0);
}

CString CRegistryPersistStorage::LoadStringA()
{
    if (IsDamaged()) {
        ++mCounter;
        return CString();
    }
    return Current().GetTextValue(nullptr);
}

// Takes two numbers, the length and then the text: "abc" saved first puts 3 under "0" and "abc"
// under "1". UPersistUtils::Load reads the pair back.
void CRegistryPersistStorage::Save(const char* text)
{
    const char* value = text ? text : "";
    SaveValue(static_cast<ULONG>(strlen(value)));
    SaveString(value);
}

void CRegistryPersistStorage::Save(float value)
{
    SaveString(FormatFixed(static_cast<double>(value)).c_str());
}

void CRegistryPersistStorage::Save(double value)
{
    SaveString(FormatFixed(value).c_str());
}

void CRegistryPersistStorage::Save(LONG value)
{
    SaveValue(static_cast<ULONG>(value));
}

void CRegistryPersistStorage::Save(ULONG value)
{
    SaveValue(value);
}

void CRegistryPersistStorage::Save(SHORT value)
{
    // Widened with its sign: -1 is stored as 4294967295, and loading keeps the low 16 bits, 65535,
    // which become -1 again.
    SaveValue(static_cast<ULONG>(static_cast<LONG>(value)));
}

void CRegistryPersistStorage::Save(USHORT value)
{
    SaveValue(value);
}

void CRegistryPersistStorage::Save(bool value)
{
    SaveValue(value ? 1 : 0);
}

void CRegistryPersistStorage::Save(char value)
{
    // Going through signed char gives the same number whether or not the compiler's plain char is
    // signed.
    SaveValue(static_cast<ULONG>(static_cast<LONG>(static_cast<signed char>(value))));
}

void CRegistryPersistStorage::Save(UCHAR value)
{
    SaveValue(value);
}

// Two characters are stored for each byte but no length, so the loader must already know len.
void CRegistryPersistStorage::Save(const UCHAR* data, ULONG len)
{
    // An empty block takes no value, so the keys that follow keep their numbers.
    if (len == 0)
        return;
    if (!data) {
        mWriteFailed = true;
        return;
    }
    std::string text;
    text.reserve(static_cast<size_t>(len) * 2);
    char pair[2];
    for (ULONG i = 0; i < len; ++i) {
        UHexConverter::MakeText(data + i, pair);
        text.append(pair, 2);
    }
    SaveString(text.c_str());
}

void CRegistryPersistStorage::ResetLoad(bool restart)
{
    if (restart)
        mCounter = 0;
}

void CRegistryPersistStorage::Load(CHandle& block)
{
    const ULONG count = LoadValue();
    // For a count of 0 no text is read, just as Save writes none for an empty block; reading one
    // would shift all later values.
    if (count == 0) {
        block.Clean();
        return;
    }
    const CString text = LoadStringA();
    // A size that the stored text cannot hold comes from a damaged file.
    if (count > kMaxBlockSize || static_cast<size_t>(count) * 2 > static_cast<size_t>(text.GetLength()) || !block.Allocate(count, true)) {
        block.Clean();
        SetDamaged();
        return;
    }
    DecodeHex(text, block.GetBuffer(), count);
}

void CRegistryPersistStorage::Load(LONG* value)
{
    // The value is read even when the pointer is null, so the numbering stays in step.
    const ULONG number = LoadValue();
    if (value)
        *value = static_cast<LONG>(number);
}

void CRegistryPersistStorage::Load(char* text, ULONG capacity)
{
    const CString stored = LoadStringA();
    if (!text || capacity == 0)
        return;
    const size_t length = static_cast<size_t>(stored.GetLength());
    // One place is kept for the NUL: with capacity 4, "abcdef" becomes "abc".
    const size_t copied = length < capacity - 1 ? length : capacity - 1;
    memcpy(text, static_cast<const char*>(stored), copied);
    text[copied] = '\0';
}

void CRegistryPersistStorage::Load(float& value)
{
    value = static_cast<float>(ParseDouble(LoadStringA()));
}

void CRegistryPersistStorage::Load(double& value)
{
    value = ParseDouble(LoadStringA());
}

void CRegistryPersistStorage::Load(LONG& value)
{
    value = static_cast<LONG>(LoadValue());
}

void CRegistryPersistStorage::Load(ULONG& value)
{
    value = LoadValue();
}

void CRegistryPersistStorage::Load(SHORT& value)
{
    value = static_cast<SHORT>(static_cast<USHORT>(LoadValue() & 0xFFFF));
}

void CRegistryPersistStorage::Load(USHORT& value)
{
    value = static_cast<USHORT>(LoadValue() & 0xFFFF);
}

void CRegistryPersistStorage::Load(bool& value)
{
    value = LoadValue() != 0;
}

void CRegistryPersistStorage::Load(char& value)
{
    value = static_cast<char>(static_cast<UCHAR>(LoadValue() & 0xFF));
}

void CRegistryPersistStorage::Load(UCHAR& value)
{
    value = static_cast<UCHAR>(LoadValue() & 0xFF);
}

void CRegistryPersistStorage::Load(UCHAR* data, ULONG len)
{
    // Mirrors Save, which uses no number for an empty block.
    if (len == 0)
        return;
    const CString text = LoadStringA();
    if (data)
        DecodeHex(text, data, len);
}

ULONG CRegistryPersistStorage::GetLoadRemaining()
{
    // Separate entries have no byte count left to report, so the block limit serves as an upper
    // bound.
    return IsDamaged() ? 0 : kMaxBlockSize;
}
