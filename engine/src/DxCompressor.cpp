/*
 * Keeps what is known about a compressor: which container types it can be written into and, for
 * audio, which settings it offers. The base class stores one yes or no per container type. The
 * video and audio classes answer some types by a rule of their own and go to the stored record for
 * the rest. The audio class also owns a sorted list of settings, which its search methods filter
 * by container type and format.
 */
#include "zkengine/DxCompressor.h"

#include <cctype>
#include <new>
#include <string>

CDxCompressor::CDxCompressor() : mId(GUID_NULL) {}

CDxCompressor::~CDxCompressor()
{
    Reset();
}

SMuxSupport* CDxCompressor::FindMuxSupport(ESplitterType type) const
{
    // SetMuxSupport looks here before it adds, so a type has one record at most.
    for (int i = 0; i < mMuxSupport.GetItemCount(); ++i) {
        SMuxSupport* record = static_cast<SMuxSupport*>(mMuxSupport.GetAt(i));
        if (record->type == type)
            return record;
    }
    return nullptr;
}

void CDxCompressor::SetMuxSupport(EMuxSupport value, ESplitterType type)
{
    SMuxSupport* record = FindMuxSupport(type);
    if (record == nullptr) {
        record = new (std::nothrow) SMuxSupport{type, false};
        // Without memory the type stays without a record, and GetMuxSupport goes on answering
        // kMuxUnknown.
        if (record == nullptr)
            return;
        mMuxSupport.Add(record);
    }
    // Two states are stored: any value other than kMuxSupported, kMuxUnknown included, reads back
    // as kMuxNotSupported.
    record->supported = value == kMuxSupported;
}

EMuxSupport CDxCompressor::GetMuxSupport(ESplitterType type)
{
    SMuxSupport* record = FindMuxSupport(type);
    if (record == nullptr)
        return kMuxUnknown;
    return record->supported ? kMuxSupported : kMuxNotSupported;
}

void CDxCompressor::Reset()
{
    // The list holds bare pointers, so the records are deleted before it is emptied. Afterwards
    // each type is unknown again.
    for (int i = 0; i < mMuxSupport.GetItemCount(); ++i)
        delete static_cast<SMuxSupport*>(mMuxSupport.GetAt(i));
    mMuxSupport.RemoveAll();
}

bool CDxCompressor::NameContains(const char* lowerText) const
{
    // Only the name is lowered, so lowerText must come in lower case: "divx" is found in "DivX
    // Pro", while "DivX" would not be. The cast to unsigned char is needed because tolower is
    // undefined for negative values.
    std::string name(static_cast<const char*>(mDisplayName));
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name.find(lowerText) != std::string::npos;
}

CVideoCompressor::CVideoCompressor() : mBlockSize(0), mFixedSizes(0) {}

EMuxSupport CVideoCompressor::GetMuxSupport(ESplitterType type)
{
    // Types 2000 and 2001 have no record of their own here: the right codec gets the answer stored
    // for type 1, any other codec a plain no.
    if (type == 2000)
        return IsDivx() ? CDxCompressor::GetMuxSupport(1) : kMuxNotSupported;
    if (type == 2001)
        return IsXvid() ? CDxCompressor::GetMuxSupport(1) : kMuxNotSupported;
    return CDxCompressor::GetMuxSupport(type);
}

CAudioCompressorSetting::CAudioCompressorSetting()
    : mSampleRate(22050), mChannelCount(2), mBitsPerSample(16), mBitrate(0)
{
}

bool CAudioCompressorSetting::IsCompatibleWith(ESplitterType type) const
{
    // Type 15 alone is restricted. The default setting of 22050 Hz, stereo, 16 bits fails it, as
    // 22050 is not among the three rates.
    if (type != 15)
        return true;
    return (mSampleRate == 32000 || mSampleRate == 44100 || mSampleRate == 48000) && mChannelCount == 2 &&
           mBitsPerSample == 16;
}

namespace {

// Stable: a new setting goes after those of equal bitrate and rate.
int CompareSettings(const void* existing, const void* item)
{
    const auto* a = static_cast<const CAudioCompressorSetting*>(existing);
    const auto* b = static_cast<const CAudioCompressorSetting*>(item);
    // Bitrate weighs first, then sample rate: 128000 at 48000 Hz comes before 192000 at 32000 Hz.
    if (a->GetBitrate() != b->GetBitrate())
        return a->GetBitrate() < b->GetBitrate() ? -1 : 1;
    if (a->GetSampleRate() != b->GetSampleRate())
        return a->GetSampleRate() < b->GetSampleRate() ? -1 : 1;
    return 0;
}

} // namespace

CAudioCompressor::CAudioCompressor() : mUncompressed(false), mHasBadSettings(false)
{
    // Set before the first setting is added, so that the order holds for the whole list.
    mSettings.SetCompareFunction(CompareSettings);
}

CAudioCompressor::~CAudioCompressor()
{
    // The compressor owns the settings it was given through AddSetting.
    for (int i = 0; i < mSettings.GetItemCount(); ++i)
        delete GetSetting(i);
    mSettings.RemoveAll();
}

EMuxSupport CAudioCompressor::GetMuxSupport(ESplitterType type)
{
    if (type == 1000)
        return IsVorbis() ? CDxCompressor::GetMuxSupport(1000) : kMuxNotSupported;
    // Type 15 depends on the uncompressed flag alone; a stored record for it is not read.
    if (type == 15)
        return mUncompressed ? kMuxSupported : kMuxNotSupported;
    // Both types take the answer stored for type 1, here without the codec test that the video
    // class makes.
    if (type == 2000 || type == 2001)
        return CDxCompressor::GetMuxSupport(1);
    return CDxCompressor::GetMuxSupport(type);
}

void CAudioCompressor::AddSetting(CAudioCompressorSetting* setting)
{
    // Null is dropped here, so the loops over the list need no check.
    if (setting != nullptr)
        mSettings.Add(setting);
}

void CAudioCompressor::RemoveSetting(CAudioCompressorSetting* setting)
{
    // Takes the setting off the list without deleting it; from then on the destructor does not
    // free it either.
    mSettings.Remove(setting);
}

bool CAudioCompressor::Matches(ESplitterType type, const unsigned long* rate, const unsigned short* channels,
                               const unsigned short* bits, const unsigned long* bitrate) const
{
    for (int i = 0; i < GetSettingCount(); ++i) {
        const CAudioCompressorSetting* s = GetSetting(i);
        if (!s->IsCompatibleWith(type))
            continue;
        // A null pointer means any value. One setting must meet all the conditions together: with
        // 44100 Hz stereo and 48000 Hz mono in the list, a query for 48000 Hz stereo fails.
        if ((rate == nullptr || s->GetSampleRate() == *rate) &&
            (channels == nullptr || s->GetChannelCount() == *channels) &&
            (bits == nullptr || s->GetBitsPerSample() == *bits) &&
            (bitrate == nullptr || s->GetBitrate() == *bitrate))
            return true;
    }
    return false;
}

bool CAudioCompressor::HasSetting(ESplitterType type, unsigned long rate) const
{
    return Matches(type, &rate, nullptr, nullptr, nullptr);
}

bool CAudioCompressor::HasSetting(ESplitterType type, unsigned long rate, unsigned short channels) const
{
    return Matches(type, &rate, &channels, nullptr, nullptr);
}

bool CAudioCompressor::HasSetting(ESplitterType type, unsigned long rate, unsigned short channels,
                                  unsigned short bits) const
{
    return Matches(type, &rate, &channels, &bits, nullptr);
}

bool CAudioCompressor::HasSetting(ESplitterType type, unsigned long rate, unsigned short channels,
                                  unsigned short bits, unsigned long bitrate) const
{
    return Matches(type, &rate, &channels, &bits, &bitrate);
}

bool CAudioCompressor::HasCompatibleSetting(ESplitterType type, unsigned long step) const
{
    // Tries the multiples 0 to 11 of the step. With 11025 the last one tried is 8 * 11025 = 88200,
    // since 9 * 11025 = 99225 is above 96000.
    for (unsigned long i = 0; i < 12; ++i) {
        unsigned long rate = i * step;
        if (rate > 96000)
            continue;
        if (HasSetting(type, rate))
            return true;
    }
    return false;
}

bool CAudioCompressor::CollectSettings(unsigned long rate, unsigned short channels, unsigned short bits,
                                       CPointerList& out) const
{
    for (int i = 0; i < GetSettingCount(); ++i) {
        CAudioCompressorSetting* s = GetSetting(i);
        // The list receives the compressor's own pointers, which the caller must not delete.
        if (s->GetSampleRate() == rate && s->GetChannelCount() == channels && s->GetBitsPerSample() == bits)
            out.Add(s);
    }
    // The list is not emptied first, so entries it already held count towards the result.
    return out.GetItemCount() > 0;
}

unsigned long CAudioCompressor::GetClosestBirate(ESplitterType type, unsigned long rate, unsigned short channels,
                                                 unsigned short bits, unsigned long wanted) const
{
    unsigned long best = 0;
    // Subtracts the smaller from the larger, because an unsigned difference would wrap below zero.
    auto distance = [wanted](unsigned long b) { return b > wanted ? b - wanted : wanted - b; };
    for (int i = 0; i < GetSettingCount(); ++i) {
        const CAudioCompressorSetting* s = GetSetting(i);
        if (!s->IsCompatibleWith(type) || s->GetSampleRate() != rate || s->GetChannelCount() != channels ||
            s->GetBitsPerSample() != bits)
            continue;
        // Zero means nothing found yet. On a tie the earlier entry stays, which is the lower
        // bitrate in the sorted list: for 160000 wanted, 128000 and 192000 are both 32000 away and
        // 128000 is returned.
        if (best == 0 || distance(s->GetBitrate()) < distance(best))
            best = s->GetBitrate();
    }
    return best;
}

unsigned long CAudioCompressor::GetHighestSampleRate(ESplitterType type) const
{
    // Stays 0 when no setting fits the type, so 0 tells the caller there is none.
    unsigned long highest = 0;
    for (int i = 0; i < GetSettingCount(); ++i) {
        const CAudioCompressorSetting* s = GetSetting(i);
        if (s->IsCompatibleWith(type) && s->GetSampleRate() > highest)
            highest = s->GetSampleRate();
    }
    return highest;
}
