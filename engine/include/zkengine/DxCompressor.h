// Compressor entries of the system catalogue: the compressor's names and
// id, which containers its output can be muxed into, and for an audio
// compressor the settings (rate, channels, bits, bitrate) it accepts.
#pragma once

#include "plat/afx.h"
#include "plat/com.h"

#include "zkbase/PointerList.h"
#include "zkengine/ZkEngineExport.h"
#include "zkmedia/MediaTypes.h"

// 0 unknown (no record), 1 supported, 2 not supported.
enum EMuxSupport { kMuxUnknown = 0, kMuxSupported = 1, kMuxNotSupported = 2 };

// Holds a yes or no for one container. The third answer, kMuxUnknown, has no value here and is
// expressed by the absence of a record.
struct SMuxSupport {
    ESplitterType type;
    bool supported;
};

// The catalogue keeps its entries in lists of plain pointers, and the virtual destructor lets one
// be deleted through this base. Deleting the copy operations here also makes both derived classes
// uncopyable, so two CAudioCompressor objects can't end up owning the same settings.
class ZKENGINE_API CDxCompressor {
public:
    CDxCompressor();
    CDxCompressor(const CDxCompressor&) = delete;
    CDxCompressor& operator=(const CDxCompressor&) = delete;
    virtual ~CDxCompressor();
    // Not const, so callers such as CVideoCompressor::IsDv can't be const either.
    virtual EMuxSupport GetMuxSupport(ESplitterType type);

    // Null is stored as an empty string, so the getter and NameContains have a string to work on.
    void SetDisplayName(const char* name) { mDisplayName = name ? name : ""; }
    const CString& GetDisplayName() const { return mDisplayName; }
    void SetDeviceName(const char* name) { mDeviceName = name ? name : ""; }
    const CString& GetDeviceName() const { return mDeviceName; }
    void SetId(GUID id) { mId = id; }
    GUID GetId() const { return mId; }

    SMuxSupport* FindMuxSupport(ESplitterType type) const;
    void SetMuxSupport(EMuxSupport value, ESplitterType type);
    void Reset();

protected:
    // The display name, lower-cased, holds the text.
    bool NameContains(const char* lowerText) const;

    // IsDivx, IsXvid and IsVorbis search this name, not mDeviceName, so setting a new display name
    // can change their answers.
    CString mDisplayName;
    CString mDeviceName;
    GUID mId;
    CPointerList mMuxSupport;
};

class ZKENGINE_API CVideoCompressor : public CDxCompressor {
public:
    CVideoCompressor();
    EMuxSupport GetMuxSupport(ESplitterType type) override;

    void SetBlockSize(unsigned short size) { mBlockSize = size; }
    unsigned short GetBlockSize() const { return mBlockSize; }
    void SetFixedSizes(unsigned long sizes) { mFixedSizes = sizes; }
    unsigned long GetFixedSizes() const { return mFixedSizes; }

    // The comparison with kMuxSupported matters: kMuxNotSupported is 2, so a plain non-zero test
    // would take a refusal for a yes. An unknown answer (0) gives false as well.
    bool IsDv() { return GetMuxSupport(15) == kMuxSupported; }
    // The search text must be lower case because only the name is lowered: "DivX Codec" becomes
    // "divx codec" and matches "divx", but could not match "DivX".
    bool IsDivx() const { return NameContains("divx"); }
    bool IsXvid() const { return NameContains("xvid"); }

private:
    unsigned short mBlockSize;
    unsigned long mFixedSizes;
};

// One combination of values that belong together. A compressor that takes both 44100 and 48000 Hz
// at otherwise equal values needs two of these.
class ZKENGINE_API CAudioCompressorSetting {
public:
    CAudioCompressorSetting();

    // Set the rate and bitrate before CAudioCompressor::AddSetting. These setters write just the
    // field, so a later change leaves the setting at its old place in the sorted list.
    void SetSampleRate(unsigned long rate) { mSampleRate = rate; }
    unsigned long GetSampleRate() const { return mSampleRate; }
    void SetChannelCount(unsigned short count) { mChannelCount = count; }
    unsigned short GetChannelCount() const { return mChannelCount; }
    void SetBitsPerSample(unsigned short bits) { mBitsPerSample = bits; }
    unsigned short GetBitsPerSample() const { return mBitsPerSample; }
    void SetBitrate(unsigned long bitrate) { mBitrate = bitrate; }
    unsigned long GetBitrate() const { return mBitrate; }

    // Every type but DV takes any setting; DV only 32000, 44100 or 48000 Hz
    // stereo 16-bit.
    bool IsCompatibleWith(ESplitterType type) const;

private:
    unsigned long mSampleRate;
    unsigned short mChannelCount;
    unsigned short mBitsPerSample;
    unsigned long mBitrate;
};

class ZKENGINE_API CAudioCompressor : public CDxCompressor {
public:
    CAudioCompressor();
    ~CAudioCompressor() override;
    EMuxSupport GetMuxSupport(ESplitterType type) override;

    // Sorted by bitrate, then rate; after existing ones of equal both. The
    // compressor owns the setting.
    void AddSetting(CAudioCompressorSetting* setting);
    void RemoveSetting(CAudioCompressorSetting* setting);
    int GetSettingCount() const { return mSettings.GetItemCount(); }
    // Indexes follow the order AddSetting keeps, so adding a setting can shift later ones. The
    // pointer is still the compressor's; callers must not delete it.
    CAudioCompressorSetting* GetSetting(int index) const
    {
        return static_cast<CAudioCompressorSetting*>(mSettings.GetAt(index));
    }

    void SetUncompressed(bool uncompressed) { mUncompressed = uncompressed; }
    bool GetUncompressed() const { return mUncompressed; }
    void SetHasBadSettings(bool bad) { mHasBadSettings = bad; }
    bool GetHasBadSettings() const { return mHasBadSettings; }

    bool IsVorbis() const { return NameContains("vorbis"); }
    bool IsDivx() const { return NameContains("divx"); }

    bool HasSetting(ESplitterType type, unsigned long rate) const;
    bool HasSetting(ESplitterType type, unsigned long rate, unsigned short channels) const;
    // Channels come before bits and both are unsigned short, so swapped arguments compile: 48000,
    // 16, 2 asks for 16 channels of 2 bits.
    bool HasSetting(ESplitterType type, unsigned long rate, unsigned short channels, unsigned short bits) const;
    bool HasSetting(ESplitterType type, unsigned long rate, unsigned short channels, unsigned short bits,
                    unsigned long bitrate) const;
    bool HasCompatibleSetting(ESplitterType type, unsigned long step) const;
    // Takes no container type, so the result isn't narrowed to what a container accepts;
    // IsCompatibleWith answers that for a single setting.
    bool CollectSettings(unsigned long rate, unsigned short channels, unsigned short bits, CPointerList& out) const;
    unsigned long GetClosestBirate(ESplitterType type, unsigned long rate, unsigned short channels,
                                   unsigned short bits, unsigned long wanted) const;
    unsigned long GetHighestSampleRate(ESplitterType type) const;

private:
    // The criteria are pointers because the HasSetting overloads leave out up to three of them;
    // null can stand for a missing one without reserving a number such as 0.
    bool Matches(ESplitterType type, const unsigned long* rate, const unsigned short* channels,
                 const unsigned short* bits, const unsigned long* bitrate) const;

    CPointerList mSettings;
    bool mUncompressed;
    bool mHasBadSettings;
};
