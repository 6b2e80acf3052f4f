// Movable global memory, registered names and the program's clipboard.
#include "UserInternal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace platuser {

namespace {

// One global allocation. size is what the caller asked for, which may be 0 while one byte is
// really held. data is null only for a moveable block created with size 0, and locks counts only
// on moveable blocks.
struct Block {
    BYTE* data = nullptr;
    SIZE_T size = 0;
    UINT flags = 0;
    UINT locks = 0;
};

// Guards both maps and the fields of every Block. It isn't recursive, so no function may call
// another Global function while holding it. The clipboard calls take it while they hold Lock(), so
// Lock() must never be taken inside it.
std::mutex gMemoryLock;

// Moveable blocks: the handle is the record's address; fixed blocks: the
// handle is the data's address.
std::unordered_map<void*, Block*>& Handles()
{
    // Made on first use and never deleted, so handles can be used from static constructors and
    // destructors in any order. The same goes for the other two tables.
    static auto* handles = new std::unordered_map<void*, Block*>;
    return *handles;
}
// The way back from a data address to its record, for GlobalHandle. A fixed block has the same key
// in both maps.
std::unordered_map<void*, Block*>& Data()
{
    static auto* data = new std::unordered_map<void*, Block*>;
    return *data;
}

// Searches the map instead of following the pointer, so a stale or foreign handle is answered with
// null and not read through. The caller holds gMemoryLock.
Block* FindBlockLocked(HGLOBAL mem)
{
    auto it = Handles().find(mem);
    return it == Handles().end() ? nullptr : it->second;
}

struct Name {
    UINT value;
    std::string name;
};
std::vector<Name>& Names()
{
    static auto* names = new std::vector<Name>;
    return *names;
}
std::mutex gNameLock;

// A null data means the format was announced without contents. synthesized marks text that
// GetClipboardData made from the other form; it is dropped when that source is set again.
struct Clip {
    UINT format;
    HANDLE data;
    bool synthesized;
};

// Zero means closed. The open state belongs to the thread, not to the window, and this and the
// three variables below are guarded by Lock().
DWORD gOpenThread = 0;
HWND gOpenWindow = nullptr;
HWND gOwner = nullptr;
std::vector<Clip> gClips;

bool IsGdiObjectFormat(UINT f)
{
    return f == CF_BITMAP || f == CF_PALETTE || (f >= CF_GDIOBJFIRST && f <= CF_GDIOBJLAST);
}

bool IsPrivateFormat(UINT f)
{
    return f >= CF_PRIVATEFIRST && f <= CF_PRIVATELAST;
}

// Releases a handle by the kind its format implies. Private formats are left alone: their contents
// belong to the program that set them, which is told by WM_DESTROYCLIPBOARD.
void FreeClip(const Clip& c)
{
    if (!c.data)
        return;
    if (IsGdiObjectFormat(c.format)) {
        if (GdiHooks().deleteObject)
            GdiHooks().deleteObject(c.data);
    } else if (!IsPrivateFormat(c.format)) {
        GlobalFree(c.data);
    }
}

bool OpenedHere()
{
    return gOpenThread != 0 && gOpenThread == CurrentThreadId();
}

// Copies exactly the given bytes, so the terminating zero must already be among them.
HANDLE TextBlock(const std::string& bytes)
{
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!mem)
        return nullptr;
    if (void* p = GlobalLock(mem)) {
        std::memcpy(p, bytes.data(), bytes.size());
        GlobalUnlock(mem);
    }
    return mem;
}

// CF_TEXT from CF_UNICODETEXT and the other way round.
HANDLE Synthesize(UINT format, HANDLE source)
{
    SIZE_T size = GlobalSize(source);
    const BYTE* p = static_cast<const BYTE*>(GlobalLock(source));
    if (!p)
        return nullptr;
    std::string out;
    if (format == CF_TEXT || format == CF_OEMTEXT) {
        // An odd last byte is dropped: 7 bytes give 3 units.
        size_t units = size / 2;
        std::u16string text(reinterpret_cast<const char16_t*>(p), units);
        // The block may be larger than its text, so the text ends at the first zero. Without a
        // zero, find answers npos and the whole block is taken, never more.
        text = text.substr(0, text.find(u'\0'));
        // The first call only measures. The length is passed explicitly, so the result has no
        // terminator and one is appended afterwards; an empty text gives n = 0 and becomes the
        // terminator alone.
        int n = WideCharToMultiByte(CP_UTF8, 0, reinterpret_cast<LPCWSTR>(text.data()), static_cast<int>(text.size()),
                                    nullptr, 0, nullptr, nullptr);
        out.resize(static_cast<size_t>(std::max(n, 0)));
        if (n > 0)
            WideCharToMultiByte(CP_UTF8, 0, reinterpret_cast<LPCWSTR>(text.data()), static_cast<int>(text.size()),
                                out.data(), n, nullptr, nullptr);
        out.push_back('\0');
    } else {
        std::string text(reinterpret_cast<const char*>(p), size);
        text = text.substr(0, text.find('\0'));
        int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
        std::u16string wide(static_cast<size_t>(std::max(n, 0)), u'\0');
        if (n > 0)
            MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                reinterpret_cast<LPWSTR>(wide.data()), n);
        wide.push_back(u'\0');
        // Size in bytes, terminator included: "Hi" is 3 units and gives 6 bytes.
        out.assign(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
    }
    GlobalUnlock(source);
    return TextBlock(out);
}

} // namespace

// The caller holds Lock(). Only the window handles are cleared: the contents stay, and the
// clipboard remains open for its thread until CloseClipboard.
void ForgetClipboardLocked(Window* w)
{
    if (gOwner == w->handle)
        gOwner = nullptr;
    if (gOpenWindow == w->handle)
        gOpenWindow = nullptr;
}

} // namespace platuser

using namespace platuser;

extern "C" {

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes)
{
    if (bytes > (static_cast<SIZE_T>(1) << 40)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* block = new (std::nothrow) Block;
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    bool moveable = (flags & GMEM_MOVEABLE) != 0;
    // A moveable block of size 0 gets no data, since its handle is the record. A fixed block needs
    // an address to serve as its handle, so size 0 still allocates one byte.
    if (bytes > 0 || !moveable) {
        size_t n = bytes ? bytes : 1;
        block->data = static_cast<BYTE*>((flags & GMEM_ZEROINIT) ? std::calloc(1, n) : std::malloc(n));
        if (!block->data) {
            delete block;
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
    }
    block->size = bytes;
    block->flags = flags;
    void* handle = moveable ? static_cast<void*>(block) : static_cast<void*>(block->data);
    std::lock_guard<std::mutex> lock(gMemoryLock);
    Handles()[handle] = block;
    if (block->data)
        Data()[block->data] = block;
    return handle;
}

HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags)
{
    std::lock_guard<std::mutex> lock(gMemoryLock);
    Block* block = FindBlockLocked(mem);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    bool moveable = (block->flags & GMEM_MOVEABLE) != 0;
    // realloc may move the data, and whoever holds a lock still has the old address.
    if (moveable && block->locks > 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return nullptr;
    }
    // A fixed block's handle is its address, so it may grow only when the caller passes
    // GMEM_MOVEABLE and accepts a new handle. From 10 bytes, a request for 20 without the flag
    // fails and one for 5 goes on.
    if (!moveable && !(flags & GMEM_MOVEABLE) && bytes > block->size) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // realloc with size 0 may free the block and answer null, which would look like a failure
    // here.
    size_t n = bytes ? bytes : 1;
    auto* data = static_cast<BYTE*>(std::realloc(block->data, n));
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Clears only the added part, so it must run before size is updated: from 10 to 16 bytes it
    // zeroes bytes 10 to 15.
    if (bytes > block->size && (flags & GMEM_ZEROINIT))
        std::memset(data + block->size, 0, bytes - block->size);
    if (block->data)
        Data().erase(block->data);
    block->data = data;
    block->size = bytes;
    Data()[data] = block;
    if (moveable)
        return mem;
    // The address may have changed, so the handle map is keyed anew and the caller must go on with
    // the returned handle.
    Handles().erase(mem);
    Handles()[data] = block;
    return data;
}

LPVOID GlobalLock(HGLOBAL mem)
{
    std::lock_guard<std::mutex> lock(gMemoryLock);
    Block* block = FindBlockLocked(mem);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (!block->data)
        return nullptr;
    if (block->flags & GMEM_MOVEABLE)
        ++block->locks;
    return block->data;
}

// FALSE is also the answer when the last lock goes, with NO_ERROR set. After two locks the calls
// answer TRUE, then FALSE with NO_ERROR, then FALSE with ERROR_NOT_LOCKED.
BOOL GlobalUnlock(HGLOBAL mem)
{
    std::lock_guard<std::mutex> lock(gMemoryLock);
    Block* block = FindBlockLocked(mem);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!(block->flags & GMEM_MOVEABLE))
        return TRUE;
    if (block->locks == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    if (--block->locks > 0)
        return TRUE;
    SetLastError(NO_ERROR);
    return FALSE;
}

SIZE_T GlobalSize(HGLOBAL mem)
{
    std::lock_guard<std::mutex> lock(gMemoryLock);
    Block* block = FindBlockLocked(mem);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return block->size;
}

UINT GlobalFlags(HGLOBAL mem)
{
    std::lock_guard<std::mutex> lock(gMemoryLock);
    Block* block = FindBlockLocked(mem);
    if (!block)
        return 0x8000; // GMEM_INVALID_HANDLE
    UINT flags = block->locks & 0xFF;
    if (!block->data && (block->flags & GMEM_MOVEABLE))
        flags |= 0x4000; // GMEM_DISCARDED
    return flags;
}

HGLOBAL GlobalHandle(LPCVOID pointer)
{
    std::lock_guard<std::mutex> lock(gMemoryLock);
    // Finds only the start of a block; a pointer into its middle is not known.
    auto it = Data().find(const_cast<void*>(pointer));
    if (it == Data().end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    Block* block = it->second;
    return (block->flags & GMEM_MOVEABLE) ? static_cast<void*>(block) : static_cast<void*>(block->data);
}

// Null means success and the handle itself means failure. The lock count isn't consulted, so
// pointers from GlobalLock die with the block.
HGLOBAL GlobalFree(HGLOBAL mem)
{
    if (!mem)
        return nullptr;
    std::lock_guard<std::mutex> lock(gMemoryLock);
    Block* block = FindBlockLocked(mem);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return mem;
    }
    Handles().erase(mem);
    if (block->data)
        Data().erase(block->data);
    std::free(block->data);
    delete block;
    return nullptr;
}

UINT RegisterClipboardFormatA(LPCSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> lock(gNameLock);
    auto& names = Names();
    for (const Name& n : names)
        if (NameEquals(n.name, name))
            return n.value;
    // Values run from 0xC000 by position in the list, so entries must never be removed. The last
    // one given out is 0xC000 + 0x3FFE = 0xFFFE.
    if (names.size() >= 0x3FFF) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    UINT value = 0xC000 + static_cast<UINT>(names.size());
    names.push_back(Name{value, name});
    return value;
}

int GetClipboardFormatNameA(UINT format, LPSTR name, int maxCount)
{
    if (!name || maxCount <= 0)
        return 0;
    std::lock_guard<std::mutex> lock(gNameLock);
    for (const Name& n : Names())
        if (n.value == format) {
            // One byte is kept for the zero: "Rich Text" with maxCount 5 is cut to "Rich" and
            // answers 4.
            size_t len = std::min(n.name.size(), static_cast<size_t>(maxCount - 1));
            std::memcpy(name, n.name.data(), len);
            name[len] = 0;
            return static_cast<int>(len);
        }
    return 0;
}

BOOL OpenClipboard(HWND owner)
{
    std::lock_guard<std::mutex> lock(Lock());
    if (owner && !FindLocked(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The same thread may open again; that replaces the window and isn't counted, so one
    // CloseClipboard closes it.
    if (gOpenThread && !OpenedHere()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    gOpenThread = CurrentThreadId();
    gOpenWindow = owner;
    return TRUE;
}

BOOL CloseClipboard()
{
    std::lock_guard<std::mutex> lock(Lock());
    if (!OpenedHere()) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    gOpenThread = 0;
    gOpenWindow = nullptr;
    return TRUE;
}

BOOL EmptyClipboard()
{
    std::vector<Clip> old;
    HWND previousOwner;
    {
        std::lock_guard<std::mutex> lock(Lock());
        if (!OpenedHere()) {
            SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
            return FALSE;
        }
        // The contents are taken out under the lock, but the message is sent and the handles are
        // freed after it is released, because the old owner's handler may call clipboard functions
        // that take Lock() themselves.
        old.swap(gClips);
        previousOwner = gOwner;
        gOwner = gOpenWindow;
    }
    if (previousOwner && IsWindow(previousOwner))
        SendMessageA(previousOwner, WM_DESTROYCLIPBOARD, 0, 0);
    for (const Clip& c : old)
        FreeClip(c);
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data)
{
    if (format == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Clip replaced{0, nullptr, false};
    bool hadOld = false;
    {
        std::lock_guard<std::mutex> lock(Lock());
        if (!OpenedHere()) {
            SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
            return nullptr;
        }
        auto it = std::find_if(gClips.begin(), gClips.end(), [format](const Clip& c) { return c.format == format; });
        if (it != gClips.end()) {
            // Setting the same handle again must not free it, as the entry still uses it. A
            // different old handle is kept aside and freed after the lock is released.
            if (it->data != data) {
                replaced = *it;
                hadOld = true;
            }
            it->data = data;
            it->synthesized = false;
        } else {
            gClips.push_back(Clip{format, data, false});
        }
        // Text made from the other form is stale now.
        UINT other = format == CF_TEXT ? CF_UNICODETEXT : format == CF_UNICODETEXT ? CF_TEXT : 0;
        // Setting CF_TEXT drops a made CF_UNICODETEXT and the reverse; text the program set itself
        // stays. For other formats other is 0 and nothing matches.
        auto stale = std::find_if(gClips.begin(), gClips.end(),
                                  [other](const Clip& c) { return other && c.format == other && c.synthesized; });
        if (stale != gClips.end()) {
            Clip s = *stale;
            gClips.erase(stale);
            FreeClip(s);
        }
    }
    if (hadOld)
        FreeClip(replaced);
    return data;
}

// The handle still belongs to the clipboard. The caller must not free it, and it lasts until its
// format is replaced or the clipboard is emptied.
HANDLE GetClipboardData(UINT format)
{
    std::lock_guard<std::mutex> lock(Lock());
    if (!OpenedHere()) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    for (const Clip& c : gClips)
        if (c.format == format)
            return c.data;
    UINT from = (format == CF_TEXT || format == CF_OEMTEXT) ? CF_UNICODETEXT : format == CF_UNICODETEXT ? CF_TEXT : 0;
    if (!from)
        return nullptr;
    for (const Clip& c : gClips)
        if (c.format == from && c.data) {
            HANDLE made = Synthesize(format, c.data);
            // Kept so that the next request finds the same handle. The push may move the vector
            // and invalidate c, so the loop has to be left right after it.
            if (made)
                gClips.push_back(Clip{format, made, true});
            return made;
        }
    return nullptr;
}

// Needs no open clipboard and converts nothing; it counts text as available when GetClipboardData
// could make it from the other form.
BOOL IsClipboardFormatAvailable(UINT format)
{
    std::lock_guard<std::mutex> lock(Lock());
    for (const Clip& c : gClips) {
        if (c.format == format)
            return TRUE;
        if ((format == CF_TEXT || format == CF_OEMTEXT) && c.format == CF_UNICODETEXT)
            return TRUE;
        if (format == CF_UNICODETEXT && c.format == CF_TEXT)
            return TRUE;
    }
    return FALSE;
}

UINT EnumClipboardFormats(UINT format)
{
    std::lock_guard<std::mutex> lock(Lock());
    if (!OpenedHere()) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return 0;
    }
    // Zero also ends the enumeration, so the error is cleared to tell the end from a clipboard
    // that isn't open. Start with 0 and pass each answer back in; a format not in the list gives 0
    // too.
    SetLastError(NO_ERROR);
    size_t i = 0;
    if (format) {
        while (i < gClips.size() && gClips[i].format != format)
            ++i;
        if (i == gClips.size())
            return 0;
        ++i;
    }
    return i < gClips.size() ? gClips[i].format : 0;
}

int CountClipboardFormats()
{
    std::lock_guard<std::mutex> lock(Lock());
    return static_cast<int>(gClips.size());
}

HWND GetClipboardOwner()
{
    std::lock_guard<std::mutex> lock(Lock());
    return FindLocked(gOwner) ? gOwner : nullptr;
}

HWND GetOpenClipboardWindow()
{
    std::lock_guard<std::mutex> lock(Lock());
    return gOpenThread ? gOpenWindow : nullptr;
}
}
