/*
 * Gathers the settings of a screen recording: screen input, sound source, hot keys and a minimize
 * flag, on top of the writer's output settings. The constructor sets up AVI with PCM sound at 5
 * frames per second. Saving and loading go through the parts in one order, which has to stay the
 * same in both.
 */
#include "zkmedia/ScreenRecorderSetting.h"

#include "Property.h"

ZKMEDIA_PERSIST_IMPLEMENT(CScreenRecorderSetting)

namespace {
constexpr UCHAR kEnterKey = 13;
constexpr UCHAR kEndKey = 35;
constexpr UCHAR kSpaceKey = 32;
} // namespace

CScreenRecorderSetting::CScreenRecorderSetting() : mMinimizeWhenCapture(true)
{
    mVideoType.SetSplitterType(kSplitterAvi);
    mVideoType.GetAudioCodec().SetAudioType(kAudioTypePcm);
    // A reference, so the calls below change the settings held in mVideoType.
    CVideoOutput& output = mVideoType.GetVideoOutput();
    output.SetKeepFrameRate(false);
    output.SetKeepSize(true);
    output.SetFrameRate(5.0);
    mVideoType.GetWmCodec().SetVersion(9);
    static constexpr UCHAR kKeyCodes[kHotKeyCount] = {kEnterKey, kEndKey, kSpaceKey};
    // A new CHotKey starts with Alt on, so it is switched off here: the keys become Ctl+Enter,
    // Ctl+End and Ctl+Space.
    for (int i = 0; i < kHotKeyCount; ++i) {
        mHotKeys[i].SetCtl(true);
        mHotKeys[i].SetAlt(false);
        mHotKeys[i].SetShift(false);
        mHotKeys[i].SetKeyCode(kKeyCodes[i]);
    }
}

// The keys are listed one by one, so a larger kHotKeyCount needs more entries here; keys left out
// would be default ones, not copies.
CScreenRecorderSetting::CScreenRecorderSetting(const CScreenRecorderSetting& other)
    : CAudioWriter(other),
      mScreenInput(other.mScreenInput),
      mAudioSource(other.mAudioSource),
      mHotKeys{other.mHotKeys[0], other.mHotKeys[1], other.mHotKeys[2]},
      mMinimizeWhenCapture(other.mMinimizeWhenCapture)
{
}

CScreenRecorderSetting::~CScreenRecorderSetting() = default;

CScreenRecorderSetting& CScreenRecorderSetting::operator=(const CScreenRecorderSetting& other)
{
    CAudioWriter::operator=(other);
    mScreenInput = other.mScreenInput;
    mAudioSource = other.mAudioSource;
    for (int i = 0; i < kHotKeyCount; ++i)
        mHotKeys[i] = other.mHotKeys[i];
    mMinimizeWhenCapture = other.mMinimizeWhenCapture;
    return *this;
}

bool CScreenRecorderSetting::IsInstanceOf(LONG type)
{
    return type == kType || type == CAudioWriter::kType || CPersistObject::IsInstanceOf(type);
}

// The writer part is what gets cleaned; the screen input, sound source, hot keys and minimize flag
// keep their values.
void CScreenRecorderSetting::Clean()
{
    CAudioWriter::Clean();
}

void CScreenRecorderSetting::SaveSelf(CPersistStorage& storage)
{
    CAudioWriter::SaveSelf(storage);
    mScreenInput.Save(storage);
    mAudioSource.Save(storage);
    for (CHotKey& key : mHotKeys)
        key.Save(storage);
    storage.Save(mMinimizeWhenCapture);
}

void CScreenRecorderSetting::LoadSelf(CPersistStorage& storage)
{
    CAudioWriter::LoadSelf(storage);
    mScreenInput.Load(storage);
    mAudioSource.Load(storage);
    for (CHotKey& key : mHotKeys)
        key.Load(storage);
    bool minimize = false;
    storage.Load(minimize);
    mMinimizeWhenCapture = ValidateMinimizeWhenCapture(minimize);
}

CHotKey& CScreenRecorderSetting::GetHotKey(int index)
{
    // An index out of range gives the first key. The result is a reference, so changes made
    // through it reach the stored key.
    return mHotKeys[index >= 0 && index < kHotKeyCount ? index : 0];
}

ZKMEDIA_PROPERTY_SETTER(CScreenRecorderSetting, MinimizeWhenCapture, bool, kMinimizeWhenCaptureChanged)
