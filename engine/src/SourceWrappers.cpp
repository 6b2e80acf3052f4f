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
