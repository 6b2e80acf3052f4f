/*
 * Describes the video to be produced: size, frame rate and scaling, with flags for keeping the
 * size or rate. It starts from a complete 320 by 240 setup, and ShortCut replaces size and rate
 * with those of a disc format. Minimum limits apply to width, height and frame rate.
 */
#include "zkmedia/VideoOutput.h"

#include "Property.h"

ZKMEDIA_PERSIST_IMPLEMENT(CVideoOutput)

CVideoOutput::CVideoOutput()
    : mKeepSize(false), mKeepFrameRate(false), mRegulateTimecode(true), mSizing(kSizeFree), mScaling(kVideoLetterBox)
{
    // These members belong to base classes, so they cannot stand in the initialiser list and are
    // assigned after the bases have set their own defaults.
    mWidth = 320;
    mHeight = 240;
    mAspectRatio = 4.0 / 3.0;
    mVideoType = kVideoTypeNotSet;
    mFrameRate = 29.97;
    mOriginalAspectRatio = 4.0 / 3.0;
}

CVideoOutput::CVideoOutput(const CVideoOutput& other)
    : CVideoInfo(other),
      mKeepSize(other.mKeepSize),
      mKeepFrameRate(other.mKeepFrameRate),
      mRegulateTimecode(other.mRegulateTimecode),
      mSizing(other.mSizing),
      mScaling(other.mScaling)
{
}

CVideoOutput::~CVideoOutput() = default;

CVideoOutput& CVideoOutput::operator=(const CVideoOutput& other)
{
    CVideoInfo::operator=(other);
    mKeepSize = other.mKeepSize;
    mKeepFrameRate = other.mKeepFrameRate;
    mRegulateTimecode = other.mRegulateTimecode;
    mSizing = other.mSizing;
    mScaling = other.mScaling;
    return *this;
}

bool CVideoOutput::IsInstanceOf(LONG type)
{
    return type == kType || type == CVideoInfo::kType || type == CImageInfo::kType || CPersistObject::IsInstanceOf(type);
}

void CVideoOutput::SaveSelf(CPersistStorage& storage)
{
    CVideoInfo::SaveSelf(storage);
    storage.Save(mKeepSize);
    storage.Save(mKeepFrameRate);
    storage.Save(mRegulateTimecode);
    storage.Save(mSizing);
    // Stored as a LONG, so LoadSelf must read it back through a LONG before casting.
    storage.Save(static_cast<LONG>(mScaling));
}

void CVideoOutput::LoadSelf(CPersistStorage& storage)
{
    CVideoInfo::LoadSelf(storage);
    storage.Load(mKeepSize);
    storage.Load(mKeepFrameRate);
    storage.Load(mRegulateTimecode);
    // Records before 2300 have no sizing field. Reading it anyway would use up bytes of the
    // scaling that follows, so the member keeps its present value.
    if (GetVersion() >= 2300)
        storage.Load(mSizing);
    LONG scaling = mScaling;
    storage.Load(scaling);
    mScaling = static_cast<TVideoScaling>(scaling);
}

USHORT CVideoOutput::ValidateWidth(USHORT value)
{
    return value < kMinSide ? kMinSide : value;
}

USHORT CVideoOutput::ValidateHeight(USHORT value)
{
    return value < kMinSide ? kMinSide : value;
}

double CVideoOutput::ValidateFrameRate(double value)
{
    // Written so that NaN also ends up as the minimum, as it fails the comparison.
    return value > kMinFrameRate ? value : kMinFrameRate;
}

void CVideoOutput::SideEffectSizingChanged()
{
    // With these two sizings the size is not free to follow the source, so the flag is switched
    // off.
    if (mSizing == kSizeCompressorFixed || mSizing == kSizeDv)
        SetKeepSize(false);
}

// Fills in size and rate for a disc format and television system. A DVD of kind 0 comes to 352 by
// 240 for NTSC and 352 by 288 otherwise, and kind 3 to 720 by 480 or 720 by 576. The other discs
// ignore the kind.
void CVideoOutput::ShortCut(EDiscType disc, ETvType tv, int kind)
{
    SetKeepSize(false);
    SetKeepFrameRate(false);
    SetRegulateTimecode(true);
    // Anything but kTvNtsc is treated as the 25 frame system, here and for the heights below.
    SetFrameRate(tv == kTvNtsc ? 29.97 : 25.0);

    const bool ntsc = tv == kTvNtsc;
    const USHORT fullHeight = ntsc ? 480 : 576;
    const USHORT halfHeight = ntsc ? 240 : 288;
    USHORT width = 0;
    USHORT height = 0;
    switch (disc) {
    case kDiscDvd: {
        // Kinds 0 and 1 share the width 352 and differ in height: only kind 0 takes the half
        // height.
        static constexpr USHORT kDvdWidths[] = {352, 352, 704, 720};
        if (kind < 0 || kind > 3)
            return;
        width = kDvdWidths[kind];
        height = kind == 0 ? halfHeight : fullHeight;
        break;
    }
    case kDiscSvcd:
        width = 480;
        height = fullHeight;
        break;
    case kDiscVcd:
        width = 352;
        height = halfHeight;
        break;
    case kDiscFullD1:
        width = 720;
        height = fullHeight;
        break;
    default:
        return;
    }
    SetWidth(width);
    SetHeight(height);
}

ZKMEDIA_PROPERTY_SETTER(CVideoOutput, KeepSize, bool, kKeepSizeChanged)
ZKMEDIA_PROPERTY_SETTER(CVideoOutput, KeepFrameRate, bool, kKeepFrameRateChanged)
ZKMEDIA_PROPERTY_SETTER(CVideoOutput, RegulateTimecode, bool, kRegulateTimecodeChanged)
ZKMEDIA_PROPERTY_SETTER(CVideoOutput, Sizing, ESizeType, kSizingChanged)
ZKMEDIA_PROPERTY_SETTER(CVideoOutput, Scaling, TVideoScaling, kScalingChanged)
