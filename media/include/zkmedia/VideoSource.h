/*
 * Describes where a recording's pictures come from. Both properties have overridable validate and
 * side-effect methods, and the base versions neither reject nor adjust anything: the name and the
 * flag are taken as given.
 */
#pragma once

#include "plat/afx/String.h"
#include "zkmedia/MediaObject.h"

// A video capture device, by display name, and whether sound is recorded
// with its pictures. Names compare case-sensitively.
class ZKMEDIA_API CVideoSource : public CPersistObject {
    ZKMEDIA_PERSIST_STUBS(CVideoSource)
public:
    static constexpr LONG kType = ZkFourCC("vsrc");
    static constexpr LONG kDeviceChanged = ZkFourCC("vsrd");
    static constexpr LONG kCaptureAudioChanged = ZkFourCC("vsre");

    CVideoSource();
    CVideoSource(const CVideoSource& other);
    ~CVideoSource() override;
    CVideoSource& operator=(const CVideoSource& other);

    void SaveSelf(CPersistStorage& storage) override;
    void LoadSelf(CPersistStorage& storage) override;

    virtual CString ValidateDevice(const char* value) { return CString(value); }
    virtual void SideEffectDeviceChanged() {}
    virtual bool ValidateCaptureAudio(bool value) { return value; }
    virtual void SideEffectCaptureAudioChanged() {}

    bool SetDevice(const char* value);
    bool SetCaptureAudio(bool value);
    // Hands out the member itself, not a copy: text written through this reference skips
    // SetDevice, and with it ValidateDevice and the kDeviceChanged code.
    CString& GetDevice() { return mDevice; }
    bool GetCaptureAudio() const { return mCaptureAudio; }

protected:
    CString mDevice;
    bool mCaptureAudio;
};
