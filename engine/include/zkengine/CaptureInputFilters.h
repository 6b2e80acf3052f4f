// Input chains of a camera with a sound card and of a screen recording
// with optional sound; both carry the sound card chain for their audio.
#pragma once

#include "plat/afx.h"

#include "zkengine/SoundCardInputFilters.h"
#include "zksystem/ScreenCapture.h"

class CVideoCaptureFilter;
class CScreenCaptureWrapper;

// The camera's video beside the sound card half; the chain connects
// nothing of its own (the render chain takes either pin).
class ZKENGINE_API CVideoCaptureInputFilters : public CSoundCardInputFilters {
public:
    explicit CVideoCaptureInputFilters(CDirectShowGraph* graph);
    ~CVideoCaptureInputFilters() override;

    bool BuildFilters() override;
    bool CreateFilters() override;
    void Release() override;
    CFilterPin* GetVideoPin() override;
    bool ConnectFilters() override { return true; }

    void SetVideoDeviceName(const char* name) { mVideoDeviceName = name ? name : ""; }
    const CString& GetVideoDeviceName() const { return mVideoDeviceName; }
    CVideoCaptureFilter* GetVideoCapture() const { return mVideoCapture; }

private:
    CVideoCaptureFilter* mVideoCapture;
    CString mVideoDeviceName;
};

// The screen grabber's output is the video pin; with capture audio the
// double buffer's output is the audio pin (no tee, no level meter).
class ZKENGINE_API CScreenCaptureInputFilters : public CSoundCardInputFilters {
public:
    explicit CScreenCaptureInputFilters(CDirectShowGraph* graph);
    ~CScreenCaptureInputFilters() override;

    bool BuildFilters() override;
    bool CreateFilters() override;
    // The screen source only: the audio filters go with the chain.
    void Release() override;
    CFilterPin* GetVideoPin() override;
    CFilterPin* GetAudioPin() override;
    bool ConnectFilters() override;

    void SetCapture(EScreenCapture capture) { mCaptureKind = capture; }
    void SetCaptureX(unsigned short x) { mX = x; }
    void SetCaptureY(unsigned short y) { mY = y; }
    void SetCaptureWidth(unsigned short width) { mWidth = width; }
    void SetCaptureHeight(unsigned short height) { mHeight = height; }
    void SetWindow(HWND window) { mWindow = window; }
    void SetCaptureCursor(bool cursor) { mCaptureCursor = cursor; }
    void SetCaptureAudio(bool audio) { mCaptureAudio = audio; }
    void SetBlockSize(unsigned short size) { mBlockSize = size; }
    void SetFrameRate(double rate) { mFrameRate = rate; }

    bool GetCaptureAudio() const { return mCaptureAudio; }
    CScreenCaptureWrapper* GetScreenSource() const { return mScreenSource; }

private:
    CScreenCaptureWrapper* mScreenSource;
    EScreenCapture mCaptureKind;
    unsigned short mX;
    unsigned short mY;
    unsigned short mWidth;
    unsigned short mHeight;
    HWND mWindow;
    bool mCaptureCursor;
    bool mCaptureAudio;
    unsigned short mBlockSize;
    double mFrameRate;
};
