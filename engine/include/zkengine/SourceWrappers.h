// The file sources of the input chains: any file through the graph's own
// choice of source, and the readers created by class id that load a path.
#pragma once

#include "zkengine/FilterWrappers.h"
#include "zksystem/ScreenCapture.h"

struct IFileSourceFilter;

// The graph picks and adds the source for the path; no prompt.
class ZKENGINE_API CFileSourceWrapper : public CSourceFilterWrapper {
public:
    CFileSourceWrapper(CDirectShowGraph* graph, const char* name);
    bool Create() override;
    void SetPath(const char* path) { mPath = path ? path : ""; }
    const CString& GetPath() const { return mPath; }

protected:
    CString mPath;
};

// A reader created by class id that loads the path; "Video Out" is the
// first output, "Audio Out" the second.
class ZKENGINE_API CWmSourceWrapper : public CFileSourceWrapper {
public:
    CWmSourceWrapper(CDirectShowGraph* graph, const char* name);
    ~CWmSourceWrapper() override;
    bool Create() override;
    void Release() override;
    CFilterPin* GetVideoPin() { return mVideoPin; }
    CFilterPin* GetAudioPin() { return mAudioPin; }

protected:
    IFileSourceFilter* mFileSource;
    CFilterPin* mVideoPin;
    CFilterPin* mAudioPin;
};

// The Windows Media reader: both outputs are found by their media types.
class ZKENGINE_API CWmAsfReaderWrapper : public CWmSourceWrapper {
public:
    CWmAsfReaderWrapper(CDirectShowGraph* graph, const char* name);
};

// The maker's own reader; its outputs are found by their media types.
class ZKENGINE_API CMediaFileReaderWrapper : public CWmSourceWrapper {
public:
    CMediaFileReaderWrapper(CDirectShowGraph* graph, const char* name);
};

struct IScreenCaptureSource;

// The maker's screen grabber: the region, window, cursor, block size and
// frame rate are handed over in Create.
class ZKENGINE_API CScreenCaptureWrapper : public CSourceFilterWrapper {
public:
    CScreenCaptureWrapper(CDirectShowGraph* graph, const char* name);
    ~CScreenCaptureWrapper() override;
    bool Create() override;
    void Release() override;

    void SetCapture(EScreenCapture capture) { mCapture = capture; }
    void SetCaptureX(unsigned short x) { mX = x; }
    void SetCaptureY(unsigned short y) { mY = y; }
    void SetCaptureWidth(unsigned short width) { mWidth = width; }
    void SetCaptureHeight(unsigned short height) { mHeight = height; }
    void SetWindow(HWND window) { mWindow = window; }
    void SetCaptureCursor(bool cursor) { mCaptureCursor = cursor; }
    void SetBlockSize(unsigned short size) { mBlockSize = size; }
    void SetFrameRate(double rate) { mFrameRate = rate; }

    EScreenCapture GetCapture() const { return mCapture; }
    unsigned short GetCaptureX() const { return mX; }
    unsigned short GetCaptureY() const { return mY; }
    unsigned short GetCaptureWidth() const { return mWidth; }
    unsigned short GetCaptureHeight() const { return mHeight; }
    HWND GetWindow() const { return mWindow; }
    bool GetCaptureCursor() const { return mCaptureCursor; }
    unsigned short GetBlockSize() const { return mBlockSize; }
    double GetFrameRate() const { return mFrameRate; }

private:
    IScreenCaptureSource* mScreen;
    EScreenCapture mCapture;
    unsigned short mX;
    unsigned short mY;
    unsigned short mWidth;
    unsigned short mHeight;
    HWND mWindow;
    bool mCaptureCursor;
    unsigned short mBlockSize;
    double mFrameRate;
};
