/*
 * Makes a button blink by swapping two icons each time a timer fires. SetButton and SetIcons may
 * come in either order, since each shows the normal icon once both parts are known. Activate
 * starts the timer, its messages reach Flash through ListenToMessage, and mCurrentIcon records
 * which icon is due next.
 */
#include "zkwinui/IconButtonFlasher.h"

CIconButtonFlasher::CIconButtonFlasher()
    : mButton(nullptr), mNormalIcon(nullptr), mFlashIcon(nullptr), mCurrentIcon(nullptr)
{
    mTimer.AddListener(this);
}

CIconButtonFlasher::CIconButtonFlasher(const CIconButtonFlasher& other)
    : CListener(other), mButton(other.mButton), mNormalIcon(other.mNormalIcon), mFlashIcon(other.mFlashIcon),
      mCurrentIcon(other.mCurrentIcon)
{
    // The timer is not copied: the new object listens to its own, which this constructor does not
    // start.
    mTimer.AddListener(this);
}

// Takes over the button and icons but leaves this object's timer, and its registration there, as
// they were.
CIconButtonFlasher& CIconButtonFlasher::operator=(const CIconButtonFlasher& other)
{
    if (this != &other) {
        CListener::operator=(other);
        mButton = other.mButton;
        mNormalIcon = other.mNormalIcon;
        mFlashIcon = other.mFlashIcon;
        mCurrentIcon = other.mCurrentIcon;
    }
    return *this;
}

CIconButtonFlasher::~CIconButtonFlasher()
{
    mTimer.Deactivate();
    mTimer.RemoveListener(this);
}

void CIconButtonFlasher::SetButton(CButton* button)
{
    mButton = button;
    if (mButton && mNormalIcon)
        SetCurrent(mNormalIcon);
}

void CIconButtonFlasher::SetIcons(unsigned int normalId, unsigned int flashId)
{
    auto load = [](unsigned int id) {
        LPCSTR name = MAKEINTRESOURCEA(id);
        // The module is looked up by resource, so the icon may also come from an extension DLL.
        // Icons from LoadIcon are shared and need no destroying.
        return ::LoadIconA(AfxFindResourceHandle(name, RT_GROUP_ICON), name);
    };
    mNormalIcon = load(normalId);
    mFlashIcon = load(flashId);
    SetCurrent(mNormalIcon);
}

void CIconButtonFlasher::SetCurrent(HICON icon)
{
    if (mButton && mButton->GetSafeHwnd())
        mButton->SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
    // Recorded even without a button window, so the alternation goes on.
    mCurrentIcon = icon;
}

void CIconButtonFlasher::Flash()
{
    SetCurrent(mCurrentIcon == mNormalIcon ? mFlashIcon : mNormalIcon);
}

void CIconButtonFlasher::Activate(bool on)
{
    if (on) {
        mTimer.Activate(kFlashPeriod);
        return;
    }
    // The timer stops first; the normal icon then replaces the flash icon if that was showing.
    mTimer.Deactivate();
    SetCurrent(mNormalIcon);
}

bool CIconButtonFlasher::ListenToMessage(LONG message, const void* p1, const void* p2)
{
    if (message == CTimer::kTimerFired) {
        Flash();
        return true;
    }
    return CListener::ListenToMessage(message, p1, p2);
}
