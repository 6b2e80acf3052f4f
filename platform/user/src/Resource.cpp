/*
 * Finds and reads resources in the block that a module exports through ZkModuleResources. GetBlock
 * locates and checks that block, Find picks the entry that best fits type, name and language, and
 * the HRSRC it hands out is the address of that entry. LoadResource and SizeofResource go through
 * Resolve, which works back from the address to the module and its block and checks both again.
 * LoadResource returns a pointer into the block, so there is nothing to free. LoadStringA and
 * EnumResourceNamesA are built on the same steps.
 */
#include "plat/user/resource.h"

#include <cstring>
#include <string>

#include <dlfcn.h>

// The block a module carries (see platform/rc/README.md): a 16-byte
// header, then 32-byte entries of type id, type name offset, name id, name
// offset, language, data offset, data size.

namespace {

constexpr size_t kHeader = 16;
constexpr size_t kEntry = 32;

struct Block {
    const uint8_t* data = nullptr;
    size_t size = 0;
    uint32_t count = 0;

    uint32_t At(size_t offset) const
    {
        uint32_t v;
        memcpy(&v, data + offset, 4);
        return v;
    }
    const uint8_t* Entry(uint32_t i) const { return data + kHeader + kEntry * i; }
    uint32_t Field(uint32_t i, int field) const { return At(kHeader + kEntry * i + 4 * static_cast<size_t>(field)); }
    // A NUL-terminated name inside the block, or null.
    const char* NameAt(uint32_t offset) const
    {
        if (offset == 0 || offset >= size || !memchr(data + offset, 0, size - offset))
            return nullptr;
        return reinterpret_cast<const char*>(data + offset);
    }
    bool DataOk(uint32_t i) const
    {
        // Comparing length with size - offset, once offset is known to fit, avoids a sum that
        // could wrap in 32 bits.
        uint32_t offset = Field(i, 5), length = Field(i, 6);
        return offset <= size && length <= size - offset;
    }
};

// This is the order of the 32-bit fields in an entry; Matches relies on each name offset coming
// right after its id.
enum { kTypeId, kTypeName, kNameId, kNameName, kLanguage, kOffset, kSize };

using ResourcesFn = const unsigned char* (*)(unsigned long*);

// The module's block; false with the error set when it has none.
bool GetBlock(HMODULE module, Block& block)
{
    if (!module)
        module = GetModuleHandleA(nullptr);
    FARPROC proc = module ? GetProcAddress(module, "ZkModuleResources") : nullptr;
    if (!proc) {
        SetLastError(module && GetLastError() != ERROR_INVALID_HANDLE ? ERROR_RESOURCE_DATA_NOT_FOUND
                                                                      : ERROR_INVALID_HANDLE);
        return false;
    }
    unsigned long size = 0;
    const unsigned char* data = reinterpret_cast<ResourcesFn>(reinterpret_cast<void*>(proc))(&size);
    block.data = data;
    block.size = size;
    // The size test comes first so that the start of the header and its fields at 4 and 8 can be
    // read.
    if (!data || size < kHeader || memcmp(data, "ZKRS", 4) != 0 || block.At(4) != 1) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return false;
    }
    block.count = block.At(8);
    // Dividing bounds the count without overflow: a block of 80 bytes can hold at most (80 - 16) /
    // 32 = 2 entries. Field and Entry check nothing themselves and depend on this for indexes
    // below count.
    if (block.count > (size - kHeader) / kEntry) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return false;
    }
    return true;
}

bool EqualNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 32);
        if (x != y)
            return false;
        if (!x)
            return true;
    }
}

// A wanted type or name: an id, or a text ("#123" is the id 123).
struct Key {
    uint32_t id = 0;
    // Decides which member is used: when it is null the id counts, and an id of 0 matches nothing.
    const char* text = nullptr;
};

Key MakeKey(LPCSTR s)
{
    Key k;
    if (IS_INTRESOURCE(s)) {
        k.id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(s));
        return k;
    }
    if (s[0] == '#') {
        uint32_t v = 0;
        const char* p = s + 1;
        // The limit on v ends the loop before it can overflow. "#12" becomes id 12, while "#",
        // "#0", "#12a" and "#65536" stay texts.
        for (; *p >= '0' && *p <= '9' && v <= 0xFFFF; ++p)
            v = v * 10 + static_cast<uint32_t>(*p - '0');
        if (!*p && p != s + 1 && v > 0 && v <= 0xFFFF) {
            k.id = v;
            return k;
        }
    }
    k.text = s;
    return k;
}

bool Matches(const Block& b, uint32_t i, int idField, const Key& key)
{
    // An entry that has an id is never matched by text, even if it also has a name.
    uint32_t id = b.Field(i, idField);
    if (key.text) {
        const char* name = b.NameAt(b.Field(i, idField + 1));
        return id == 0 && name && EqualNoCase(name, key.text);
    }
    return id != 0 && id == key.id;
}

HRSRC Find(HMODULE module, LPCSTR type, LPCSTR name, WORD language, bool exact)
{
    Block b;
    if (!GetBlock(module, b))
        return nullptr;
    Key typeKey = MakeKey(type), nameKey = MakeKey(name);
    bool typeSeen = false;
    // The candidates in order of preference.
    WORD wanted[3];
    int wantedCount = 0;
    // With a language given, that one is preferred, then its primary language alone, then neutral,
    // and others are refused: 0x0407 gives 0x0407, 0x0007, 0. Without one, neutral comes first,
    // then US English, then whatever else is there.
    if (exact) {
        wanted[wantedCount++] = language;
        if (WORD primary = MAKELANGID(PRIMARYLANGID(language), SUBLANG_NEUTRAL); primary != language)
            wanted[wantedCount++] = primary;
        if (language != 0)
            wanted[wantedCount++] = 0;
    } else {
        wanted[wantedCount++] = 0;
        wanted[wantedCount++] = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    }
    // One above the rank for other languages, so that even such an entry is taken when nothing
    // better turns up; among equal ranks the first entry stays.
    int best = wantedCount + 1;
    bool nameSeen = false;
    const uint8_t* found = nullptr;
    for (uint32_t i = 0; i < b.count; ++i) {
        if (!Matches(b, i, kTypeId, typeKey))
            continue;
        typeSeen = true;
        if (!Matches(b, i, kNameId, nameKey) || !b.DataOk(i))
            continue;
        nameSeen = true;
        auto lang = static_cast<WORD>(b.Field(i, kLanguage));
        int rank = exact ? -1 : wantedCount; // any other language
        for (int k = 0; k < wantedCount; ++k) {
            if (wanted[k] == lang) {
                rank = k;
                break;
            }
        }
        if (rank >= 0 && rank < best) {
            best = rank;
            found = b.Entry(i);
        }
    }
    if (found)
        return reinterpret_cast<HRSRC>(const_cast<uint8_t*>(found));
    SetLastError(!typeSeen ? ERROR_RESOURCE_TYPE_NOT_FOUND
                           : !nameSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_LANG_NOT_FOUND);
    return nullptr;
}

// The block and entry index a resource handle stands for.
bool Resolve(HRSRC resource, Block& b, uint32_t& index)
{
    if (!resource) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    // The handle carries no module, so dladdr finds the loaded image that contains the address,
    // and the base of that image serves as the module handle.
    Dl_info info;
    if (!dladdr(resource, &info) || !info.dli_fbase) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (!GetBlock(static_cast<HMODULE>(info.dli_fbase), b)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    auto p = reinterpret_cast<const uint8_t*>(resource);
    const uint8_t* first = b.data + kHeader;
    // The address must fall exactly on an entry of the block, and that entry's data must lie
    // inside the block.
    if (p < first || p >= first + kEntry * b.count || (p - first) % kEntry != 0 ||
        !b.DataOk(static_cast<uint32_t>((p - first) / kEntry))) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    index = static_cast<uint32_t>((p - first) / kEntry);
    return true;
}

} // namespace

extern "C" {

HRSRC FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType)
{
    return Find(hModule, lpType, lpName, 0, false);
}

HRSRC FindResourceExA(HMODULE hModule, LPCSTR lpType, LPCSTR lpName, WORD wLanguage)
{
    return Find(hModule, lpType, lpName, wLanguage, wLanguage != 0);
}

HGLOBAL LoadResource(HMODULE, HRSRC hResInfo)
{
    Block b;
    uint32_t i;
    if (!Resolve(hResInfo, b, i))
        return nullptr;
    return const_cast<uint8_t*>(b.data + b.Field(i, kOffset));
}

LPVOID LockResource(HGLOBAL hResData)
{
    return hResData;
}

DWORD SizeofResource(HMODULE, HRSRC hResInfo)
{
    Block b;
    uint32_t i;
    if (!Resolve(hResInfo, b, i))
        return 0;
    return b.Field(i, kSize);
}

BOOL FreeResource(HGLOBAL)
{
    // FALSE means success here; the data stays part of the module's block.
    return FALSE;
}

int LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax)
{
    if (cchBufferMax < 0 || (!lpBuffer && cchBufferMax > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (cchBufferMax > 0)
        lpBuffer[0] = 0;
    if (uID > 0xFFFF) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    // Strings come in blocks of 16, numbered from 1: id 37 is slot 37 & 15 = 5 of block (37 >> 4)
    // + 1 = 3.
    HRSRC block = FindResourceA(hInstance, MAKEINTRESOURCEA((uID >> 4) + 1), RT_STRING);
    if (!block)
        return 0;
    auto* p = static_cast<const uint8_t*>(LoadResource(hInstance, block));
    DWORD size = SizeofResource(hInstance, block);
    const char* text = nullptr;
    size_t length = 0;
    for (size_t at = 0, k = 0; p && at + 3 <= size; ++k) {
        // Each string is a two-byte length, low byte first, then n bytes of text and one more
        // byte, hence the step of 3 + n. A string that would run past the data ends the search.
        size_t n = static_cast<size_t>(p[at] | p[at + 1] << 8);
        if (at + 3 + n > size)
            break;
        if (k == (uID & 15)) {
            text = reinterpret_cast<const char*>(p + at + 2);
            length = n;
            break;
        }
        at += 3 + n;
    }
    if (!text || length == 0) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    // A size of 0 asks for no copy: lpBuffer is then taken as the address of a pointer, which is
    // set to the text inside the block.
    if (cchBufferMax == 0) {
        if (lpBuffer)
            *reinterpret_cast<LPCSTR*>(lpBuffer) = text;
        return static_cast<int>(length);
    }
    // One byte is kept for the terminator. With room for 4, the UTF-8 bytes 61 62 C3 A9 give n =
    // 3; text[3] is a continuation byte, so n drops to 2 and only 61 62 are copied.
    size_t n = length < static_cast<size_t>(cchBufferMax) - 1 ? length : static_cast<size_t>(cchBufferMax) - 1;
    // Never cut a character in two.
    while (n > 0 && n < length && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    memcpy(lpBuffer, text, n);
    lpBuffer[n] = 0;
    return static_cast<int>(n);
}

BOOL EnumResourceNamesA(HMODULE hModule, LPCSTR lpType, ENUMRESNAMEPROCA lpEnumFunc, LONG_PTR lParam)
{
    if (!lpEnumFunc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Block b;
    if (!GetBlock(hModule, b))
        return FALSE;
    Key typeKey = MakeKey(lpType);
    bool any = false;
    std::string last;
    uint32_t lastId = 0;
    for (uint32_t i = 0; i < b.count; ++i) {
        if (!Matches(b, i, kTypeId, typeKey))
            continue;
        uint32_t id = b.Field(i, kNameId);
        const char* name = id ? nullptr : b.NameAt(b.Field(i, kNameName));
        if (!id && !name)
            continue;
        // Entries are sorted: the languages of one name follow each other.
        if (any && (id ? id == lastId : lastId == 0 && last == name))
            continue;
        any = true;
        lastId = id;
        last = name ? name : "";
        // The callback gets a copy it may write to, so last stays good for the next comparison.
        std::string copy = last;
        LPSTR arg = id ? MAKEINTRESOURCEA(id) : copy.data();
        if (!lpEnumFunc(hModule, lpType, arg, lParam)) {
            SetLastError(ERROR_RESOURCE_ENUM_USER_STOP);
            return FALSE;
        }
    }
    if (!any) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
    }
    return TRUE;
}
}
