/*
 * Wraps single DirectShow filters so that a graph can create, configure and drop them. The
 * constructors only record the class id and describe the pins; the COM filter itself comes with
 * Create. Where a filter has a control interface, Create also queries it and pushes the settings
 * kept in the wrapper's fields into it. Release gives that interface back and then hands over to
 * the base class, leaving the fields alone, so a later Create applies the same settings again.
 */
#include "zkengine/OwnFilterWrappers.h"

#include <new>

#include "zkbase/StringBuffer.h"
#include "zkengine/FilterIds.h"
#include "zksystem/FileUtils.h"

// Describes one input and one output pin for a filter to be made later. The last argument of
// CFilterPin tells the input (true) from the output (false). Only the output pin gets a media type
// here, taken from the derived class.
COwnTransformWrapper::COwnTransformWrapper(CDirectShowGraph* graph, const char* name, const GUID& clsid,
                                           const char* inTag, const char* outTag, const GUID& outType, bool own)
    : CTransformFilterWrapper(graph, name)
{
    SetCreation(clsid, own, false, GUID_NULL);
    mInputPin = new (std::nothrow) CFilterPin(this, inTag, true);
    mOutputPin = new (std::nothrow) CFilterPin(this, outTag, false);
    // The nothrow allocation gives null when memory runs out, and the constructor does not report
    // it, so users of either pin have to allow for null.
    if (mOutputPin != nullptr)
        mOutputPin->SetMediaType(outType, GUID_NULL);
}

CDoubleBufferWrapper::CDoubleBufferWrapper(CDirectShowGraph* graph, const char* name)
    : COwnTransformWrapper(graph, name, CLSID_ZelkoraDoubleBuffer, "Input", "Output", GUID_NULL, true)
{
}

CTimeCleanerWrapper::CTimeCleanerWrapper(CDirectShowGraph* graph, const char* name)
    : COwnTransformWrapper(graph, name, CLSID_ZelkoraTimeCleaner, "Input", "Output", GUID_NULL, true)
{
}

namespace {

// Takes the pointer by reference so that the caller's own variable becomes null; a second call
// then does nothing instead of releasing twice.
template <class T> void ReleaseInterface(T*& p)
{
    if (p != nullptr) {
        p->Release();
        p = nullptr;
    }
}

// On success p holds a reference that the caller must give back through ReleaseInterface. On
// failure p is null, whatever it held before, and that earlier value is not released, so p should
// be null on entry.
template <class T> bool Query(IUnknown* object, REFIID iid, T*& p)
{
    if (object == nullptr || FAILED(object->QueryInterface(iid, reinterpret_cast<void**>(&p))) || p == nullptr) {
        p = nullptr;
        return false;
    }
    return true;
}

} // namespace

CTimeShifterWrapper::CTimeShifterWrapper(CDirectShowGraph* graph, const char* name)
    : COwnTransformWrapper(graph, name, CLSID_ZelkoraTimeShifter, "Input", "Output", GUID_NULL, true)
{
}

CPulseRegulatorWrapper::CPulseRegulatorWrapper(CDirectShowGraph* graph, const char* name)
    : COwnTransformWrapper(graph, name, CLSID_ZelkoraPulseRegulator, "Video In", "Video Out", MEDIATYPE_Video, true),
      mControl(nullptr),
      mFrameRate(0.0),
      mFixedFrameRate(true)
{
}

CPulseRegulatorWrapper::~CPulseRegulatorWrapper()
{
    // A base destructor no longer reaches this class's override, so the control has to be given
    // back here.
    CPulseRegulatorWrapper::Release();
}

// The early return needs both the filter and its control. It also skips the two setters, so
// calling Create again does not push rate fields that changed in the meantime.
bool CPulseRegulatorWrapper::Create()
{
    if (mFilter != nullptr && mControl != nullptr)
        return true;
    if (!CDirectShowFilter::Create())
        return false;
    // A filter without the control stays in the graph until Release.
    if (mControl == nullptr && !Query(mFilter, IID_IPulseRegulatorControl, mControl))
        return false;
    mControl->SetFrameRate(mFrameRate);
    mControl->SetFixedFrameRate(mFixedFrameRate ? 1 : 0);
    return true;
}

void CPulseRegulatorWrapper::Release()
{
    // The control is a separate COM reference to the filter; as long as it is held the filter
    // object cannot go away, even after the base class has released its own.
    ReleaseInterface(mControl);
    COwnTransformWrapper::Release();
}

CAudioIndicatorWrapper::CAudioIndicatorWrapper(CDirectShowGraph* graph, const char* name)
    : COwnTransformWrapper(graph, name, CLSID_ZelkoraAudioIndicator, "Audio In", "Video Out", MEDIATYPE_Video, true)
{
}

CColorConverterWrapper::CColorConverterWrapper(CDirectShowGraph* graph, const char* name)
    : COwnTransformWrapper(graph, name, CLSID_ZelkoraColorConverter, "Video In", "Video Out", MEDIATYPE_Video, true),
      mConverter(nullptr),
      mUseInputSize(true),
      mWidth(0),
      mHeight(0),
      mInputAspectRatio(4.0 / 3.0),
      mOutputAspectRatio(4.0 / 3.0),
      mScaling(0)
{
}

CColorConverterWrapper::~CColorConverterWrapper()
{
    CColorConverterWrapper::Release();
}

bool CColorConverterWrapper::Create()
{
    if (mFilter != nullptr && mConverter != nullptr)
        return true;
    if (!CDirectShowFilter::Create())
        return false;
    if (mConverter == nullptr && !Query(mFilter, IID_IColorConverter, mConverter))
        return false;
    mConverter->SetUseInputSize(mUseInputSize);
    // With the input size in use, width and height are not sent at all, so their initial zeros
    // never reach the converter from here.
    if (!mUseInputSize) {
        mConverter->SetWidth(mWidth);
        mConverter->SetHeight(mHeight);
    }
    if (mInputAspectRatio == 0.0) {
        mConverter->SetAutoInputAspectRatio(true);
    } else {
        mConverter->SetAutoInputAspectRatio(false);
        mConverter->SetInputAspectRatio(mInputAspectRatio);
    }
    if (mOutputAspectRatio == 0.0) {
        mConverter->SetAutoOutputAspectRatio(true);
    } else {
        mConverter->SetAutoOutputAspectRatio(false);
        mConverter->SetOutputAspectRatio(mOutputAspectRatio);
    }
    mConverter->SetScaling(mScaling);
    return true;
}

// Sends a changed size to a converter that already exists; without one it does nothing, and the
// fields wait for Create. The choice rests on width and height alone, and both must be non-zero:
// 720 by 0 counts as no size and returns the converter to the input size and automatic ratios.
void CColorConverterWrapper::ApplySize()
{
    if (mConverter == nullptr)
        return;
    if (mWidth != 0 && mHeight != 0) {
        mConverter->SetUseInputSize(false);
        mConverter->SetAutoInputAspectRatio(false);
        mConverter->SetAutoOutputAspectRatio(false);
        mConverter->SetWidth(mWidth);
        mConverter->SetHeight(mHeight);
        mConverter->SetInputAspectRatio(mInputAspectRatio);
        mConverter->SetOutputAspectRatio(mOutputAspectRatio);
        mConverter->SetScaling(mScaling);
    } else {
        mConverter->SetUseInputSize(true);
        mConverter->SetAutoInputAspectRatio(true);
        mConverter->SetAutoOutputAspectRatio(true);
    }
}

void CColorConverterWrapper::Release()
{
    ReleaseInterface(mConverter);
    COwnTransformWrapper::Release();
}

CAudioResamplerWrapper::CAudioResamplerWrapper(CDirectShowGraph* graph, const char* name)
    : COwnTransformWrapper(graph, name, CLSID_ZelkoraAudioResampler, "Audio In", "Audio Out", MEDIATYPE_Audio,
                           false)
{
}

CWavMuxWrapper::CWavMuxWrapper(CDirectShowGraph* graph, const char* name) : CMultiplexerFilter(graph, name)
{
    // The class id set here decides which multiplexer the shared base class creates.
    SetCreation(CLSID_ZelkoraWavMux, true, false, GUID_NULL);
    if (mAudioInputPin != nullptr)
        mAudioInputPin->SetMediaType(GUID_NULL, GUID_NULL);
}

CMp3MuxWrapper::CMp3MuxWrapper(CDirectShowGraph* graph, const char* name) : CMultiplexerFilter(graph, name)
{
    SetCreation(CLSID_ZelkoraMp3Mux, true, false, GUID_NULL);
    if (mAudioInputPin != nullptr)
        mAudioInputPin->SetMediaType(GUID_NULL, GUID_NULL);
}

CFileWriterWrapper::CFileWriterWrapper(CDirectShowGraph* graph, const char* name)
    : CSinkFilterWrapper(graph, name), mFileSink(nullptr)
{
    SetCreation(CLSID_ZelkoraFileWriter, true, false, GUID_NULL);
}

CFileWriterWrapper::~CFileWriterWrapper()
{
    CFileWriterWrapper::Release();
}

// The file name can only be given through the sink interface of an existing filter, so it follows
// creation, and a refused name makes the result false. mPath is read only at this point; a new
// path needs a Release before the next Create.
bool CFileWriterWrapper::Create()
{
    if (mFilter != nullptr)
        return true;
    if (!CDirectShowFilter::Create())
        return false;
    if (FAILED(mFilter->QueryInterface(IID_IFileSinkFilter, reinterpret_cast<void**>(&mFileSink))) ||
        mFileSink == nullptr) {
        mFileSink = nullptr;
        return false;
    }
    return SUCCEEDED(mFileSink->SetFileName(UStringBuffer::ToWide(mPath), nullptr));
}

void CFileWriterWrapper::Release()
{
    if (mFileSink != nullptr) {
        mFileSink->Release();
        mFileSink = nullptr;
    }
    CSinkFilterWrapper::Release();
}

CSystemFileWriterWrapper::CSystemFileWriterWrapper(CDirectShowGraph* graph, const char* name)
    : CFileWriterWrapper(graph, name)
{
    // Runs after the base constructor has made its own SetCreation call, so these values are the
    // last ones given.
    SetCreation(CLSID_FileWriter, false, true, GUID_NULL);
}

bool CSystemFileWriterWrapper::Create()
{
    // This test has to come before the deletion, because with a live filter the file at mPath may
    // be the one being written.
    if (mFilter != nullptr)
        return true;
    // Unless told to overwrite, the system writer keeps the contents of an existing file, so a
    // shorter recording would leave old bytes at its end. The result of the deletion is not
    // checked.
    if (!mPath.IsEmpty())
        UFileUtils::DeleteFileA(mPath);
    return CFileWriterWrapper::Create();
}

CUntimedRendererWrapper::CUntimedRendererWrapper(CDirectShowGraph* graph, const char* name)
    : CSinkFilterWrapper(graph, name)
{
    SetCreation(CLSID_ZelkoraUntimedRenderer, true, false, GUID_NULL);
}

CAudioTestWrapper::CAudioTestWrapper(CDirectShowGraph* graph, const char* name) : CSourceFilterWrapper(graph, name)
{
    SetCreation(CLSID_ZelkoraAudioTestFilter, false, false, GUID_NULL);
}

CVideoTestWrapper::CVideoTestWrapper(CDirectShowGraph* graph, const char* name)
    : CSourceFilterWrapper(graph, name), mSizes(nullptr)
{
    SetCreation(CLSID_ZelkoraVideoTestFilter, false, false, GUID_NULL);
}

CVideoTestWrapper::~CVideoTestWrapper()
{
    CVideoTestWrapper::Release();
}

// The size interface is optional: without it Create still succeeds, and SetStandardSizes later
// returns false. When it is present the sizes start at kind 0.
bool CVideoTestWrapper::Create()
{
    if (mFilter != nullptr)
        return true;
    if (!CDirectShowFilter::Create()) {
        Release();
        return false;
    }
    if (Query(mFilter, IID_IVideoTestSizes, mSizes))
        mSizes->SetStandardSizes(0);
    return true;
}

void CVideoTestWrapper::Release()
{
    ReleaseInterface(mSizes);
    CSourceFilterWrapper::Release();
}

// True means that the call was passed on, not that the filter accepted the kind. The kind is not
// stored, so it has to be set again after each new Create.
bool CVideoTestWrapper::SetStandardSizes(int kind)
{
    if (mSizes == nullptr)
        return false;
    mSizes->SetStandardSizes(kind);
    return true;
}
