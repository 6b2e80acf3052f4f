#pragma once

#include "zkmedia/MediaObject.h"
#include "zksystem/ScreenCapture.h"

// Which part of the screen a screen recording takes, and how: the whole
// screen, the region X, Y, Width, Height, one window, or a Width by Height
// area centred on the pointer. The window is a handle of this session: it
// is copied but never stored, and a load leaves it as it was.
class ZKMEDIA_API CScreenInput : public CPersistObject {
    ZKMEDIA_PERSIST_STUBS(CScreenInput)
public:
    static constexpr LONG kType = ZkFourCC("sccp");
    static constexpr LONG kCaptureChanged = ZkFourCC("sccq");
    static constexpr LONG kXChanged = ZkFourCC("sccr");
    static constexpr LONG kYChanged = ZkFourCC("sccs");
    static constexpr LONG kWidthChanged = ZkFourCC("scct");
    static constexpr LONG kHeightChanged = ZkFourCC("sccu");
    static constexpr LONG kCaptureCursorChanged = ZkFourCC("sccv");
    static constexpr LONG kCaptureAudioChanged = ZkFourCC("sccw");
    static constexpr LONG kWindowChanged = ZkFourCC("sccx");

    CScreenInput();
    CScreenInput(const CScreenInput& other);
    ~CScreenInput() override;
    CScreenInput& operator=(const CScreenInput& other);

    void SaveSelf(CPersistStorage& storage) override;
    void LoadSelf(CPersistStorage& storage) override;

    virtual EScreenCapture ValidateCapture(EScreenCapture value) { return value; }
    virtual void SideEffectCaptureChanged() {}
    virtual USHORT ValidateX(USHORT value) { return value; }
    virtual void SideEffectXChanged() {}
    virtual USHORT ValidateY(USHORT value) { return value; }
    virtual void SideEffectYChanged() {}
    virtual USHORT ValidateWidth(USHORT value) { return value; }
    virtual void SideEffectWidthChanged() {}
    virtual USHORT ValidateHeight(USHORT value) { return value; }
    virtual void SideEffectHeightChanged() {}
    virtual bool ValidateCaptureCursor(bool value) { return value; }
    virtual void SideEffectCaptureCursorChanged() {}
    virtual bool ValidateCaptureAudio(bool value) { return value; }
    virtual void SideEffectCaptureAudioChanged() {}
    virtual HWND ValidateWindow(HWND value) { return value; }
    virtual void SideEffectWindowChanged() {}

    bool SetCapture(EScreenCapture value);
    bool SetX(USHORT value);
    bool SetY(USHORT value);
    bool SetWidth(USHORT value);
    bool SetHeight(USHORT value);
    bool SetCaptureCursor(bool value);
    bool SetCaptureAudio(bool value);
    bool SetWindow(HWND value);
    EScreenCapture GetCapture() const { return mCapture; }
    USHORT GetX() const { return mX; }
    USHORT GetY() const { return mY; }
    USHORT GetWidth() const { return mWidth; }
    USHORT GetHeight() const { return mHeight; }
    bool GetCaptureCursor() const { return mCaptureCursor; }
    bool GetCaptureAudio() const { return mCaptureAudio; }
    HWND GetWindow() const { return mWindow; }

protected:
    EScreenCapture mCapture;
    USHORT mX;
    USHORT mY;
    USHORT mWidth;
    USHORT mHeight;
    bool mCaptureCursor;
    bool mCaptureAudio;
    HWND mWindow;
};
