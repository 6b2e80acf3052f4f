// Global atoms and system-wide hot keys.
#include "UserInternal.h"

#include <algorithm>
#include <cstring>

namespace platuser {

namespace {

// Holds two process-wide tables: named atoms, guarded by gAtomLock, and registered hot keys,
// guarded by Lock(). RegisterHotKey reserves a key with the display backend and records it, and
// HotKeyPressedLocked matches key presses against the records and posts WM_HOTKEY to the queue
// stored there. Removal drops the record at once but defers the backend call until the lock is
// free.
struct Atom {
    ATOM atom;
    std::string name;
    // Number of adds not yet matched by a delete; the entry goes when it reaches zero.
    int count;
};

std::vector<Atom>& Atoms()
{
    // Allocated once and never freed, so the table stays usable while static objects are being
    // destroyed at exit.
    static auto* atoms = new std::vector<Atom>;
    return *atoms;
}
std::mutex gAtomLock;

struct HotKey {
    HWND hwnd;
    // Receives the messages. For a hot key without a window it also tells which thread registered
    // it.
    std::shared_ptr<ThreadQueue> queue;
    int id;
    UINT modifiers;
    UINT vk;
};

std::vector<HotKey>& HotKeys()
{
    static auto* keys = new std::vector<HotKey>;
    return *keys;
}

void DeferUngrabLocked(UINT mods, UINT vk)
{
    // The caller holds Lock(), so the backend call is queued to run later through RunDeferred.
    DeferLocked([mods, vk] {
        PlatDisplayBackend backend = Backend();
        if (backend.ungrabHotKey)
            backend.ungrabHotKey(mods, vk);
    });
}

// Integer atoms: MAKEINTATOM values and names of the form "#123".
bool IntegerAtom(LPCSTR name, ATOM* atom)
{
    if (IS_INTRESOURCE(name)) {
        *atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
        return true;
    }
    if (name[0] != '#' || !name[1])
        return false;
    unsigned long v = 0;
    for (const char* p = name + 1; *p; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        v = v * 10 + static_cast<unsigned long>(*p - '0');
        // Checking after each digit rejects values from MAXINTATOM up and stops long digit strings
        // from overflowing. For "#123" v goes 1, 12, 123.
        if (v >= MAXINTATOM)
            return false;
    }
    *atom = static_cast<ATOM>(v);
    return true;
}

UINT ModifierBits(BYTE mods)
{
    UINT m = 0;
    if (mods & kModAlt)
        m |= MOD_ALT;
    if (mods & kModControl)
        m |= MOD_CONTROL;
    if (mods & kModShift)
        m |= MOD_SHIFT;
    // The modifier byte is not consulted for the Windows keys; a negative key state means the key
    // is down.
    if (GetKeyState(VK_LWIN) < 0 || GetKeyState(VK_RWIN) < 0)
        m |= MOD_WIN;
    return m;
}

} // namespace

// Returns true when a hot key claims the press, even if no message is posted. The caller holds
// Lock().
bool HotKeyPressedLocked(UINT virtualKey, BYTE modifiers, bool repeat)
{
    UINT mods = ModifierBits(modifiers);
    for (const HotKey& k : HotKeys()) {
        // Modifiers must match exactly, so Ctrl+Alt+K does not trigger Ctrl+K. MOD_NOREPEAT is an
        // option rather than a key and is masked out.
        if (k.vk != virtualKey || (k.modifiers & ~static_cast<UINT>(MOD_NOREPEAT)) != mods)
            continue;
        // An automatic repeat is still claimed but posts nothing.
        if (repeat && (k.modifiers & MOD_NOREPEAT))
            return true;
        if (k.queue)
            PostLocked(*k.queue,
                       MSG{k.hwnd, WM_HOTKEY, static_cast<WPARAM>(k.id), MAKELPARAM(mods, virtualKey), TickNow(),
                           CursorPosLocked()});
        return true;
    }
    return false;
}

// Drops the hot keys tied to this window; those registered without a window stay.
void ForgetHotKeysLocked(Window* w)
{
    auto& keys = HotKeys();
    for (auto it = keys.begin(); it != keys.end();) {
        if (it->hwnd == w->handle) {
            DeferUngrabLocked(it->modifiers & ~static_cast<UINT>(MOD_NOREPEAT), it->vk);
            it = keys.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace platuser

using namespace platuser;

extern "C" {

ATOM GlobalAddAtomA(LPCSTR name)
{
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    ATOM atom;
    // Integer atoms stand for themselves and are neither stored nor counted.
    if (IntegerAtom(name, &atom)) {
        if (atom == 0)
            SetLastError(ERROR_INVALID_PARAMETER);
        return atom;
    }
    if (!*name || std::strlen(name) > 255) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> lock(gAtomLock);
    auto& atoms = Atoms();
    for (Atom& a : atoms)
        if (NameEquals(a.name, name)) {
            ++a.count;
            return a.atom;
        }
    // Takes the lowest free value, so deleted values are used again. The counter is wider than
    // ATOM; a 16-bit one would wrap after 0xFFFF and never end the loop.
    for (unsigned v = MAXINTATOM; v <= 0xFFFF; ++v) {
        bool used = std::any_of(atoms.begin(), atoms.end(), [v](const Atom& a) { return a.atom == v; });
        if (!used) {
            atoms.push_back(Atom{static_cast<ATOM>(v), name, 1});
            return static_cast<ATOM>(v);
        }
    }
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
}

// Looks a name up without raising its count.
ATOM GlobalFindAtomA(LPCSTR name)
{
    if (!name)
        return 0;
    ATOM atom;
    if (IntegerAtom(name, &atom))
        return atom;
    std::lock_guard<std::mutex> lock(gAtomLock);
    for (const Atom& a : Atoms())
        if (NameEquals(a.name, name))
            return a.atom;
    return 0;
}

// Returns 0 on success and the atom itself on failure. Integer atoms succeed at once, having no
// entry to release.
ATOM GlobalDeleteAtom(ATOM atom)
{
    if (atom < MAXINTATOM)
        return 0;
    std::lock_guard<std::mutex> lock(gAtomLock);
    auto& atoms = Atoms();
    for (auto it = atoms.begin(); it != atoms.end(); ++it)
        if (it->atom == atom) {
            if (--it->count == 0)
                atoms.erase(it);
            return 0;
        }
    SetLastError(ERROR_INVALID_HANDLE);
    return atom;
}

UINT GlobalGetAtomNameA(ATOM atom, LPSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    std::string name;
    if (atom == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (atom < MAXINTATOM) {
        name = "#" + std::to_string(atom);
    } else {
        std::lock_guard<std::mutex> lock(gAtomLock);
        for (const Atom& a : Atoms())
            if (a.atom == atom)
                name = a.name;
        // Empty names are refused when added, so an empty string here means the atom was not
        // found.
        if (name.empty()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
    }
    // Cuts the name to leave room for the terminator: "#1234" with size 4 becomes "#12", and 3 is
    // returned.
    size_t n = std::min(name.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, name.data(), n);
    buffer[n] = 0;
    return static_cast<UINT>(n);
}

BOOL RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT virtualKey)
{
    std::shared_ptr<ThreadQueue> queue;
    if (!hwnd)
        queue = CurrentQueue();
    UINT mods = modifiers & (MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN);
    // Needs Lock() held. A conflict is either the same key combination anywhere or the same id for
    // the same window; without a window, ids are separate for each thread's queue.
    auto taken = [&]() {
        for (const HotKey& k : HotKeys())
            if ((k.vk == virtualKey && (k.modifiers & ~static_cast<UINT>(MOD_NOREPEAT)) == mods) ||
                (k.hwnd == hwnd && k.id == id && (hwnd || k.queue == queue)))
                return true;
        return false;
    };
    {
        std::lock_guard<std::mutex> lock(Lock());
        if (hwnd) {
            Window* w = FindLocked(hwnd);
            if (!w || !w->queue) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return FALSE;
            }
            if (w->threadId != CurrentThreadId()) {
                SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
                return FALSE;
            }
            queue = w->queue;
        }
        if (taken()) {
            SetLastError(ERROR_HOTKEY_ALREADY_REGISTERED);
            return FALSE;
        }
    }
    // The backend is called between two locked blocks, so it never runs with Lock() held.
    PlatDisplayBackend backend = Backend();
    if (backend.grabHotKey && !backend.grabHotKey(mods, virtualKey)) {
        SetLastError(ERROR_HOTKEY_ALREADY_REGISTERED);
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> lock(Lock());
        // While the lock was free, the window may have gone or another thread may have registered
        // the key, so both are checked again before storing.
        bool gone = hwnd && !FindLocked(hwnd);
        if (!gone && !taken()) {
            HotKeys().push_back(HotKey{hwnd, queue, id, modifiers & (mods | MOD_NOREPEAT), virtualKey});
            return TRUE;
        }
    }
    // The record was not stored, so the grab taken above is given back.
    if (backend.ungrabHotKey)
        backend.ungrabHotKey(mods, virtualKey);
    SetLastError(ERROR_HOTKEY_ALREADY_REGISTERED);
    return FALSE;
}

BOOL UnregisterHotKey(HWND hwnd, int id)
{
    std::shared_ptr<ThreadQueue> queue = hwnd ? nullptr : CurrentQueue();
    bool found = false;
    {
        std::lock_guard<std::mutex> lock(Lock());
        auto& keys = HotKeys();
        for (auto it = keys.begin(); it != keys.end(); ++it)
            if (it->hwnd == hwnd && it->id == id && (hwnd || it->queue == queue)) {
                DeferUngrabLocked(it->modifiers & ~static_cast<UINT>(MOD_NOREPEAT), it->vk);
                keys.erase(it);
                found = true;
                break;
            }
    }
    // Runs the queued ungrab now that the lock is released.
    RunDeferred();
    if (!found)
        SetLastError(ERROR_HOTKEY_NOT_REGISTERED);
    return found ? TRUE : FALSE;
}
}
