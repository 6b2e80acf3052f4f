// The sources of the input chains: any file through the graph's own
// choice of source, the readers created by class id that load a path, the
// DVD navigator, and the maker's CD track, screen capture and slide show
// sources (outside filters, OutsideFilters.h). Settings are stored first
// and handed over at Create.
#pragma once

#include "zkengine/AudioFileHandler.h"
#include "zkengine/FilterWrappers.h"
#include "zksystem/ScreenCapture.h"

struct IFileSourceFilter;
struct IDvdControl2;
struct IDvdInfo2;
struct IAudioTrackReader;
struct IScreenCaptureSource;
struct ISlideShowSource;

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

// The DVD navigator, pointed at the folder of the path. Its outputs are
// found by the tags "Video" and "AC3".
class ZKENGINE_API CDvdNavigatorWrapper : public CFileSourceWrapper {
public:
    CDvdNavigatorWrapper(CDirectShowGraph* graph, const char* name);
    ~CDvdNavigatorWrapper() override;
    bool Create() override;
    void Release() override;
    CFilterPin* GetVideoPin() { return mVideoPin; }
    CFilterPin* GetAudioPin() { return mAudioPin; }

protected:
    IDvdControl2* mControl;
    IDvdInfo2* mInfo;
    CFilterPin* mVideoPin;
    CFilterPin* mAudioPin;
};

// A CD track by adapter, SCSI id and track number, or, with adapter 255,
// the file at the path. Nothing is created without either.
class ZKENGINE_API CAudioTrackWrapper : public CSourceFilterWrapper {
public:
    enum { kNoAdapter = 255 };

    CAudioTrackWrapper(CDirectShowGraph* graph, const char* name);
    ~CAudioTrackWrapper() override;
    bool Create() override;
    void Release() override;

    void SetPath(const char* path) { mPath = path ? path : ""; }
    void SetAdapterId(unsigned char id) { mAdapterId = id; }
    void SetScsiId(unsigned char id) { mScsiId = id; }
    void SetTrackNumber(unsigned char track) { mTrackNumber = track; }

protected:
    CString mPath;
    IAudioTrackReader* mReader;
    unsigned char mAdapterId;
    unsigned char mScsiId;
    unsigned char mTrackNumber;
};

// The screen, a region, a window or the area around the pointer.
class ZKENGINE_API CScreenCaptureWrapper : public CSourceFilterWrapper {
public:
    CScreenCaptureWrapper(CDirectShowGraph* graph, const char* name);
    ~CScreenCaptureWrapper() override;
    bool Create() override;
    void Release() override;

    void SetCapture(EScreenCapture kind) { mCapture = kind; }
    void SetCaptureX(unsigned short x) { mX = x; }
    void SetCaptureY(unsigned short y) { mY = y; }
    void SetCaptureWidth(unsigned short width) { mWidth = width; }
    void SetCaptureHeight(unsigned short height) { mHeight = height; }
    void SetWindow(HWND window) { mWindow = window; }
    void SetCaptureCursor(bool on) { mCaptureCursor = on; }
    void SetBlockSize(unsigned short size) { mBlockSize = size; }
    void SetFrameRate(double fps) { mFrameRate = fps; }

    EScreenCapture GetCapture() const { return mCapture; }
    unsigned short GetCaptureX() const { return mX; }
    unsigned short GetCaptureY() const { return mY; }
    unsigned short GetCaptureWidth() const { return mWidth; }
    unsigned short GetCaptureHeight() const { return mHeight; }
    HWND GetWindow() const { return mWindow; }
    bool GetCaptureCursor() const { return mCaptureCursor; }
    unsigned short GetBlockSize() const { return mBlockSize; }
    double GetFrameRate() const { return mFrameRate; }

protected:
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

// The slide show source: the slides are handed over, and forgotten, at
// Create; a failed Create keeps them.
class ZKENGINE_API CSlideShowSourceWrapper : public CSourceFilterWrapper, public CSlideShowHandler {
public:
    CSlideShowSourceWrapper(CDirectShowGraph* graph, const char* name);
    ~CSlideShowSourceWrapper() override;
    bool Create() override;
    void Release() override;

protected:
    ISlideShowSource* mSlideShow;
};
