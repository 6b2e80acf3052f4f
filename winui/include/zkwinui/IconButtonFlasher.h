// Makes a button's icon flash: every tick of its timer (500 ms while
// active) swaps the button's icon between the normal and the flash icon.
// Deactivating leaves the normal icon shown. The button is not owned; the
// icons are the shared ones LoadIcon gives. A copy has the same button and
// icons but a timer of its own, idle.
#pragma once

#include "zkwinui/ZkWinuiExport.h"
#include "zkwinui/Timer.h"

#include "zkbase/Broadcaster.h"

#include "plat/afx.h"

class ZKWINUI_API CIconButtonFlasher : public CListener {
public:
    enum { kFlashPeriod = 500 };

    CIconButtonFlasher();
    CIconButtonFlasher(const CIconButtonFlasher& other);
    CIconButtonFlasher& operator=(const CIconButtonFlasher& other);
    ~CIconButtonFlasher() override;

    // Shows the normal icon on the button when there is one. Call it
    // before SetIcons.
    void SetButton(CButton* button);
    // Loads both icons from the module that holds them and shows the
    // normal one.
    void SetIcons(unsigned int normalId, unsigned int flashId);
    void SetCurrent(HICON icon);
    // The flash icon after the normal one, else the normal one.
    void Flash();
    void Activate(bool on);

    bool ListenToMessage(LONG message, const void* p1, const void* p2) override;

    CButton* GetButton() const { return mButton; }
    HICON GetNormalIcon() const { return mNormalIcon; }
    HICON GetFlashIcon() const { return mFlashIcon; }
    HICON GetCurrentIcon() const { return mCurrentIcon; }
    CTimer& GetTimer() { return mTimer; }

protected:
    CTimer mTimer;
    CButton* mButton;
    HICON mNormalIcon;
    HICON mFlashIcon;
    HICON mCurrentIcon;
};
