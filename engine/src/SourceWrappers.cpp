/*
 * Wraps DirectShow sources for media files, DVDs, audio tracks, screen capture and slide shows.
 * The constructors record what to create and which pins to expect; Create makes the filter,
 * queries the interface it needs and then loads the path or pushes the stored settings, so these
 * must be set beforehand. When a step after creation fails, Create cleans up again, so a false
 * result leaves no half-configured source behind.
 */
#include "zkengine/SourceWrappers.h"

#include <new>

#include "zkbase/StringBuffer.h"
#include "zkengine/DirectShowGraph.h"
#include "zkengine/FilterUtils.h"
#include "zkengine/OutsideFilters.h"
#include "zksystem/FileUtils.h"

namespace {

template <class T> void ReleaseInterface(T*& p)
{
    if (p != nullptr) {
        p->Release();
        p = nullptr;
    }
}

// A true result leaves one reference in p for the caller to release.
template <class T> bool Query(IUnknown* object, REFIID iid, T*& p)
{
    if (object == nullptr || FAILED(object->QueryInterface(iid, reinterpret_cast<void**>(&p))) || p == nullptr) {
        p = nullptr;
        return false;
    }
    return true;
}

// An output pin wrapper of the given type.
CFilterPin* MakeOutput(CDirectShowFilter* filter, const char* tag, const GUID& major)
{
    CFilterPin* pin = new (std::nothrow) CFilterPin(filter, tag, false);
    if (pin != nullptr)
        pin->SetMediaType(major, GUID_NULL);
    return pin;
}

} // namespace

CFileSourceWrapper::CFileSourceWrapper(CDirectShowGraph* graph, const char* name) : CSourceFilterWrapper(graph, name)
{
    // No class id is given, because the graph itself picks a suitable source filter for the file
    // in Create.
    SetCreation(GUID_NULL, false, true, GUID_NULL);
}

// AddSourceFilter chooses the filter, adds it to the graph and returns it in one step, so the
// graph must exist already. A filter that is still held gives false here, not true as in the
// derived classes, so Release has to come first.
bool CFileSourceWrapper::Create()
{
    if (mFilter != nullptr || mGraph == nullptr || mGraph->GetGraph() == nullptr)
        return false;
    if (FAILED(mGraph->GetGraph()->AddSourceFilter(reinterpret_cast<LPCWSTR>(UStringBuffer::ToWide(mPath)),
                                                   reinterpret_cast<LPCWSTR>(UStringBuffer::ToWide(mName)),
                                                   &mFilter))) {
        mFilter = nullptr;
        return false;
    }
    return mFilter != nullptr;
}

// Video is expected at pin index 0 and audio at index 1. Derived readers with a different pin
// order replace these indexes in their own constructors, which run later.
CWmSourceWrapper::CWmSourceWrapper(CDirectShowGraph* graph, const char* name)
    : CFileSourceWrapper(graph, name),
      mFileSource(nullptr),
      mVideoPin(new (std::nothrow) CFilterPin(this, "Video Out", false)),
      mAudioPin(new (std::nothrow) CFilterPin(this, "Audio Out", false))
{
    SetCreation(GuidFromText("{6B6D0800-9ADA-11D0-A520-00A0D10129C0}"), false, true, GUID_NULL);
    if (mVideoPin != nullptr) {
        mVideoPin->SetMediaType(MEDIATYPE_Video, GUID_NULL);
        mVideoPin->SetIndex(0);
    }
    if (mAudioPin != nullptr) {
        mAudioPin->SetMediaType(MEDIATYPE_Audio, GUID_NULL);
        mAudioPin->SetIndex(1);
    }
}

CWmSourceWrapper::~CWmSourceWrapper()
{
    // Release still uses both pins, so it has to run before they are deleted.
    CWmSourceWrapper::Release();
    delete mVideoPin;
    delete mAudioPin;
}

// Each step needs the one before it: the filter, its file interface, then Load with mPath. The
// chain stops at the first failure, and Release then undoes whatever was reached.
bool CWmSourceWrapper::Create()
{
    if (mFilter != nullptr)
        return true;
    if (CDirectShowFilter::Create() &&
        SUCCEEDED(mFilter->QueryInterface(IID_IFileSourceFilter, reinterpret_cast<void**>(&mFileSource))) &&
        mFileSource != nullptr &&
        SUCCEEDED(mFileSource->Load(reinterpret_cast<LPCOLESTR>(UStringBuffer::ToWide(mPath)), nullptr)))
        return true;
    Release();
    return false;
}

// Releases what the pins hold but keeps the pin objects, so the wrapper can be created again.
void CWmSourceWrapper::Release()
{
    if (mFileSource != nullptr) {
        mFileSource->Release();
        mFileSource = nullptr;
    }
    if (mVideoPin != nullptr)
        mVideoPin->Release();
    if (mAudioPin != nullptr)
        mAudioPin->Release();
    CFileSourceWrapper::Release();
}

CWmAsfReaderWrapper::CWmAsfReaderWrapper(CDirectShowGraph* graph, const char* name) : CWmSourceWrapper(graph, name)
{
    SetCreation(CLSID_WMAsfReader, false, false, GUID_NULL);
    if (mVideoPin != nullptr) {
        // Replaces the fixed index set by the base constructor; the pin is described by a tag
        // instead.
        mVideoPin->SetIndex(-1);
        mVideoPin->SearchTag("Video", false);
    }
    if (mAudioPin != nullptr) {
        mAudioPin->SetIndex(-1);
        mAudioPin->SearchTag("Audio", false);
    }
}

CMediaFileReaderWrapper::CMediaFileReaderWrapper(CDirectShowGraph* graph, const char* name)
    : CWmSourceWrapper(graph, name)
{
    SetCreation(CLSID_ZelkoraMediaFileReader, true, false, GUID_NULL);
    if (mVideoPin != nullptr)
        mVideoPin->SetIndex(-1);
    if (mAudioPin != nullptr)
        mAudioPin->SetIndex(-1);
}

CDvdNavigatorWrapper::CDvdNavigatorWrapper(CDirectShowGraph* graph, const char* name)
    : CFileSourceWrapper(graph, name),
      mControl(nullptr),
      mInfo(nullptr),
      mVideoPin(MakeOutput(this, "Video Out", MEDIATYPE_Video)),
      mAudioPin(MakeOutput(this, "Audio Out", MEDIATYPE_Audio))
{
    SetCreation(CLSID_DVDNavigator, false, true, GUID_NULL);
    if (mVideoPin != nullptr) {
        mVideoPin->SetIndex(-1);
        mVideoPin->SearchTag("Video", true);
    }
    if (mAudioPin != nullptr) {
        mAudioPin->SetIndex(-1);
        mAudioPin->SearchTag("AC3", true);
    }
}

CDvdNavigatorWrapper::~CDvdNavigatorWrapper()
{
    CDvdNavigatorWrapper::Release();
    delete mVideoPin;
    delete mAudioPin;
}

// Both the control and the info interface are required, and missing either one releases
// everything. The early return does not set the folder again, so a changed mPath takes effect only
// after a Release.
bool CDvdNavigatorWrapper::Create()
{
    if (mFilter != nullptr && mControl != nullptr && mInfo != nullptr)
        return true;
    if (!CDirectShowFilter::Create() || !Query(mFilter, IID_IDvdControl2, mControl) ||
        !Query(mFilter, IID_IDvdInfo2, mInfo)) {
        Release();
        return false;
    }
    // The folder of the path; the navigator's answer does not matter.
    mControl->SetDVDDirectory(reinterpret_cast<LPCWSTR>(UStringBuffer::ToWide(UFileUtils::GetPathOnly(mPath))));
    return true;
}

void CDvdNavigatorWrapper::Release()
{
    if (mVideoPin != nullptr)
        mVideoPin->Release();
    if (mAudioPin != nullptr)
        mAudioPin->Release();
    // The two interfaces are COM references of their own, so they stay valid after the base class
    // has let go of the filter and can be released last.
    CFileSourceWrapper::Release();
    ReleaseInterface(mControl);
    ReleaseInterface(mInfo);
}

// An adapter id of kNoAdapter means that the track comes from a file at mPath and not from a
// drive.
CAudioTrackWrapper::CAudioTrackWrapper(CDirectShowGraph* graph, const char* name)
    : CSourceFilterWrapper(graph, name), mReader(nullptr), mAdapterId(kNoAdapter), mScsiId(0), mTrackNumber(0)
{
    SetCreation(CLSID_ZelkoraAudioTrack, true, false, GUID_NULL);
}

CAudioTrackWrapper::~CAudioTrackWrapper()
{
    CAudioTrackWrapper::Release();
}

// Works in one of two ways: with an adapter id the drive address and track number are sent and
// mPath is ignored; without one, mPath is loaded as a file. If neither is set, it fails before
// creating anything.
bool CAudioTrackWrapper::Create()
{
    if (mFilter != nullptr)
        return true;
    if (mAdapterId == kNoAdapter && mPath.IsEmpty())
        return false;
    if (!CDirectShowFilter::Create())
        return false;
    if (mAdapterId != kNoAdapter) {
        if (Query(mFilter, IID_IAudioTrackReader, mReader)) {
            mReader->SetAdapterId(mAdapterId);
            mReader->SetScsiId(mScsiId);
            mReader->SetTrackNumber(mTrackNumber);
            return true;
        }
    } else {
        IFileSourceFilter* file = nullptr;
        if (Query(mFilter, IID_IFileSourceFilter, file)) {
            HRESULT hr = file->Load(reinterpret_cast<LPCOLESTR>(UStringBuffer::ToWide(mPath)), nullptr);
            // The interface is needed only for Load, so it is released at once whatever the
            // outcome; the result is kept in hr for the test that follows.
            file->Release();
            if (SUCCEEDED(hr))
                return true;
        }
    }
    // Reached when the interface is missing in either mode or the file cannot be loaded.
    Release();
    return false;
}

void CAudioTrackWrapper::Release()
{
    CSourceFilterWrapper::Release();
    ReleaseInterface(mReader);
}

CScreenCaptureWrapper::CScreenCaptureWrapper(CDirectShowGraph* graph, const char* name)
    : CSourceFilterWrapper(graph, name),
      mScreen(nullptr),
      mCapture(kScreenCaptureScreen),
      mX(0),
      mY(0),
      mWidth(320),
      mHeight(240),
      mWindow(nullptr),
      mCaptureCursor(true),
      mBlockSize(4),
      mFrameRate(25.0)
{
    SetCreation(CLSID_ZelkoraScreenCapture, true, false, GUID_NULL);
}

CScreenCaptureWrapper::~CScreenCaptureWrapper()
{
    CScreenCaptureWrapper::Release();
}

// Sends the complete set of fields whatever the capture mode is, without checking the answers.
// Once filter and interface exist, another call returns early and sends nothing.
bool CScreenCaptureWrapper::Create()
{
    if (mFilter != nullptr && mScreen != nullptr)
        return true;
    if (!CDirectShowFilter::Create() || !Query(mFilter, IID_IScreenCaptureSource, mScreen)) {
        Release();
        return false;
    }
    mScreen->SetCapture(mCapture);
    mScreen->SetX(mX);
    mScreen->SetY(mY);
    mScreen->SetWidth(mWidth);
    mScreen->SetHeight(mHeight);
    mScreen->SetWindow(mWindow);
    mScreen->SetCaptureCursor(mCaptureCursor);
    mScreen->SetBlockSize(mBlockSize);
    mScreen->SetFrameRate(mFrameRate);
    return true;
}

void CScreenCaptureWrapper::Release()
{
    CSourceFilterWrapper::Release();
    ReleaseInterface(mScreen);
}

CSlideShowSourceWrapper::CSlideShowSourceWrapper(CDirectShowGraph* graph, const char* name)
    : CSourceFilterWrapper(graph, name), mSlideShow(nullptr)
{
    SetCreation(CLSID_ZelkoraSlideShow, true, false, GUID_NULL);
}

CSlideShowSourceWrapper::~CSlideShowSourceWrapper()
{
    CSlideShowSourceWrapper::Release();
}

// The slide size goes to the filter before the slides, which follow in index order; a null record
// is skipped and the rest still follow.
bool CSlideShowSourceWrapper::Create()
{
    if (mFilter != nullptr && mSlideShow != nullptr)
        return true;
    if (!CDirectShowFilter::Create() || !Query(mFilter, IID_ISlideShowSource, mSlideShow)) {
        Release();
        return false;
    }
    mSlideShow->SetWidth(mSlideWidth);
    mSlideShow->SetHeight(mSlideHeight);
    for (int i = 0; i < GetSlideCount(); ++i) {
        const SSlideRecord* slide = GetSlide(i);
        if (slide != nullptr)
            mSlideShow->AddSlide(slide->imagePath, slide->duration, slide->aspectRatio);
    }
    // Called only after the slides have been handed over; a failed Create returns earlier and does
    // not get here.
    ResetSlides();
    return true;
}

void CSlideShowSourceWrapper::Release()
{
    CSourceFilterWrapper::Release();
    ReleaseInterface(mSlideShow);
}
