/*
 * Keeps a position and size in four values of the skin folder's INI file. The object listens to
 * the folder that was current when it was made: kLoadAll leads to Load and kSaveAll to Save. The
 * window variant fills the fields from a window and moves that window after loading.
 */
#include "zkwinui/SkinLocation.h"

#include "zkwinui/SkinFolder.h"
#include "zkwinui/WindowsUtils.h"

namespace {

CIniProfile* ProfileOf(CSkinFolder* folder)
{
    return folder ? folder->GetIniFile() : nullptr;
}

} // namespace

CSkinLocation::CSkinLocation(const char* name)
    : mLeftValue(name, "Left", ProfileOf(CSkinFolder::sSkinFolder)),
      mTopValue(name, "Top", ProfileOf(CSkinFolder::sSkinFolder)),
      mWidthValue(name, "Width", ProfileOf(CSkinFolder::sSkinFolder)),
      mHeightValue(name, "Height", ProfileOf(CSkinFolder::sSkinFolder)), mFolder(CSkinFolder::sSkinFolder)
{
    // Without a folder at this moment the object does not listen to one created later.
    if (mFolder)
        mFolder->AddListener(this);
}

CSkinLocation::~CSkinLocation()
{
    if (mFolder)
        mFolder->RemoveListener(this);
}

bool CSkinLocation::ListenToMessage(LONG message, const void* p1, const void* p2)
{
    switch (message) {
    case CSkinFolder::kLoadAll:
        Load();
        return true;
    case CSkinFolder::kSaveAll:
        Save();
        return true;
    case 0:
        // Message 0 from the folder itself cuts the link: the values let go of its INI file, and
        // the destructor no longer calls RemoveListener on it. The cast matters because p1 is a
        // bare address, and a base part may lie elsewhere than the whole object.
        if (mFolder && p1 == static_cast<const CBroadcaster*>(mFolder)) {
            for (CRegistry* value : {&mLeftValue, &mTopValue, &mWidthValue, &mHeightValue})
                value->SetIniFile(nullptr);
            mFolder = nullptr;
        }
        break;
    default:
        break;
    }
    return CListener::ListenToMessage(message, p1, p2);
}

bool CSkinLocation::Load()
{
    if (!CSkinFolder::sSkinFolder)
        return false;
    mLeft = mLeftValue.GetValue(mLeft);
    mTop = mTopValue.GetValue(mTop);
    mWidth = mWidthValue.GetValue(mWidth);
    mHeight = mHeightValue.GetValue(mHeight);
    return true;
}

bool CSkinLocation::Save()
{
    if (!CSkinFolder::sSkinFolder)
        return false;
    // Writes the fields as they stand; after a window has moved, GetWindowInfo must run first.
    mLeftValue.SetValue(mLeft);
    mTopValue.SetValue(mTop);
    mWidthValue.SetValue(mWidth);
    mHeightValue.SetValue(mHeight);
    return true;
}

CSkinWindowLocation::CSkinWindowLocation(const char* name, CWnd* window) : CSkinLocation(name), mWindow(window) {}

CSkinWindowLocation::~CSkinWindowLocation() = default;

void CSkinWindowLocation::SetWindow(CWnd* window)
{
    mWindow = window;
    GetWindowInfo();
}

void CSkinWindowLocation::GetWindowInfo()
{
    if (!mWindow || !mWindow->GetSafeHwnd())
        return;
    CRect rect;
    // On failure the fields keep their former values.
    if (!UWindowsUtils::GetInParentRect(mWindow, &rect))
        return;
    // A negative coordinate wraps here and is restored by the cast to int in Load: with a 32-bit
    // ULONG, -8 becomes 4294967288 and then -8 again.
    mLeft = static_cast<ULONG>(rect.left);
    mTop = static_cast<ULONG>(rect.top);
    mWidth = static_cast<ULONG>(rect.right - rect.left);
    mHeight = static_cast<ULONG>(rect.bottom - rect.top);
}

bool CSkinWindowLocation::Load()
{
    // Checked first, so the fields are not overwritten when there is no window to move.
    if (!mWindow || !mWindow->GetSafeHwnd())
        return false;
    if (!CSkinLocation::Load())
        return false;
    mWindow->MoveWindow(static_cast<int>(mLeft), static_cast<int>(mTop), static_cast<int>(mWidth),
                        static_cast<int>(mHeight), TRUE);
    return true;
}
