#include "zkengine/FileInputFilters.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "zkengine/FilterPin.h"
#include "zkengine/FilterUtils.h"
#include "zkengine/SourceWrappers.h"

namespace {

template <class T> void ReleaseAndDelete(T*& wrapper)
{
    if (wrapper != nullptr) {
        wrapper->Release();
        delete wrapper;
        wrapper = nullptr;
    }
}

// A pin wrapper that finds its pin on the filter, or null.
CFilterPin* Found(CFilterPin* pin)
{
    return pin != nullptr && pin->GetPin() != nullptr ? pin : nullptr;
}

void AddAll(CPointerList& list, std::initializer_list<LONG> types)
{
    for (LONG type : types)
        CFileInputFilters::AddCandidate(list, type);
}

// The four-character-code subtypes {XXXXXXXX-0000-0010-8000-00AA00389B71}.
bool IsFourCcSubtype(const GUID& subtype, const char* code)
{
    GUID expected = MEDIASUBTYPE_YUY2; // any four-character-code subtype
    expected.Data1 = MAKEFOURCC(code[0], code[1], code[2], code[3]);
    return std::memcmp(&expected, &subtype, sizeof(GUID)) == 0;
}

} // namespace

CFileInputFilters::CFileInputFilters(CDirectShowGraph* graph)
    : CInputFilters(graph), mSource(nullptr), mSplitter(nullptr), mSecondSplitter(nullptr), mVideoDecoder(nullptr),
      mAudioDecoder(nullptr), mVideoDecoderChoice(0), mAudioDecoderChoice(0), mVideoOn(true), mAudioOn(true),
      mWidth(0), mHeight(0), mFrameRate(0), mAspectRatio(4.0 / 3.0), mSampleRate(0), mChannels(0), mBitsPerSample(0)
{
}

CFileInputFilters::~CFileInputFilters()
{
    CFileInputFilters::Release();
    delete mSecondSplitter;
    delete mSplitter;
    delete mSource;
}

void CFileInputFilters::AddCandidate(CPointerList& list, LONG type)
{
    list.Add(reinterpret_cast<const void*>(static_cast<intptr_t>(type)));
}

LONG CFileInputFilters::CandidateAt(const CPointerList& list, int index)
{
    return static_cast<LONG>(reinterpret_cast<intptr_t>(list.GetAt(index)));
}

bool CFileInputFilters::Create()
{
    if (!CInputFilters::Create())
        return false;
    if (!ReadVideoInfo())
        mVideoDecoderChoice = 1;
    if (!ReadAudioInfo())
        mAudioDecoderChoice = 1;
    return !(mVideoDecoderChoice == 1 && mAudioDecoderChoice == 1);
}

bool CFileInputFilters::CreateFilters()
{
    bool ok = mSource != nullptr && mSource->Create();
    if (ok && mSplitter != nullptr)
        ok = mSplitter->Create();
    if (!ok)
        Release();
    return ok;
}

void CFileInputFilters::Release()
{
    ReleaseAndDelete(mVideoDecoder);
    ReleaseAndDelete(mAudioDecoder);
    if (mSecondSplitter != nullptr)
        mSecondSplitter->Release();
    if (mSplitter != nullptr)
        mSplitter->Release();
    if (mSource != nullptr)
        mSource->Release();
}

bool CFileInputFilters::PassesVideo(CFilterPin* pin)
{
    return HasUncompressedVideoType(pin) || !mDecodeVideo || mVideoDecoderChoice == 2;
}

bool CFileInputFilters::PassesAudio(CFilterPin* pin)
{
    return HasPcmAudioType(pin) || !mDecodeAudio || mAudioDecoderChoice == 2;
}

CFilterPin* CFileInputFilters::GetVideoPin()
{
    if (!mVideoOn || mVideoDecoderChoice == 1)
        return nullptr;
    if (mVideoDecoder != nullptr)
        return Found(mVideoDecoder->GetOutputPin());
    CFilterPin* pin = GetSplitterVideoPin();
    return pin != nullptr && PassesVideo(pin) ? pin : nullptr;
}

CFilterPin* CFileInputFilters::GetAudioPin()
{
    if (!mAudioOn || mAudioDecoderChoice == 1)
        return nullptr;
    if (mAudioDecoder != nullptr)
        return Found(mAudioDecoder->GetOutputPin());
    CFilterPin* pin = GetSplitterAudioPin();
    return pin != nullptr && PassesAudio(pin) ? pin : nullptr;
}

CFilterPin* CFileInputFilters::GetSplitterVideoPin()
{
    return mSplitter != nullptr ? Found(mSplitter->GetVideoOutputPin()) : nullptr;
}

CFilterPin* CFileInputFilters::GetSplitterAudioPin()
{
    return mSplitter != nullptr ? Found(mSplitter->GetAudioOutputPin()) : nullptr;
}

bool CFileInputFilters::ConnectFilters()
{
    bool linked = false;
    if (mSource != nullptr && mSplitter != nullptr)
        linked = mSource->GetOutputPin() != nullptr &&
                 mSource->GetOutputPin()->Connect(mSplitter->GetInputPin(), nullptr);
    bool video = false;
    if (linked && mVideoOn) {
        CFilterPin* pin = GetSplitterVideoPin();
        if (pin != nullptr)
            video = HasUncompressedVideoType(pin) || !mDecodeVideo || ConnectVideoDecoder(pin);
    }
    bool audio = false;
    if (linked && mAudioOn) {
        CFilterPin* pin = GetSplitterAudioPin();
        if (pin != nullptr)
            audio = HasPcmAudioType(pin) || !mDecodeAudio || ConnectAudioDecoder(pin);
    }
    return video || audio;
}

void CFileInputFilters::DisconnectFilters()
{
    if (mVideoDecoder != nullptr && mVideoDecoder->GetInputPin() != nullptr)
        mVideoDecoder->GetInputPin()->Disconnect();
    if (mAudioDecoder != nullptr && mAudioDecoder->GetInputPin() != nullptr)
        mAudioDecoder->GetInputPin()->Disconnect();
    if (mSecondSplitter != nullptr && mSecondSplitter->GetInputPin() != nullptr)
        mSecondSplitter->GetInputPin()->Disconnect();
    if (mSplitter != nullptr && mSplitter->GetInputPin() != nullptr)
        mSplitter->GetInputPin()->Disconnect();
}

bool CFileInputFilters::ConnectVideoDecoder(CFilterPin* pin)
{
    switch (mVideoDecoderChoice) {
    case 0:
        break;
    case 1:
        return false;
    case 2:
        return true;
    default:
        return TryVideoDecoder(pin, mVideoDecoderChoice);
    }
    GUID major, subtype, format;
    if (pin == nullptr || !pin->GetTypes(major, subtype, format))
        return false;
    CPointerList list;
    AddVideoCandidates(list, major, subtype, format);
    return TryVideoDecoders(pin, list);
}

bool CFileInputFilters::ConnectAudioDecoder(CFilterPin* pin)
{
    switch (mAudioDecoderChoice) {
    case 0:
        break;
    case 1:
        return false;
    case 2:
        return true;
    default:
        return TryAudioDecoder(pin, mAudioDecoderChoice);
    }
    GUID major, subtype, format;
    if (pin == nullptr || !pin->GetTypes(major, subtype, format))
        return false;
    CPointerList list;
    AddAudioCandidates(list, major, subtype, format);
    return TryAudioDecoders(pin, list);
}

void CFileInputFilters::AddVideoCandidates(CPointerList&, const GUID&, const GUID&, const GUID&) {}

void CFileInputFilters::AddVideoCandidatesBySubtype(CPointerList& list, const GUID&, const GUID& subtype,
                                                    const GUID&)
{
    if (IsFourCcSubtype(subtype, "DX50"))
        AddAll(list, {1021, 1030, 4, 1022, 1023, 12, 3, 5, 7, 8, 9, 10, 11, 13, 2020});
    else if (IsFourCcSubtype(subtype, "DIV3"))
        AddAll(list, {1021, 1030, 4, 1023, 1022, 12, 3, 5, 7, 8, 9, 10, 11, 13, 2020});
    else if (IsFourCcSubtype(subtype, "dvsd"))
        AddAll(list, {5, 3, 8, 7, 1022, 1021, 1023, 4, 9, 10, 11, 12, 13, 2020});
    else if (IsFourCcSubtype(subtype, "IV50"))
        AddAll(list, {8, 7, 1022, 1021, 1023, 4, 3, 5, 9, 10, 11, 12, 13, 2020});
    else if (IsFourCcSubtype(subtype, "IV41"))
        AddAll(list, {7, 8, 1022, 1021, 1023, 4, 3, 5, 9, 10, 11, 12, 13, 2020});
    else if (IsFourCcSubtype(subtype, "MJPG"))
        AddAll(list, {9, 3, 7, 8, 1022, 1021, 1023, 4, 5, 10, 11, 12, 13, 2020});
    else if (IsFourCcSubtype(subtype, "XVID"))
        AddAll(list, {1021, 1030, 1023, 1022, 12, 4, 9, 3, 7, 8, 5, 10, 11, 13, 2020});
    else
        AddAll(list, {3, 5, 7, 8, 9, 10, 11, 12, 13, 2020, 1022, 1023, 1021});
}

void CFileInputFilters::AddAudioCandidates(CPointerList&, const GUID&, const GUID&, const GUID&) {}

void CFileInputFilters::AddCommonAudioCandidates(CPointerList& list, const GUID&, const GUID&, const GUID&)
{
    AddAll(list, {4, 5, 6, 7, 8, 1020, 1001, 1030});
}

bool CFileInputFilters::TryVideoDecoder(CFilterPin* pin, EVideoType type)
{
    return UseVideoDecoder(pin, UFilterUtils::CreateVideoDecoder(mGraph, type, 0));
}

bool CFileInputFilters::TryVideoDecoders(CFilterPin* pin, CPointerList& list)
{
    if (pin == nullptr)
        return false;
    for (int i = 0; i < list.GetItemCount(); ++i) {
        EVideoType type = CandidateAt(list, i);
        if (TryVideoDecoder(pin, type)) {
            mVideoDecoderChoice = type;
            return true;
        }
    }
    return false;
}

bool CFileInputFilters::TryAudioDecoder(CFilterPin* pin, EAudioType type)
{
    return UseAudioDecoder(pin, UFilterUtils::CreateAudioDecoder(mGraph, type, 0));
}

bool CFileInputFilters::TryAudioDecoders(CFilterPin* pin, CPointerList& list)
{
    if (pin != nullptr) {
        for (int i = 0; i < list.GetItemCount(); ++i) {
            EAudioType type = CandidateAt(list, i);
            if (TryAudioDecoder(pin, type)) {
                mAudioDecoderChoice = type;
                break;
            }
        }
    }
    return mAudioDecoder != nullptr && HasPcmAudioType(mAudioDecoder->GetOutputPin());
}

bool CFileInputFilters::UseVideoDecoder(CFilterPin* pin, CVideoDecoderFilter* decoder)
{
    if (pin != nullptr && decoder != nullptr && decoder->Create()) {
        bool connected = false;
        try {
            connected = pin->Connect(decoder->GetInputPin(), nullptr);
        } catch (CException* e) {
            e->Delete();
        }
        if (connected) {
            ReleaseAndDelete(mVideoDecoder);
            mVideoDecoder = decoder;
            return true;
        }
    }
    ReleaseAndDelete(decoder);
    return false;
}

bool CFileInputFilters::UseAudioDecoder(CFilterPin* pin, CAudioDecoderFilter* decoder)
{
    if (pin != nullptr && decoder != nullptr && decoder->Create() && pin->Connect(decoder->GetInputPin(), nullptr)) {
        ReleaseAndDelete(mAudioDecoder);
        mAudioDecoder = decoder;
        decoder->Configure();
        return true;
    }
    ReleaseAndDelete(decoder);
    return false;
}

bool CFileInputFilters::ReadVideoFrom(CFilterPin* pin)
{
    unsigned short width = 0, height = 0;
    double rate = 0, aspect = 0;
    if (pin == nullptr || !GetVideoTypeInfo(pin, width, height, rate, aspect))
        return false;
    mWidth = width;
    mHeight = height;
    mFrameRate = rate;
    mAspectRatio = aspect;
    return true;
}

bool CFileInputFilters::ReadVideoInfo()
{
    if (mVideoDecoder != nullptr && ReadVideoFrom(Found(mVideoDecoder->GetOutputPin())))
        return true;
    if (mSecondSplitter != nullptr)
        return ReadVideoFrom(Found(mSecondSplitter->GetVideoOutputPin()));
    if (mSplitter != nullptr)
        return ReadVideoFrom(Found(mSplitter->GetVideoOutputPin()));
    return false;
}

bool CFileInputFilters::ReadAudioFrom(CFilterPin* pin)
{
    unsigned long rate = 0;
    unsigned short channels = 0, bits = 0;
    if (pin == nullptr || !GetBestPcmFormat(pin, rate, channels, bits))
        return false;
    // Compressed types name no sample size: the first one tells the rest.
    if (bits == 0)
        GetFirstAudioFormat(pin, rate, channels);
    mSampleRate = rate;
    mChannels = channels;
    mBitsPerSample = bits;
    return true;
}

bool CFileInputFilters::ReadAudioInfo()
{
    if (mAudioDecoder != nullptr) {
        CFilterPin* pin = mAudioDecoder->GetOutputPin();
        unsigned long rate = 0;
        unsigned short channels = 0, bits = 0;
        GetFirstAudioFormat(pin, rate, channels);
        GetHighestBitsPerSample(pin, bits);
        mSampleRate = rate;
        mChannels = channels;
        mBitsPerSample = bits;
        return true;
    }
    if (mSplitter != nullptr) {
        if (mSecondSplitter != nullptr && ReadAudioFrom(Found(mSecondSplitter->GetAudioOutputPin())))
            return true;
        return ReadAudioFrom(Found(mSplitter->GetAudioOutputPin()));
    }
    return mSource != nullptr && ReadAudioFrom(Found(mSource->GetOutputPin()));
}

CFileReaderInputFilters::CFileReaderInputFilters(CDirectShowGraph* graph) : CFileInputFilters(graph) {}

bool CFileReaderInputFilters::BuildFilters()
{
    if (mSource == nullptr) {
        CFileSourceWrapper* source = new (std::nothrow) CFileSourceWrapper(mGraph, "File");
        if (source != nullptr)
            source->SetPath(mPath);
        mSource = source;
    }
    return true;
}

bool CFileReaderInputFilters::GetPosition(double& seconds)
{
    return (mSplitter != nullptr && mSplitter->GetPosition(seconds)) ||
           (mAudioDecoder != nullptr && mAudioDecoder->GetPosition(seconds)) ||
           (mVideoDecoder != nullptr && mVideoDecoder->GetPosition(seconds)) ||
           (mSource != nullptr && mSource->GetPosition(seconds));
}
