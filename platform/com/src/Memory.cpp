// Task memory. Each block carries its size in a header of 16 bytes, so the
// block itself stays aligned for any type and IMalloc::GetSize can answer.
#include "ComInternal.h"

#include <cstdlib>
#include <cstring>

using namespace platcom;

namespace {

constexpr size_t kHeader = 16;

// Valid only for a non-null pointer that CoTaskMemAlloc or CoTaskMemRealloc returned, since it
// reads the header just below it.
size_t& SizeOf(void* block) { return *reinterpret_cast<size_t*>(static_cast<char*>(block) - kHeader); }

// Holds no state and forwards to the CoTaskMem functions, so a block from one interface can be
// freed through the other.
class TaskMalloc final : public IMalloc {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IMalloc) {
            *ppv = static_cast<IMalloc*>(this);
            // No AddRef is needed, because the counts are constants and Release never deletes.
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // One allocator for the process, never freed.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP_(void*) Alloc(SIZE_T cb) override { return CoTaskMemAlloc(cb); }
    STDMETHODIMP_(void*) Realloc(void* pv, SIZE_T cb) override { return CoTaskMemRealloc(pv, cb); }
    STDMETHODIMP_(void) Free(void* pv) override { CoTaskMemFree(pv); }
    // Gives the size the caller asked for, without the header.
    STDMETHODIMP_(SIZE_T) GetSize(void* pv) override { return pv ? SizeOf(pv) : static_cast<SIZE_T>(-1); }
    STDMETHODIMP_(int) DidAlloc(void* pv) override { return -1; }
    STDMETHODIMP_(void) HeapMinimize() override {}
};

} // namespace

namespace platcom {

std::u16string ToU16(const char* text)
{
    std::u16string out;
    if (!text)
        return out;
    // The length -1 makes the count include the terminator: "abc" gives 4, and the last resize
    // trims it to 3. A count of 0 (failure) or 1 (empty text) gives an empty string.
    int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (n <= 1)
        return out;
    out.resize(static_cast<size_t>(n));
    MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), n);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

std::string ToUtf8(const OLECHAR* text)
{
    std::string out;
    if (!text || !*text)
        return out;
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1)
        return out;
    out.resize(static_cast<size_t>(n));
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
    out.resize(static_cast<size_t>(n - 1));
    return out;
}

size_t Length(const OLECHAR* text)
{
    size_t n = 0;
    if (text) {
        while (text[n])
            ++n;
    }
    return n;
}

// Folds only A to Z, so accented letters must match exactly. PropertyBag compares its property
// names with this.
bool EqualNoCase(const std::u16string& a, const std::u16string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char16_t>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char16_t>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// Null text yields an empty string rather than null, so a null result means only that memory ran
// out.
LPOLESTR TaskCopy(const OLECHAR* text)
{
    size_t n = Length(text);
    auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((n + 1) * sizeof(OLECHAR)));
    if (copy) {
        if (n)
            memcpy(copy, text, n * sizeof(OLECHAR));
        copy[n] = 0;
    }
    return copy;
}

} // namespace platcom

extern "C" {

LPVOID CoTaskMemAlloc(SIZE_T cb)
{
    // Without this test the sum could wrap: SIZE_MAX - 15 plus 16 is 0, and malloc would return a
    // block far too small.
    if (cb > SIZE_MAX - kHeader)
        return nullptr;
    char* raw = static_cast<char*>(malloc(cb + kHeader));
    if (!raw)
        return nullptr;
    *reinterpret_cast<size_t*>(raw) = cb;
    return raw + kHeader;
}

LPVOID CoTaskMemRealloc(LPVOID pv, SIZE_T cb)
{
    if (!pv)
        return CoTaskMemAlloc(cb);
    // A null result here means the block was freed, not that the call failed.
    if (cb == 0) {
        CoTaskMemFree(pv);
        return nullptr;
    }
    if (cb > SIZE_MAX - kHeader)
        return nullptr;
    // realloc must get the pointer malloc returned, which is the header. The header moves with the
    // data, and its size is updated only after success.
    char* raw = static_cast<char*>(realloc(static_cast<char*>(pv) - kHeader, cb + kHeader));
    if (!raw)
        return nullptr; // the old block stays as it was
    *reinterpret_cast<size_t*>(raw) = cb;
    return raw + kHeader;
}

void CoTaskMemFree(LPVOID pv)
{
    if (pv)
        free(static_cast<char*>(pv) - kHeader);
}

HRESULT CoGetMalloc(DWORD dwMemContext, LPMALLOC* ppMalloc)
{
    if (!ppMalloc)
        return E_INVALIDARG;
    *ppMalloc = nullptr;
    if (dwMemContext != MEMCTX_TASK)
        return E_INVALIDARG;
    // The static is initialised once even when threads race here, and is never deleted, so
    // handed-out pointers stay valid.
    static TaskMalloc* allocator = new TaskMalloc;
    *ppMalloc = allocator;
    return S_OK;
}
}
