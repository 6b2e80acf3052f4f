#include "zkengine/OwnFilterWrappers.h"

#include <new>

#include "zkbase/StringBuffer.h"
#include "zkengine/FilterIds.h"
#include "zksystem/FileUtils.h"

COwnTransformWrapper::COwnTransformWrapper(CDirectShowGraph* graph, const char* name, const GUID& clsid,
                                           const char* inTag, const char* outTag, const GUID& outType, bool own)
    : CTransformFilterWrapper(graph, name)
{
    SetCreation(clsid, own, false, GUID_NULL);
    mInputPin = new (std::nothrow) CFilterPin(this, inTag, true);
    mOutputPin = new (std::nothrow) CFilterPin(this, outTag, false);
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

CTimeShifterWrapper::CTimeShifterWrapper(CDirectShowGraph* graph, const char* name)
    : COwnTransformWrapper(graph, name, CLSID_ZelkoraTimeShifter, "Input", "Output", GUID_NULL, true)
{
}

CAudioIndicatorWrapper::CAudioIndicatorWrapper(CDirectShowGraph* graph, const char* name)
    : COwnTransformWrapper(graph, name, CLSID_ZelkoraAudioIndicator, "Audio In", "Video Out", MEDIATYPE_Video, true)
{
}

CAudioResamplerWrapper::CAudioResamplerWrapper(CDirectShowGraph* graph, const char* name)
    : COwnTransformWrapper(graph, name, CLSID_ZelkoraAudioResampler, "Audio In", "Audio Out", MEDIATYPE_Audio,
                           false)
{
}

CWavMuxWrapper::CWavMuxWrapper(CDirectShowGraph* graph, const char* name) : CMultiplexerFilter(graph, name)
{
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
    SetCreation(CLSID_FileWriter, false, true, GUID_NULL);
}

bool CSystemFileWriterWrapper::Create()
{
    if (mFilter != nullptr)
        return true;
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
