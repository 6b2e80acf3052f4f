/*
 * Keeps the audio type of a codec compatible with the splitter type of the video type that
 * contains it. SetVideoType attaches to both objects and applies the rule at once; later splitter
 * changes arrive through Respond and apply it again. The objects are not owned: the pointers are
 * dropped when a broadcaster reports message 0.
 */
#include "zkmedia/AudioWriterMonitor2.h"

CAudioWriterMonitor2::CAudioWriterMonitor2()
    : mVideoType(nullptr), mAudioCodec(nullptr), mVideoTypeBroadcaster(nullptr), mAudioCodecBroadcaster(nullptr)
{
}

CAudioWriterMonitor2::CAudioWriterMonitor2(const CAudioWriterMonitor2& other)
    : CListener(other),
      mVideoType(other.mVideoType),
      mAudioCodec(other.mAudioCodec),
      mVideoTypeBroadcaster(other.mVideoTypeBroadcaster),
      mAudioCodecBroadcaster(other.mAudioCodecBroadcaster)
{
}

CAudioWriterMonitor2::~CAudioWriterMonitor2() = default;

CAudioWriterMonitor2& CAudioWriterMonitor2::operator=(const CAudioWriterMonitor2& other)
{
    CListener::operator=(other);
    mVideoType = other.mVideoType;
    mAudioCodec = other.mAudioCodec;
    mVideoTypeBroadcaster = other.mVideoTypeBroadcaster;
    mAudioCodecBroadcaster = other.mAudioCodecBroadcaster;
    return *this;
}

bool CAudioWriterMonitor2::ListenToMessage(LONG message, const void* p1, const void* p2)
{
    if (message == 0 && p1 != nullptr) {
        // The address is compared with the stored CBroadcaster pointer, because a base part may
        // lie at a different address than the whole object. The pointers are only cleared;
        // RemoveListener is not called on the sender.
        if (p1 == mVideoTypeBroadcaster) {
            mVideoType = nullptr;
            mVideoTypeBroadcaster = nullptr;
        }
        if (p1 == mAudioCodecBroadcaster) {
            mAudioCodec = nullptr;
            mAudioCodecBroadcaster = nullptr;
        }
    }
    return CListener::ListenToMessage(message, p1, p2);
}

bool CAudioWriterMonitor2::Respond(LONG what, CBroadcaster* sender, LPARAM a, LPARAM b)
{
    // Only the watched video type counts as sender. Messages from the codec, whose type is changed
    // from here, go on to the base class.
    if (what == CMediaInfo::kSplitterTypeChanged && sender != nullptr && sender == mVideoTypeBroadcaster) {
        UpdateAudioType();
        return true;
    }
    return CListener::Respond(what, sender, a, b);
}

void CAudioWriterMonitor2::SetVideoType(CVideoType* videoType)
{
    // The same pointer is not enough to stop: if listening has ended meanwhile, the code goes on
    // and attaches again.
    if (videoType == mVideoType && (videoType == nullptr || IsListeningTo(mVideoTypeBroadcaster)))
        return;
    // Detaches from the old object while its pointer is still held; the next lines overwrite it.
    if (mVideoType != nullptr && mVideoType != videoType && IsListeningTo(mVideoTypeBroadcaster))
        mVideoType->RemoveListener(this);
    mVideoType = videoType;
    mVideoTypeBroadcaster = videoType;
    if (videoType != nullptr && !IsListeningTo(videoType))
        videoType->AddListener(this);
    // The codec follows the video type, and null detaches from the old one. This comes before
    // Update, which would otherwise work on the previous codec.
    SetAudioCodec(videoType != nullptr ? &videoType->GetAudioCodec() : nullptr);
    Update();
}

void CAudioWriterMonitor2::SetAudioCodec(CAudioCodec* audioCodec)
{
    if (audioCodec == mAudioCodec && (audioCodec == nullptr || IsListeningTo(mAudioCodecBroadcaster)))
        return;
    if (mAudioCodec != nullptr && mAudioCodec != audioCodec && IsListeningTo(mAudioCodecBroadcaster))
        mAudioCodec->RemoveListener(this);
    mAudioCodec = audioCodec;
    mAudioCodecBroadcaster = audioCodec;
    if (audioCodec != nullptr && !IsListeningTo(audioCodec))
        audioCodec->AddListener(this);
}

void CAudioWriterMonitor2::Update()
{
    UpdateAudioType();
}

void CAudioWriterMonitor2::UpdateAudioType()
{
    if (mVideoType == nullptr || mAudioCodec == nullptr)
        return;
    switch (mVideoType->GetSplitterType()) {
    case kSplitterAvi:
        // AVI replaces only Vorbis, so a codec already set to PCM keeps PCM. The other listed
        // splitters force one type whatever was chosen.
        if (mAudioCodec->GetAudioType() == kAudioTypeVorbis)
            mAudioCodec->SetAudioType(kAudioTypeMp3);
        break;
    case kSplitterMpeg1:
        mAudioCodec->SetAudioType(kAudioTypeMp3);
        break;
    case kSplitterWindowsMedia:
        mAudioCodec->SetAudioType(kAudioTypeWindowsMediaV2);
        break;
    case kSplitterWav:
        mAudioCodec->SetAudioType(kAudioTypePcm);
        break;
    case kSplitterOgg:
        mAudioCodec->SetAudioType(kAudioTypeVorbis);
        break;
    // Any other splitter type leaves the codec as it is.
    default:
        break;
    }
}
