#pragma once

#include "zkmedia/MediaObject.h"

// Where a recording takes its sound from: the capture device, its input
// line (connector), and whether the device sets its level itself
// (AutoVolume) or the level is Volume percent.
class ZKMEDIA_API CAudioSource : public CPersistObject {
    ZKMEDIA_PERSIST_STUBS(CAudioSource)
public:
    static constexpr LONG kType = ZkFourCC("asrc");
    static constexpr LONG kDeviceChanged = ZkFourCC("asrd");
    static constexpr LONG kConnectorChanged = ZkFourCC("asre");
    static constexpr LONG kAutoVolumeChanged = ZkFourCC("asrf");
    static constexpr LONG kVolumeChanged = ZkFourCC("asrg");

    static constexpr UCHAR kMaxVolume = 100;
    static constexpr UCHAR kDefaultVolume = 50;

    CAudioSource();
    CAudioSource(const CAudioSource& other);
    ~CAudioSource() override;
    CAudioSource& operator=(const CAudioSource& other);

    // AutoVolume on and Volume 50; the names stay.
    void Clean() override;
    void SaveSelf(CPersistStorage& storage) override;
    void LoadSelf(CPersistStorage& storage) override;

    virtual CString ValidateDevice(const char* value) { return value ? value : ""; }
    virtual void SideEffectDeviceChanged() {}
    virtual CString ValidateConnector(const char* value) { return value ? value : ""; }
    virtual void SideEffectConnectorChanged() {}
    virtual bool ValidateAutoVolume(bool value) { return value; }
    virtual void SideEffectAutoVolumeChanged() {}
    // Volumes above 100 become 100.
    virtual UCHAR ValidateVolume(UCHAR value);
    virtual void SideEffectVolumeChanged() {}

    bool SetDevice(const char* value);
    bool SetConnector(const char* value);
    bool SetAutoVolume(bool value);
    bool SetVolume(UCHAR value);
    CString& GetDevice() { return mDevice; }
    CString& GetConnector() { return mConnector; }
    bool GetAutoVolume() const { return mAutoVolume; }
    UCHAR GetVolume() const { return mVolume; }

protected:
    CString mDevice;
    CString mConnector;
    bool mAutoVolume;
    UCHAR mVolume;
};
