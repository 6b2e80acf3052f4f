/*
 * Registers system-wide hot keys for a window and turns a pressed key's id back into the caller's
 * flag. Add makes the id from the flag and stores both in an entry; Process looks the id up and
 * broadcasts the flag. Each entry owns its registration, so deleting entries, in Reset or the
 * destructor, releases the keys.
 */
#include "zksystem/HotKeyListener.h"

#include "plat/kernel/error.h"
#include "plat/user/error.h"
#include "plat/user/hotkey.h"

#include <cstdint>
#include <new>

namespace {

// One registered key. It gives back only a registration of its own, so an
// entry whose registration failed leaves another entry's key alone.
struct CHotKeyEntry {
    CHotKeyEntry(HWND window, int id, ULONG flag, bool registered)
        : mWindow(window), mId(id), mFlag(flag), mRegistered(registered)
    {
    }
    ~CHotKeyEntry()
    {
        if (mRegistered)
            UnregisterHotKey(mWindow, mId);
    }

    HWND mWindow;
    int mId;
    ULONG mFlag;
    bool mRegistered;
};

} // namespace

CHotKeyListener::CHotKeyListener() : mWindow(nullptr) {}

CHotKeyListener::~CHotKeyListener()
{
    Reset();
}

bool CHotKeyListener::Add(ULONG flag, bool ctrl, bool alt, bool shift, unsigned char virtualKey)
{
    ULONG low = flag & 0xFFFF;
    // The low word must be a valid integer atom, from 1 to 0xBFFF. This also keeps 0 free as
    // GetFlagById's "not found".
    if (low == 0 || low >= MAXINTATOM) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // An integer atom's value is the number itself, so flag 0x10005 gets id 5, and flags with
    // equal low words share an id.
    int id = GlobalAddAtomA(MAKEINTATOM(low));
    UINT modifiers = (ctrl ? MOD_CONTROL : 0) | (alt ? MOD_ALT : 0) | (shift ? MOD_SHIFT : 0);
    bool registered = id != 0 && RegisterHotKey(mWindow, id, modifiers, virtualKey);
    auto* entry = new (std::nothrow) CHotKeyEntry(mWindow, id, flag, registered);
    if (!entry) {
        if (registered)
            UnregisterHotKey(mWindow, id);
        return false;
    }
    if (mEntries.Add(entry) < 0) {
        // The entry's destructor also gives the key back.
        delete entry;
        return false;
    }
    return registered;
}

void CHotKeyListener::Reset()
{
    for (int i = mEntries.GetItemCount() - 1; i >= 0; --i)
        delete static_cast<CHotKeyEntry*>(mEntries.GetAt(i));
    mEntries.RemoveAll();
}

ULONG CHotKeyListener::GetFlagById(int id) const
{
    for (int i = 0; i < mEntries.GetItemCount(); ++i) {
        auto* entry = static_cast<const CHotKeyEntry*>(mEntries.GetAt(i));
        if (entry->mId == id)
            return entry->mFlag;
    }
    return 0;
}

void CHotKeyListener::Process(int id)
{
    ULONG flag = GetFlagById(id);
    // The flag travels in the pointer argument as a number, not as an address.
    if (flag != 0)
        Broadcast(ZK_HOTKEY_PRESSED, reinterpret_cast<const void*>(static_cast<uintptr_t>(flag)), nullptr);
}
