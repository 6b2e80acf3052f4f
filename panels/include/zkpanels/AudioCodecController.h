// The audio codec rows of an output panel: compressor, sample rate,
// channels, bits per sample and bitrate, bound to a CAudioCodec. Every list
// offers only what the chosen compressor writes into the current container,
// as the catalogue's compressor records tell; the lists cascade downwards.
#pragma once

#include "zkpanels/ZkPanelsExport.h"

#include "zkbase/ObjectController.h"
#include "zkmedia/MediaTypes.h"

#include "plat/afx.h"

// Pointers to these two are all this header needs, so their own headers are not included.
// ESplitterType is held by value and comes from MediaTypes.h.
class CAudioCodec;
class CAudioCompressor;

class ZKPANELS_API CAudioCodecController : public CObjectController {
public:
    // Declared here and defined in a source file, so their addresses and texts cannot be used as
    // constants by code that includes this header.
    static const char* const kAudioRemuxText;
    static const char* const k8khzText;
    static const char* const k11khzText;
    static const char* const k12khzText;
    static const char* const k16khzText;
    static const char* const k22khzText;
    static const char* const k24khzText;
    static const char* const k32khzText;
    static const char* const k44khzText;
    static const char* const k48khzText;
    static const char* const k8bitText;
    static const char* const k16bitText;

    CAudioCodecController();
    ~CAudioCodecController() override;

    bool ListenToMessage(LONG message, const void* p1, const void* p2) override;
    bool Respond(LONG what, CBroadcaster* sender, LPARAM a, LPARAM b) override;
    void Refresh() override;
    void Enable() override;
    void Disable() override;
    // This overload would hide the base class's GetText functions; the using declaration below
    // keeps them callable on this class.
    virtual char* GetText(bool& complete);
    using CObjectController::GetText;

    // The order is easy to mix up: stereo comes before mono, and four parameters are combo boxes
    // of the same type, so the compiler does not notice swapped arguments.
    void SetControls(CComboBox* codec, CComboBox* sampleRate, CComboBox* bitsPerSample, CButton* stereo,
                     CButton* mono, CComboBox* bitrate);
    void SetStatics(CStatic* sampleRateLabel, CStatic* bitsLabel, CStatic* bitrateLabel);
    // Stores the flag and does nothing else, so lists that are already filled are not changed by
    // this call.
    void SetAllowRemux(bool allow) { mAllowRemux = allow; }
    void SetAudioCodec(CAudioCodec* codec);
    CAudioCodec* GetAudioCodec() const { return mCodec; }
    void SetSplitterType(ESplitterType type);
    ESplitterType GetSplitterType() const { return mSplitterType; }
    bool IsRemux() const { return mRemux; }
    CAudioCompressor* GetCompressor() const;

    void PopulateAudioCodecCombo();
    void PopulateSampleRateCombo();
    void PopulateChannelCount();
    void PopulateBitsPerSampleCombo();
    void PopulateBitrateCombo();
    void AddBitrateChoice(unsigned long bitrate);
    // The three text functions are static and need no controller, codec or control.
    static CString GetBitrateText(unsigned long bitrate);
    static CString GetSampleRateText(unsigned long rate);
    static CString GetChannelText(unsigned short channels);

    void ReflectAudioCodec();
    void ReflectSampleRate();
    void ReflectChannelCount();
    void ReflectBitsPerSample();
    void ReflectBitrate();

    void EnterAudioCodec();
    void EnterSampleRate();
    void EnterMono();
    void EnterStereo();
    void EnterBitsPerSample();
    void EnterBitrate();

private:
    void EnableAll(bool enable);

    ESplitterType mSplitterType;
    // Separate from mRemux: this flag is given from outside through SetAllowRemux, while mRemux
    // can be read through IsRemux but has no setter.
    bool mAllowRemux;
    bool mRemux;
    CAudioCodec* mCodec;
    CComboBox* mCodecCombo;
    CComboBox* mSampleRateCombo;
    CComboBox* mBitsCombo;
    CButton* mStereoButton;
    CButton* mMonoButton;
    CComboBox* mBitrateCombo;
    CStatic* mSampleRateLabel;
    CStatic* mBitsLabel;
    CStatic* mBitrateLabel;
};
