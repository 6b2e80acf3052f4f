/*
 * Keeps an output's video codec choice: two names, a quality, an as-is flag and a block of
 * compressor settings. The first four each have a validate step, a side-effect hook and a change
 * code for derived classes and listeners; the settings block has none of these.
 */
#pragma once

#include "zkbase/PersistHandle.h"
#include "zkmedia/MediaObject.h"

// The video coding chosen for an output, with the compressor's own settings
// as opaque bytes (set without validation or notification).
class ZKMEDIA_API CVideoCodec : public CPersistObject {
    ZKMEDIA_PERSIST_STUBS(CVideoCodec)
public:
    static constexpr LONG kType = ZkFourCC("vcod");
    static constexpr LONG kDisplayNameChanged = ZkFourCC("vcoe");
    static constexpr LONG kDeviceNameChanged = ZkFourCC("vcof");
    static constexpr LONG kQualityChanged = ZkFourCC("vcog");
    static constexpr LONG kAsIsChanged = ZkFourCC("vcoh");

    // A UCHAR holds up to 255, so the type does not keep this limit; ValidateQuality does, turning
    // 180 into 100 and leaving 100 alone.
    static constexpr UCHAR kMaxQuality = 100;

    CVideoCodec();
    CVideoCodec(const CVideoCodec& other);
    ~CVideoCodec() override;
    CVideoCodec& operator=(const CVideoCodec& other);

    void Clean() override;
    void SaveSelf(CPersistStorage& storage) override;
    void LoadSelf(CPersistStorage& storage) override;

    // A null name becomes the empty string here, so the CString is not built from a null pointer.
    virtual CString ValidateDisplayName(const char* value) { return value ? value : ""; }
    virtual void SideEffectDisplayNameChanged() {}
    virtual CString ValidateDeviceName(const char* value) { return value ? value : ""; }
    virtual void SideEffectDeviceNameChanged() {}
    // Qualities above 100 become 100.
    virtual UCHAR ValidateQuality(UCHAR value);
    virtual void SideEffectQualityChanged() {}
    virtual bool ValidateAsIs(bool value) { return value; }
    virtual void SideEffectAsIsChanged() {}

    bool SetDisplayName(const char* value);
    bool SetDeviceName(const char* value);
    bool SetQuality(UCHAR value);
    bool SetAsIs(bool value);
    CString GetDisplayName() const { return mDisplayName; }
    CString GetDeviceName() const { return mDeviceName; }
    UCHAR GetQuality() const { return mQuality; }
    bool GetAsIs() const { return mAsIs; }

    void SetSettings(CHandle& settings) { mSettings.SetData(settings); }
    CHandle& GetSettings() { return mSettings.GetData(); }
    // The video type that records of version 1001 or lower carry.
    LONG GetTempVideoType() const { return mTempVideoType; }

protected:
    CString mDisplayName;
    CString mDeviceName;
    UCHAR mQuality;
    bool mAsIs;
    CPersistHandle mSettings;
    // Unlike the name, quality and as-is fields it has no setter and no change code, only a
    // getter.
    LONG mTempVideoType;
};
