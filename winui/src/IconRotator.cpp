/*
 * Steps through a list of icons on a timer and tells listeners when the current one changes.
 * AddIcon fills the list, SetRotate starts or stops the timer, and Advance picks the next index.
 * SetCurrent then broadcasts kIconChanged, after which GetIcon and GetId give the new values. The
 * rotator owns the CRunIcon objects it makes and frees them in Reset.
 */
#include "zkwinui/IconRotator.h"

#include "plat/afx.h"

#include <new>

CRunIcon::CRunIcon() : mId(0), mIcon(nullptr) {}

CRunIcon::~CRunIcon() = default;

void CRunIcon::Load(ULONG id)
{
    mId = id;
    mIcon = ::LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCEA(id));
}

CIconRotator::CIconRotator() : mCurrent(-1), mRotating(false)
{
    mTimer.AddListener(this);
}

CIconRotator::~CIconRotator()
{
    mTimer.RemoveListener(this);
    Reset();
}

void CIconRotator::AddIcon(ULONG id)
{
    CRunIcon* icon = new (std::nothrow) CRunIcon;
    if (!icon)
        return;
    icon->Load(id);
    mIcons.Add(icon);
}

void CIconRotator::Reset()
{
    // The list holds bare pointers, so the icons must be deleted before it is emptied.
    for (int i = 0; i < mIcons.GetItemCount(); ++i)
        delete static_cast<CRunIcon*>(mIcons.GetAt(i));
    mIcons.RemoveAll();
}

void CIconRotator::SetRotate(bool rotate)
{
    if (rotate == mRotating)
        return;
    int count = mIcons.GetItemCount();
    // An empty list cannot rotate, which also keeps the division below from dividing by zero.
    if (rotate && count == 0)
        return;
    // Set before Advance, which reads it: a start moves on to the next icon, a stop goes back to
    // icon 0.
    mRotating = rotate;
    if (rotate) {
        Advance();
        // One full turn takes about 1000 timer units: 4 icons give a period of 250, 3 icons give
        // 333.
        StartTimer(1000 / static_cast<ULONG>(count));
    } else {
        StopTimer();
        Advance();
    }
}

void CIconRotator::Advance()
{
    // With three icons the index runs -1, 0, 1, 2 and then 0 again.
    if (mRotating && mCurrent + 1 >= 0 && mCurrent + 1 < mIcons.GetItemCount())
        SetCurrent(mCurrent + 1);
    else
        SetCurrent(0);
}

void CIconRotator::SetCurrent(int index)
{
    // An unchanged index sends no message, so a list of one icon does not notify on every tick.
    if (index == mCurrent)
        return;
    mCurrent = index;
    if (index >= 0 && index < mIcons.GetItemCount())
        Broadcast(kIconChanged, static_cast<CBroadcaster*>(this), nullptr);
}

CRunIcon* CIconRotator::GetRunIcon() const
{
    // Reset leaves mCurrent as it was, so it is checked against the present count.
    if (mCurrent < 0 || mCurrent >= mIcons.GetItemCount())
        return nullptr;
    return static_cast<CRunIcon*>(mIcons.GetAt(mCurrent));
}

ULONG CIconRotator::GetId() const
{
    CRunIcon* icon = GetRunIcon();
    return icon ? icon->GetId() : 0;
}

HICON CIconRotator::GetIcon() const
{
    CRunIcon* icon = GetRunIcon();
    return icon ? icon->GetIcon() : nullptr;
}

bool CIconRotator::ListenToMessage(LONG message, const void* p1, const void* p2)
{
    if (message == CTimer::kTimerFired)
        Advance();
    return CListener::ListenToMessage(message, p1, p2);
}
