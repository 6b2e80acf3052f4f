/*
 * Adjusts the settings of a video writer whenever one of them changes, so that codec, frame size,
 * frame rate, file extension and Windows Media profile fit together. SetMedia binds a media object
 * along with its codec and output; their broadcasts then reach Respond, which picks the update to
 * run. The updates write back to the same objects, so a correction can re-enter the monitor, and
 * they are built to settle on values that need no further change. The Windows Media monitor adds
 * the profile and its bitrate on top of the base behaviour.
 */
#include "zkpanels/VideoWriterMonitor.h"

#include "zkpanels/ModelBinding.h"

#include "zkengine/DirectShowSystem.h"
#include "zkengine/DxCompressor.h"
#include "zkengine/WmProfile.h"
#include "zkmedia/PersistFile.h"
#include "zkmedia/VideoInput.h"
#include "zkmedia/VideoType.h"
#include "zkmedia/WmCodec.h"

#include <cstring>

namespace {

const unsigned long kDefaultWmBitrate = 0x20000;

// The DV frame rate nearest the one asked for: NTSC above 27.5, else PAL.
double DvFrameRate(double rate)
{
    // Both results map to themselves, so correcting a rate that was already corrected changes
    // nothing. A rate of 30 becomes 29.97, while 24 and exactly 27.5 become 25.
    return rate > 27.5 ? 29.97 : 25.0;
}

// Up to the next multiple of the block; a side that would pass the 16-bit
// limit goes down to the last multiple below it instead of wrapping.
USHORT FitToBlock(USHORT side, unsigned short block)
{
    // The block must not be zero. With a block of 16, 721 becomes 736 / 16 * 16 = 736; 65530 would
    // become 65536, so it drops to 65520 instead. The sum is taken in unsigned long so that it can
    // exceed 16 bits.
    const unsigned long up = (static_cast<unsigned long>(side) + block - 1) / block * block;
    if (up <= 0xFFFF)
        return USHORT(up);
    return USHORT(0xFFFF / block * block);
}

// A compressor the catalogue can write into `type`, by name; null otherwise.
CVideoCompressor* WritableByName(CDirectShowSystem* system, const CString& name, ESplitterType type)
{
    if (name.IsEmpty())
        return nullptr;
    CVideoCompressor* compressor = system->FindVideoCompressor(static_cast<const char*>(name));
    return compressor && compressor->GetMuxSupport(type) == kMuxSupported ? compressor : nullptr;
}

} // namespace

// The video writer monitor.

CVideoWriterMonitor3::CVideoWriterMonitor3()
    : mInput(nullptr), mMedia(nullptr), mFile(nullptr), mCodec(nullptr), mOutput(nullptr)
{
}

CVideoWriterMonitor3::~CVideoWriterMonitor3() = default;

void CVideoWriterMonitor3::SetMedia(CVideoType* media)
{
    if (!ZkPanels::Rebind(this, mMedia, media))
        return;
    // mMedia is already the new object here, which matters because binding the codec runs
    // UpdateVideoCodec, and that reads the container type from mMedia.
    SetVideoCodec(media ? &media->GetVideoCodec() : nullptr);
    SetVideoOutput(media ? &media->GetVideoOutput() : nullptr);
    Update();
}

// The codec name is settled before the output is updated, because the size and rate rules come
// from the compressor found under that name.
void CVideoWriterMonitor3::SetVideoCodec(CVideoCodec* codec)
{
    if (!ZkPanels::Rebind(this, mCodec, codec))
        return;
    UpdateVideoCodec();
    UpdateVideoOutputPerDisplayName();
}

void CVideoWriterMonitor3::SetVideoOutput(CVideoOutput* output)
{
    if (ZkPanels::Rebind(this, mOutput, output))
        UpdateVideoOutputPerDisplayName();
}

// Binding a file does not change its extension; that waits for the next UpdateFile, run by Update
// or by a change of splitter type.
void CVideoWriterMonitor3::SetFile(CPersistFile* file)
{
    ZkPanels::Rebind(this, mFile, file);
}

void CVideoWriterMonitor3::SetVideoInput(CVideoInput* input)
{
    ZkPanels::Rebind(this, mInput, input);
}

// True when the pass-through codec is chosen and the media can take the input without encoding.
// UpdateVideoCodec then stops early, so the pass-through name is not replaced by a real
// compressor.
bool CVideoWriterMonitor3::Remux() const
{
    return mMedia && std::strcmp(mMedia->GetVideoCodec().GetDisplayName(), kPassThroughCodecName) == 0 &&
           mMedia->CanRemuxOnly(mInput);
}

// Looks the compressor up by the codec's current name on each call, so no pointer is kept that a
// renamed codec would leave out of date. Null means no system, no codec or no compressor of that
// name.
CVideoCompressor* CVideoWriterMonitor3::GetCompressor() const
{
    CDirectShowSystem* system = CDirectShowSystem::sSystem;
    if (!system || !mCodec)
        return nullptr;
    const CString name = mCodec->GetDisplayName();
    return system->FindVideoCompressor(static_cast<const char*>(name));
}

bool CVideoWriterMonitor3::IsDv() const
{
    CVideoCompressor* compressor = GetCompressor();
    return compressor && compressor->IsDv();
}

ESplitterType CVideoWriterMonitor3::GetSplitterType() const
{
    return mMedia ? mMedia->GetSplitterType() : kSplitterAvi;
}

// Returns 0 until both input and output are bound. With keep size set, the input's width counts
// and the output's own width is ignored.
unsigned short CVideoWriterMonitor3::GetTargetWidth() const
{
    if (!mInput || !mOutput)
        return 0;
    return mOutput->GetKeepSize() ? mInput->GetVideoInfo().GetWidth() : mOutput->GetWidth();
}

unsigned short CVideoWriterMonitor3::GetTargetHeight() const
{
    if (!mInput || !mOutput)
        return 0;
    return mOutput->GetKeepSize() ? mInput->GetVideoInfo().GetHeight() : mOutput->GetHeight();
}

// Extensions come without a dot. Types not listed, such as kSplitterOgg, give an empty string, as
// does having no media.
CString CVideoWriterMonitor3::GetFileExtension() const
{
    if (!mMedia)
        return "";
    switch (mMedia->GetSplitterType()) {
    case kSplitterAvi: return "avi";
    case kSplitterMpeg1:
    case kSplitterMpeg2: return "mpg";
    case kSplitterWindowsMedia: return "wmv";
    case kSplitterWav: return "wav";
    case kSplitterQuickTime: return "mov";
    case kSplitterDvFile: return "dv";
    case kSplitterMp4: return "mp4";
    case kSplitterDivX: return "divx";
    case kSplitterXviD: return "xvid";
    case kSplitterMatroska: return "mkv";
    default: return "";
    }
}

void CVideoWriterMonitor3::Update()
{
    UpdateFile();
}

void CVideoWriterMonitor3::UpdateFile()
{
    if (mFile)
        mFile->ReplaceExtension(GetFileExtension());
}

// Makes sure the named codec can be written into the current container. A supported one stays as
// it is; otherwise the fallbacks are tried in turn, and if none fits the name is left alone.
void CVideoWriterMonitor3::UpdateVideoCodec()
{
    CDirectShowSystem* system = CDirectShowSystem::sSystem;
    if (!system || !mCodec || Remux())
        return;
    const ESplitterType type = GetSplitterType();
    CVideoCompressor* compressor = GetCompressor();
    // A compressor that exists but cannot go into this container is treated as not found, so the
    // fallbacks below apply.
    if (compressor && compressor->GetMuxSupport(type) != kMuxSupported)
        compressor = nullptr;
    // The compressor of the stored video type, else the Motion JPEG one,
    // else the first the container takes.
    if (!compressor)
        compressor = WritableByName(system, system->FindVideoCodec(mCodec->GetTempVideoType()), type);
    if (!compressor)
        compressor = WritableByName(system, system->FindVideoCodec(kVideoTypeMotionJpeg), type);
    if (!compressor)
        compressor = system->FindVideoCompressor(type);
    if (compressor && mCodec)
        mCodec->SetDisplayName(compressor->GetDisplayName());
}

// Derives the output's sizing mode, size and frame rate from the compressor. Without a compressor
// the output is left untouched.
void CVideoWriterMonitor3::UpdateVideoOutputPerDisplayName()
{
    if (!mOutput)
        return;
    CVideoCompressor* compressor = GetCompressor();
    if (!compressor)
        return;
    // Each change is heard again here; every step checks the output is
    // still bound.
    if (compressor->IsDv()) {
        mOutput->SetSizing(kSizeDv);
        if (mOutput)
            mOutput->SetKeepFrameRate(false);
        // The rate is read again after keep frame rate is switched off, so the correction starts
        // from the output's current value.
        if (mOutput)
            mOutput->SetFrameRate(DvFrameRate(mOutput->GetFrameRate()));
        return;
    }
    const unsigned short block = compressor->GetBlockSize();
    // A zero block size means the compressor fixes the size itself. Leaving here also keeps the
    // zero out of the division in FitToBlock.
    if (block == 0) {
        mOutput->SetSizing(kSizeCompressorFixed);
        return;
    }
    mOutput->SetSizing(kSizeFree);
    if (!mOutput)
        return;
    const USHORT width = FitToBlock(mOutput->GetWidth(), block);
    const USHORT height = FitToBlock(mOutput->GetHeight(), block);
    // Ends the re-entry: a fitted size is already a multiple of the block, so the next pass gets
    // the same numbers and stops. 720x480 with a block of 16 leaves here at once.
    if (width == mOutput->GetWidth() && height == mOutput->GetHeight())
        return;
    // Keep size has to go, because GetTargetWidth and GetTargetHeight would otherwise go on
    // returning the input's size and ignore the fitted one.
    mOutput->SetKeepSize(false);
    if (mOutput)
        mOutput->SetWidth(width);
    if (mOutput)
        mOutput->SetHeight(height);
}

void CVideoWriterMonitor3::UpdateVideoOutputPerFrameRate()
{
    if (mOutput && IsDv())
        mOutput->SetFrameRate(DvFrameRate(mOutput->GetFrameRate()));
}

void CVideoWriterMonitor3::UpdateVideoOutputPerKeepFrameRate()
{
    if (mOutput && IsDv())
        mOutput->SetKeepFrameRate(false);
}

// Each bound pointer is compared with the departing object and cleared if it matches, before the
// base class handles the message.
bool CVideoWriterMonitor3::ListenToMessage(LONG message, const void* p1, const void* p2)
{
    if (message == 0) {
        ZkPanels::ForgetIfGone(mInput, p1);
        ZkPanels::ForgetIfGone(mMedia, p1);
        ZkPanels::ForgetIfGone(mFile, p1);
        ZkPanels::ForgetIfGone(mCodec, p1);
        ZkPanels::ForgetIfGone(mOutput, p1);
    }
    return CListener::ListenToMessage(message, p1, p2);
}

bool CVideoWriterMonitor3::Respond(LONG what, CBroadcaster* sender, LPARAM a, LPARAM b)
{
    // The sender is checked because several objects report here and the same event can have
    // another meaning from another source. The null tests keep a null sender from matching an
    // unbound pointer.
    const bool fromCodec = mCodec && sender == static_cast<CBroadcaster*>(mCodec);
    const bool fromOutput = mOutput && sender == static_cast<CBroadcaster*>(mOutput);
    const bool fromMedia = mMedia && sender == static_cast<CBroadcaster*>(mMedia);
    if (what == 1 && (fromCodec || fromOutput)) {
        UpdateVideoOutputPerDisplayName();
        return true;
    }
    // The codec is checked again because the new container may not accept it, and the file
    // extension follows the container.
    if (what == CMediaInfo::kSplitterTypeChanged && fromMedia) {
        UpdateVideoCodec();
        UpdateFile();
        return true;
    }
    if (what == CVideoCodec::kDisplayNameChanged && fromCodec) {
        UpdateVideoOutputPerDisplayName();
        return true;
    }
    // Unlike the cases above, these events still go on to the base class after they are handled.
    if (fromOutput) {
        switch (what) {
        case CImageInfo::kWidthChanged:
        case CImageInfo::kHeightChanged:
        case CVideoOutput::kKeepSizeChanged: UpdateVideoOutputPerDisplayName(); break;
        case CVideoInfo::kFrameRateChanged: UpdateVideoOutputPerFrameRate(); break;
        case CVideoOutput::kKeepFrameRateChanged: UpdateVideoOutputPerKeepFrameRate(); break;
        default: break;
        }
    }
    return CListener::Respond(what, sender, a, b);
}

// The Windows Media writer monitor.

CWmVideoWriterMonitor::CWmVideoWriterMonitor(bool audioOnly) : mAudioOnly(audioOnly), mWmCodec(nullptr) {}

CWmVideoWriterMonitor::~CWmVideoWriterMonitor() = default;

void CWmVideoWriterMonitor::SetMedia(CVideoType* media)
{
    // The base method returns nothing, so the test for an unchanged media is made here, before the
    // base call replaces mMedia.
    if (media == mMedia)
        return;
    CVideoWriterMonitor3::SetMedia(media);
    SetWmCodec(media ? &media->GetWmCodec() : nullptr);
    Update();
}

void CWmVideoWriterMonitor::SetWmCodec(CWmCodec* codec)
{
    if (ZkPanels::Rebind(this, mWmCodec, codec))
        Update();
}

void CWmVideoWriterMonitor::Update()
{
    CVideoWriterMonitor3::Update();
    UpdateProfile();
}

// Keeps the current profile if it exists in the codec's version and has the stream needed: audio
// in audio-only mode, video otherwise. If not, it looks for a close match in that version, so a
// repeated call changes nothing once a usable profile is set.
void CWmVideoWriterMonitor::UpdateProfile()
{
    CDirectShowSystem* system = CDirectShowSystem::sSystem;
    if (!system || !mWmCodec)
        return;
    const CString name = mWmCodec->GetProfile();
    const unsigned short version = mWmCodec->GetVersion();
    if (CWmProfile* profile = system->GetProfile(version, name))
        if (mAudioOnly ? profile->HasAudio() : profile->HasVideo())
            return;
    // The old profile may be absent from the new version, so it is looked up by name with version
    // 0 to recover its bitrate as the target. An unknown name falls back to 0x20000, which is
    // 131072.
    CWmProfile* old = system->GetProfile(0, name);
    const unsigned long bitrate = old ? old->GetBitrate() : kDefaultWmBitrate;
    CWmProfile* match = system->FindCloseMatch(version, bitrate, !mAudioOnly, true);
    // Without a match the profile name is cleared, so no name stays behind that the version cannot
    // serve.
    mWmCodec->SetProfile(match ? static_cast<const char*>(match->GetName()) : "");
}

// Copies the profile's bitrate into the codec. A name that is not found leaves the bitrate
// unchanged.
void CWmVideoWriterMonitor::UpdateBitrate()
{
    CDirectShowSystem* system = CDirectShowSystem::sSystem;
    if (!system || !mWmCodec)
        return;
    if (CWmProfile* profile = system->GetProfile(0, mWmCodec->GetProfile()))
        mWmCodec->SetBitrate(profile->GetBitrate());
}

bool CWmVideoWriterMonitor::ListenToMessage(LONG message, const void* p1, const void* p2)
{
    if (message == 0)
        ZkPanels::ForgetIfGone(mWmCodec, p1);
    return CVideoWriterMonitor3::ListenToMessage(message, p1, p2);
}

// Both events are also passed to the base class, which still needs to see what the media, codec
// and output report.
bool CWmVideoWriterMonitor::Respond(LONG what, CBroadcaster* sender, LPARAM a, LPARAM b)
{
    if (what == CWmCodec::kVersionChanged)
        UpdateProfile();
    else if (what == CWmCodec::kProfileChanged)
        UpdateBitrate();
    return CVideoWriterMonitor3::Respond(what, sender, a, b);
}
