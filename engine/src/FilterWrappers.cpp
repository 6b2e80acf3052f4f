/*
 * Base classes for filters that own their pin objects. Each constructor makes the pins its kind of
 * filter needs or leaves that to a derived class, which may also change them afterwards. Release
 * goes to the pins first and then to CDirectShowFilter, but it keeps the pin objects, which live
 * until the destructor. The destructors that delete pins call Release themselves, so after an
 * explicit Release the pins are released a second time.
 */
#include "zkengine/FilterWrappers.h"

#include <new>

namespace {

// Returns null when memory runs out, so code that uses a pin tests it first. The subtype is always
// GUID_NULL; only the major type varies. When called from an initializer list the filter is still
// being built, but its CDirectShowFilter base is complete by then.
CFilterPin* MakePin(CDirectShowFilter* filter, const char* tag, bool input, const GUID& major)
{
    CFilterPin* pin = new (std::nothrow) CFilterPin(filter, tag, input);
    if (pin != nullptr)
        pin->SetMediaType(major, GUID_NULL);
    return pin;
}

void ReleasePin(CFilterPin* pin)
{
    if (pin != nullptr)
        pin->Release();
}

} // namespace

CSourceFilterWrapper::CSourceFilterWrapper(CDirectShowGraph* graph, const char* name)
    : CDirectShowFilter(graph, name), mOutputPin(MakePin(this, "Output", false, GUID_NULL))
{
}

CSourceFilterWrapper::~CSourceFilterWrapper()
{
    // Any derived part is already gone at this point, so this class's own version is the one to
    // run. It must come before the delete because it still uses the pin.
    CSourceFilterWrapper::Release();
    delete mOutputPin;
}

void CSourceFilterWrapper::Release()
{
    ReleasePin(mOutputPin);
    CDirectShowFilter::Release();
}

CSinkFilterWrapper::CSinkFilterWrapper(CDirectShowGraph* graph, const char* name)
    : CDirectShowFilter(graph, name), mInputPin(MakePin(this, "Input", true, GUID_NULL))
{
}

CSinkFilterWrapper::~CSinkFilterWrapper()
{
    CSinkFilterWrapper::Release();
    delete mInputPin;
}

void CSinkFilterWrapper::Release()
{
    ReleasePin(mInputPin);
    CDirectShowFilter::Release();
}

// Leaves both pins null for the derived constructor to fill in. This class still releases and
// deletes them, so a derived class must allocate them with new and not delete them.
CTransformFilterWrapper::CTransformFilterWrapper(CDirectShowGraph* graph, const char* name)
    : CDirectShowFilter(graph, name), mInputPin(nullptr), mOutputPin(nullptr)
{
}

CTransformFilterWrapper::~CTransformFilterWrapper()
{
    CTransformFilterWrapper::Release();
    delete mInputPin;
    delete mOutputPin;
}

void CTransformFilterWrapper::Release()
{
    ReleasePin(mInputPin);
    ReleasePin(mOutputPin);
    CDirectShowFilter::Release();
}

CAudioDecoderFilter::CAudioDecoderFilter(CDirectShowGraph* graph, const char* name)
    : CTransformFilterWrapper(graph, name)
{
    mInputPin = MakePin(this, "Audio In", true, GUID_NULL);
    mOutputPin = MakePin(this, "Audio Out", false, MEDIATYPE_Audio);
}

CAudioTransformFilterWrapper::CAudioTransformFilterWrapper(CDirectShowGraph* graph, const char* name)
    : CTransformFilterWrapper(graph, name)
{
    mInputPin = MakePin(this, "Audio In", true, GUID_NULL);
    mOutputPin = MakePin(this, "Audio Out", false, MEDIATYPE_Audio);
}

CVideoDecoderFilter::CVideoDecoderFilter(CDirectShowGraph* graph, const char* name)
    : CTransformFilterWrapper(graph, name)
{
    mInputPin = MakePin(this, "Video In", true, GUID_NULL);
    mOutputPin = MakePin(this, "Video Out", false, MEDIATYPE_Video);
}

CMultiplexerFilter::CMultiplexerFilter(CDirectShowGraph* graph, const char* name)
    : CDirectShowFilter(graph, name),
      mVideoInputPin(MakePin(this, "Video In", true, MEDIATYPE_Video)),
      mAudioInputPin(MakePin(this, "Audio In", true, MEDIATYPE_Audio)),
      mOutputPin(MakePin(this, "Output", false, GUID_NULL))
{
}

CMultiplexerFilter::~CMultiplexerFilter()
{
    CMultiplexerFilter::Release();
    delete mVideoInputPin;
    delete mAudioInputPin;
    delete mOutputPin;
}

void CMultiplexerFilter::Release()
{
    ReleasePin(mVideoInputPin);
    ReleasePin(mAudioInputPin);
    ReleasePin(mOutputPin);
    CDirectShowFilter::Release();
}

// All four pins are made up front, whatever the source holds, so a non-null video or audio pin
// says nothing about the media.
CSplitterFilter::CSplitterFilter(CDirectShowGraph* graph, const char* name)
    : CDirectShowFilter(graph, name),
      mInputPin(MakePin(this, "Input", true, GUID_NULL)),
      mVideoOutputPin(MakePin(this, "Video Out", false, MEDIATYPE_Video)),
      mAudioOutputPin(MakePin(this, "Audio Out", false, MEDIATYPE_Audio)),
      mStreamOutputPin(MakePin(this, "Stream Out", false, MEDIATYPE_Stream))
{
}

CSplitterFilter::~CSplitterFilter()
{
    CSplitterFilter::Release();
    delete mInputPin;
    delete mVideoOutputPin;
    delete mAudioOutputPin;
    delete mStreamOutputPin;
}

void CSplitterFilter::Release()
{
    ReleasePin(mInputPin);
    ReleasePin(mVideoOutputPin);
    ReleasePin(mAudioOutputPin);
    ReleasePin(mStreamOutputPin);
    CDirectShowFilter::Release();
}
