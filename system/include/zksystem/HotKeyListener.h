#pragma once

#include "zksystem/ZkSystemExport.h"

#include "plat/user/types.h"
#include "zkbase/Broadcaster.h"

// Broadcast when a registered hot key is pressed: p1 carries the entry's
// flag as a value, p2 is null.
#define ZK_HOTKEY_PRESSED 43334953

// System-wide hot keys of one window. The owner hands every WM_HOTKEY's id
// to Process, which broadcasts the flag the key was added with.
class ZKSYSTEM_API CHotKeyListener : public CBroadcaster {
public:
    CHotKeyListener();
    ~CHotKeyListener() override;

    // The window that later entries are registered for.
    void SetWindow(HWND window) { mWindow = window; }
    HWND GetWindow() const { return mWindow; }

    // Registers the key under the id flag & 0xFFFF. An id outside the
    // integer-atom range (0, or 0xC000 and above) is refused: no entry, false,
    // and ERROR_INVALID_PARAMETER. A key the system will not register (taken
    // by another program) is kept as an entry that never fires; the answer is
    // then false as well.
    bool Add(ULONG flag, bool ctrl, bool alt, bool shift, unsigned char virtualKey);
    // Unregisters and deletes every entry.
    void Reset();
    // The flag of the first entry with the id; 0 when none has it.
    ULONG GetFlagById(int id) const;
    void Process(int id);

    int GetCount() const { return mEntries.GetItemCount(); }

private:
    CHotKeyListener(const CHotKeyListener&) = delete;
    CHotKeyListener& operator=(const CHotKeyListener&) = delete;

    HWND mWindow;
    CPointerList mEntries;
};
