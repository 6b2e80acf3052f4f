// An icon that can turn through a set of icons on a timer, about one full
// turn a second. Each change of the current icon is broadcast.
#pragma once

#include "zkwinui/Timer.h"
#include "zkwinui/ZkWinuiExport.h"

#include "zkbase/Broadcaster.h"
#include "zkbase/PointerList.h"

#include "plat/user.h"

// One icon of the program's own resources. The handle is shared: it is not
// destroyed.
class ZKWINUI_API CRunIcon {
public:
    CRunIcon();
    virtual ~CRunIcon();

    void Load(ULONG id);
    ULONG GetId() const { return mId; }
    HICON GetIcon() const { return mIcon; }

private:
    ULONG mId;
    HICON mIcon;
};

// Starts still with no icon chosen. Rotating needs at least one icon:
// SetRotate(true) without icons does nothing.
class ZKWINUI_API CIconRotator : public CBroadcaster, public CListener {
public:
    enum { kIconChanged = 88342340 };

    CIconRotator();
    CIconRotator(const CIconRotator&) = delete;
    CIconRotator& operator=(const CIconRotator&) = delete;
    ~CIconRotator() override;

    void AddIcon(ULONG id);
    void Reset();
    void SetRotate(bool rotate);
    void Advance();
    void SetCurrent(int index);

    // Of the current icon: 0 and null when no icon is current.
    ULONG GetId() const;
    HICON GetIcon() const;
    int GetCurrent() const { return mCurrent; }
    bool IsRotating() const { return mRotating; }
    int GetIconCount() const { return mIcons.GetItemCount(); }

    bool ListenToMessage(LONG message, const void* p1, const void* p2) override;

protected:
    // The timer's switch; tests put a fake clock here.
    virtual void StartTimer(ULONG milliseconds) { mTimer.Activate(milliseconds); }
    virtual void StopTimer() { mTimer.Deactivate(); }

    CTimer mTimer;
    CPointerList mIcons;
    int mCurrent;
    bool mRotating;

private:
    CRunIcon* GetRunIcon() const;
};
