#include "zkengine/SourceWrappers.h"

#include <new>

#include "zkbase/StringBuffer.h"
#include "zkengine/DirectShowGraph.h"
#include "zkengine/FilterUtils.h"

CFileSourceWrapper::CFileSourceWrapper(CDirectShowGraph* graph, const char* name) : CSourceFilterWrapper(graph, name)
{
    SetCreation(GUID_NULL, false, true, GUID_NULL);
}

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
    CWmSourceWrapper::Release();
    delete mVideoPin;
    delete mAudioPin;
}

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
    SetCreation(GuidFromText("{960F8E8B-8861-4C04-9085-49BECC635C99}"), true, false, GUID_NULL);
    if (mVideoPin != nullptr)
        mVideoPin->SetIndex(-1);
    if (mAudioPin != nullptr)
        mAudioPin->SetIndex(-1);
}

// The screen grabber's interface as the engine calls it; the slots it does
// not use keep their places.
namespace {
DEFINE_GUID(IID_IScreenCaptureSource, 0xCB6E1796, 0x698C, 0x4643, 0xB6, 0x77, 0x90, 0xF5, 0x76, 0x5C, 0x95, 0x3C);
DEFINE_GUID(CLSID_ScreenCaptureSource, 0x282C96D3, 0x8849, 0x457E, 0x88, 0x1E, 0x07, 0x49, 0xE5, 0x0E, 0x5F, 0xFF);
} // namespace

struct IScreenCaptureSource : public IUnknown {
    STDMETHOD(SetCapture)(LONG capture) PURE;
    STDMETHOD(SetWindow)(HWND window) PURE;
    STDMETHOD(SetX)(unsigned short x) PURE;
    STDMETHOD(SetY)(unsigned short y) PURE;
    STDMETHOD(SetWidth)(unsigned short width) PURE;
    STDMETHOD(SetHeight)(unsigned short height) PURE;
    STDMETHOD(SetCaptureCursor)(bool cursor) PURE;
    STDMETHOD(Reserved7)() PURE;
    STDMETHOD(Reserved8)() PURE;
    STDMETHOD(Reserved9)() PURE;
    STDMETHOD(Reserved10)() PURE;
    STDMETHOD(Reserved11)() PURE;
    STDMETHOD(Reserved12)() PURE;
    STDMETHOD(SetBlockSize)(unsigned short size) PURE;
    STDMETHOD(Reserved14)() PURE;
    STDMETHOD(SetFrameRate)(double rate) PURE;
};

CScreenCaptureWrapper::CScreenCaptureWrapper(CDirectShowGraph* graph, const char* name)
    : CSourceFilterWrapper(graph, name), mScreen(nullptr), mCapture(EScreenCapture(0)), mX(0), mY(0), mWidth(320),
      mHeight(240), mWindow(nullptr), mCaptureCursor(true), mBlockSize(4), mFrameRate(25.0)
{
    SetCreation(CLSID_ScreenCaptureSource, true, false, GUID_NULL);
}

CScreenCaptureWrapper::~CScreenCaptureWrapper()
{
    CScreenCaptureWrapper::Release();
}

bool CScreenCaptureWrapper::Create()
{
    if (mFilter != nullptr)
        return true;
    if (!CDirectShowFilter::Create() ||
        FAILED(mFilter->QueryInterface(IID_IScreenCaptureSource, reinterpret_cast<void**>(&mScreen))) ||
        mScreen == nullptr) {
        mScreen = nullptr;
        Release();
        return false;
    }
    mScreen->SetCapture(LONG(mCapture));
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
    if (mScreen != nullptr) {
        mScreen->Release();
        mScreen = nullptr;
    }
}
