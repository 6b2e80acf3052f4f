/*
 * Builds and connects the filter chains that turn a media file, a CD track or a DVD into one video
 * pin and one audio pin. Data runs from a source through a splitter to the decoders; some chains
 * have a source that delivers the streams itself. CFileInputFilters holds the common steps, while
 * the derived classes choose the source, the splitter and the decoders to try. A decoder choice of
 * 0 means automatic, 1 no stream, 2 hand on undecoded, and any other value one decoder type;
 * trying and reading write their outcome back into it. UFiltersUtils makes a chain by type number
 * and tests it.
 */
#include "zkengine/FileInputFilters.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>

#include "zkengine/FilterPin.h"
#include "zkengine/FilterUtils.h"
#include "zkengine/OwnFilterWrappers.h"
#include "zkengine/SourceWrappers.h"
#include "zkengine/TeeWrappers.h"

namespace {

// Takes the pointer by reference and clears it, so a second call on the same member does nothing.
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
    // Folds two failures, no wrapper and no pin behind it, into one null that callers can test.
    return pin != nullptr && pin->GetPin() != nullptr ? pin : nullptr;
}

// The chain's own source, made on the first build only and pointed at the
// path; the chain keeps it both as its source and by its own type.
template <class TMade, class TOwn>
void MakeSourceOnce(CDirectShowGraph* graph, const char* name, const CString& path, TOwn*& own,
                    CSourceFilterWrapper*& source)
{
    // A later build keeps the first source and does not give it a changed path.
    if (source != nullptr)
        return;
    own = new (std::nothrow) TMade(graph, name);
    if (own != nullptr)
        own->SetPath(path);
    // Both pointers name one object; it is deleted through source, so own must not be deleted as
    // well.
    source = own;
}

void AddAll(CPointerList& list, std::initializer_list<LONG> types)
{
    // The order of the numbers is the order in which the decoders are tried.
    for (LONG type : types)
        CFileInputFilters::AddCandidate(list, type);
}

// The four-character-code subtypes {XXXXXXXX-0000-0010-8000-00AA00389B71}.
bool IsFourCcSubtype(const GUID& subtype, const char* code)
{
    // Fourcc subtypes differ in Data1 alone, so the other fields are borrowed from YUY2.
    // MAKEFOURCC puts the first letter in the lowest byte: "DX50" gives 0x30355844. The comparison
    // is exact, so "dvsd" does not match "DVSD".
    GUID expected = MEDIASUBTYPE_YUY2; // any four-character-code subtype
    expected.Data1 = MAKEFOURCC(code[0], code[1], code[2], code[3]);
    return std::memcmp(&expected, &subtype, sizeof(GUID)) == 0;
}

// The candidates of the MPEG-2 splitters, shared with the DVD chain.
void AddMpeg2VideoCandidates(CPointerList& list)
{
    AddAll(list, {2011, 11, 2012, 10, 1020});
}

void AddMpeg2AudioCandidates(CPointerList& list)
{
    AddAll(list, {5, 2011, 4, 3, 1020, 1001});
}

} // namespace

// Both decoder choices start as automatic and both streams as wanted. The picture counts as 4:3
// until a pin has been read.
CFileInputFilters::CFileInputFilters(CDirectShowGraph* graph)
    : CInputFilters(graph), mSource(nullptr), mSplitter(nullptr), mSecondSplitter(nullptr), mVideoDecoder(nullptr),
      mAudioDecoder(nullptr), mVideoDecoderChoice(0), mAudioDecoderChoice(0), mVideoOn(true), mAudioOn(true),
      mWidth(0), mHeight(0), mFrameRate(0), mAspectRatio(4.0 / 3.0), mSampleRate(0), mChannels(0), mBitsPerSample(0)
{
}

CFileInputFilters::~CFileInputFilters()
{
    // Release deletes the decoders but keeps the splitters and the source, so those three are
    // deleted here. Derived classes hold the source under a second, typed pointer and leave its
    // deletion to this destructor.
    CFileInputFilters::Release();
    delete mSecondSplitter;
    delete mSplitter;
    delete mSource;
}

void CFileInputFilters::AddCandidate(CPointerList& list, LONG type)
{
    // The number itself is stored in the pointer slot and nothing is allocated, so the entries
    // must not be followed or deleted. CandidateAt turns them back.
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
    // A stream whose format cannot be read is marked as absent with choice 1, which makes
    // GetVideoPin return null from then on.
    if (!ReadVideoInfo())
        mVideoDecoderChoice = 1;
    if (!ReadAudioInfo())
        mAudioDecoderChoice = 1;
    // One usable stream is enough. For a file with sound alone, the video choice becomes 1 and the
    // audio choice does not, so the chain is accepted.
    return !(mVideoDecoderChoice == 1 && mAudioDecoderChoice == 1);
}

bool CFileInputFilters::CreateFilters()
{
    bool ok = mSource != nullptr && mSource->Create();
    // The splitter is optional, because some sources deliver separate streams themselves; the
    // source is required.
    if (ok && mSplitter != nullptr)
        ok = mSplitter->Create();
    // Leaves no half-created chain behind: what was created before the failure is released again.
    if (!ok)
        Release();
    return ok;
}

void CFileInputFilters::Release()
{
    // Goes from the decoders back to the source. The decoders are deleted and made anew when
    // connecting, while the splitters and the source are kept so the chain can be created again.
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
    // A splitter pin may leave the chain without a decoder if it is already uncompressed, if
    // decoding is off, or if choice 2 asks for it.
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
    // Once a decoder exists its output is the sole answer; a decoder without an output pin gives
    // null and does not fall back to the splitter.
    if (mVideoDecoder != nullptr)
        return Found(mVideoDecoder->GetOutputPin());
    CFilterPin* pin = GetSplitterVideoPin();
    // A compressed stream that should be decoded but has no decoder gives null, so the caller does
    // not get data it cannot use.
    return pin != nullptr && PassesVideo(pin) ? pin : nullptr;
}

CFilterPin* CFileInputFilters::GetAudioPin()
{
    if (!mAudioOn || mAudioDecoderChoice == 1)
        return nullptr;
    if (mAudioDecoder != nullptr)
        return Found(mAudioDecoder->GetOutputPin());
    CFilterPin* pin = GetSplitterAudioPin();
    // The same rule as for video, with PCM as the form that needs no decoder.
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
    // Source and splitter are linked first; the splitter's pins are asked for only once that has
    // worked.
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
    // The two streams succeed or fail separately, and one is enough for the chain.
    return video || audio;
}

void CFileInputFilters::DisconnectFilters()
{
    // Cuts the links at the input pins, from the decoders back to the first splitter. The filters
    // themselves stay.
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
    // Choice 0 goes on to the candidate list below, 1 refuses the stream and 2 accepts it without
    // a decoder. Any other number is tried alone, with no second attempt.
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
    // The pin's own media type is handed to the candidate lists, so without one the automatic
    // search cannot start.
    if (pin == nullptr || !pin->GetTypes(major, subtype, format))
        return false;
    CPointerList list;
    AddVideoCandidates(list, major, subtype, format);
    return TryVideoDecoders(pin, list);
}

bool CFileInputFilters::ConnectAudioDecoder(CFilterPin* pin)
{
    // Reads the choice just as ConnectVideoDecoder does, with the audio types and candidates in
    // its place.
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

// No candidates by default, so an automatic choice finds no decoder unless the derived class fills
// the list.
void CFileInputFilters::AddVideoCandidates(CPointerList&, const GUID&, const GUID&, const GUID&) {}

void CFileInputFilters::AddVideoCandidatesBySubtype(CPointerList& list, const GUID&, const GUID& subtype,
                                                    const GUID&)
{
    // The subtype sets the order more than the selection: "dvsd" starts with 5, "IV50" with 8 and
    // "IV41" with 7, with more general candidates behind them. A subtype not named here gets the
    // last list.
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
    // UseVideoDecoder takes over the new decoder, null included, so nothing has to be freed here.
    return UseVideoDecoder(pin, UFilterUtils::CreateVideoDecoder(mGraph, type, 0));
}

bool CFileInputFilters::TryVideoDecoders(CFilterPin* pin, CPointerList& list)
{
    if (pin == nullptr)
        return false;
    for (int i = 0; i < list.GetItemCount(); ++i) {
        EVideoType type = CandidateAt(list, i);
        if (TryVideoDecoder(pin, type)) {
            // The found type replaces the automatic choice. When the chain is connected again,
            // this decoder is tried directly and the list is not walked.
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
                // Keeps the type that connected, so a later connect goes straight to it.
                mAudioDecoderChoice = type;
                break;
            }
        }
    }
    // A connected decoder is not enough: its output must also offer PCM, or the audio stream
    // counts as failed.
    return mAudioDecoder != nullptr && HasPcmAudioType(mAudioDecoder->GetOutputPin());
}

bool CFileInputFilters::UseVideoDecoder(CFilterPin* pin, CVideoDecoderFilter* decoder)
{
    // Takes ownership in either case: a decoder that connects becomes mVideoDecoder, and one that
    // fails is released and deleted below.
    if (pin != nullptr && decoder != nullptr && decoder->Create()) {
        bool connected = false;
        // An MFC exception while connecting counts as a refusal, so the next candidate gets its
        // turn. Delete is how MFC frees a caught exception object.
        try {
            connected = pin->Connect(decoder->GetInputPin(), nullptr);
        } catch (CException* e) {
            e->Delete();
        }
        if (connected) {
            // The previous decoder goes only after the new one has connected, so a failed attempt
            // leaves it in place.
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
        // Runs after the link is made and the decoder has been stored.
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
    // Reads into local variables first, so a failure leaves the earlier width, height, rate and
    // aspect as they were.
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
    // A splitter's pin counts when it offers uncompressed video, or when
    // its stream is handed on undecoded.
    auto read = [this](CFilterPin* pin) { return pin != nullptr && PassesVideo(pin) && ReadVideoFrom(pin); };
    // The decoder's output is asked first because it is what leaves the chain. If it tells
    // nothing, the splitters are tried.
    if (mVideoDecoder != nullptr && ReadVideoFrom(Found(mVideoDecoder->GetOutputPin())))
        return true;
    // With a second splitter its answer is final, even when it is false; the first splitter then
    // carries the combined stream and not the picture.
    if (mSecondSplitter != nullptr)
        return read(Found(mSecondSplitter->GetVideoOutputPin()));
    if (mSplitter != nullptr)
        return read(Found(mSplitter->GetVideoOutputPin()));
    return false;
}

bool CFileInputFilters::ReadAudioFrom(CFilterPin* pin)
{
    unsigned long rate = 0;
    unsigned short channels = 0, bits = 0;
    // As with video, the members change only after a successful read.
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
        // With a decoder the answer is true whatever the two calls find; the values start at 0 and
        // are stored as they come out.
        GetFirstAudioFormat(pin, rate, channels);
        GetHighestBitsPerSample(pin, bits);
        mSampleRate = rate;
        mChannels = channels;
        mBitsPerSample = bits;
        return true;
    }
    if (mSplitter != nullptr) {
        // The second splitter goes first, but unlike in ReadVideoInfo the first splitter is still
        // asked if it fails.
        if (mSecondSplitter != nullptr && ReadAudioFrom(Found(mSecondSplitter->GetAudioOutputPin())))
            return true;
        return ReadAudioFrom(Found(mSplitter->GetAudioOutputPin()));
    }
    // Chains without a splitter, such as the CD track, are read at the source's own output pin.
    return mSource != nullptr && ReadAudioFrom(Found(mSource->GetOutputPin()));
}

CFileReaderInputFilters::CFileReaderInputFilters(CDirectShowGraph* graph) : CFileInputFilters(graph) {}

bool CFileReaderInputFilters::BuildFilters()
{
    // The path goes to the source when it is made, so it must be set before the first build. A
    // failed allocation is left for CreateFilters to report.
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
    // The first filter that knows a position answers: splitter, audio decoder, video decoder, then
    // source.
    return (mSplitter != nullptr && mSplitter->GetPosition(seconds)) ||
           (mAudioDecoder != nullptr && mAudioDecoder->GetPosition(seconds)) ||
           (mVideoDecoder != nullptr && mVideoDecoder->GetPosition(seconds)) ||
           (mSource != nullptr && mSource->GetPosition(seconds));
}

bool CFileReaderInputFilters::BuildWithSplitter(const char* name)
{
    // Called by its class name because the derived BuildFilters methods call this one; going
    // through them again would not end.
    CFileReaderInputFilters::BuildFilters();
    if (mSplitter == nullptr) {
        // An unknown name leaves the splitter null. The build still returns true, and
        // ConnectFilters fails later because there is no link to make.
        const SFilterRow* row = UFilterUtils::FindSplitterRow(name);
        mSplitter = row != nullptr ? new (std::nothrow) CSplitterWrapper(mGraph, *row) : nullptr;
    }
    return true;
}

// AVI.

CAviInputFilters::CAviInputFilters(CDirectShowGraph* graph) : CFileReaderInputFilters(graph) {}

bool CAviInputFilters::BuildFilters()
{
    return BuildWithSplitter("AVI Splitter");
}

void CAviInputFilters::AddSecondSplitter()
{
    // The second splitter is added on demand, when the first has no separate pin for a stream. It
    // serves AVI files that carry DV picture and sound in a single stream.
    if (mSecondSplitter != nullptr || mSplitter == nullptr)
        return;
    CFilterPin* stream = Found(mSplitter->GetStreamOutputPin());
    const SFilterRow* row = UFilterUtils::FindSplitterRow("DV Splitter");
    if (stream == nullptr || row == nullptr)
        return;
    CSplitterFilter* splitter = new (std::nothrow) CSplitterWrapper(mGraph, *row);
    // Stored only once it is created and linked. A failed one is deleted, and the next request for
    // a pin tries again.
    if (splitter != nullptr && splitter->Create() && stream->Connect(splitter->GetInputPin(), nullptr)) {
        mSecondSplitter = splitter;
        return;
    }
    ReleaseAndDelete(splitter);
}

CFilterPin* CAviInputFilters::GetSplitterVideoPin()
{
    // The plain AVI pins win; the DV route is taken only when they are missing.
    if (CFilterPin* pin = CFileReaderInputFilters::GetSplitterVideoPin())
        return pin;
    AddSecondSplitter();
    return mSecondSplitter != nullptr ? Found(mSecondSplitter->GetVideoOutputPin()) : nullptr;
}

CFilterPin* CAviInputFilters::GetSplitterAudioPin()
{
    if (CFilterPin* pin = CFileReaderInputFilters::GetSplitterAudioPin())
        return pin;
    AddSecondSplitter();
    return mSecondSplitter != nullptr ? Found(mSecondSplitter->GetAudioOutputPin()) : nullptr;
}

void CAviInputFilters::AddVideoCandidates(CPointerList& list, const GUID& major, const GUID& subtype,
                                          const GUID& format)
{
    AddVideoCandidatesBySubtype(list, major, subtype, format);
}

void CAviInputFilters::AddAudioCandidates(CPointerList& list, const GUID& major, const GUID& subtype,
                                          const GUID& format)
{
    AddCommonAudioCandidates(list, major, subtype, format);
}

// MPEG-1 and MPEG-2.

CMpeg1InputFilters::CMpeg1InputFilters(CDirectShowGraph* graph) : CFileReaderInputFilters(graph) {}

bool CMpeg1InputFilters::BuildFilters()
{
    return BuildWithSplitter("MPEG-1 Splitter");
}

void CMpeg1InputFilters::AddVideoCandidates(CPointerList& list, const GUID&, const GUID&, const GUID&)
{
    // The list is fixed and the pin's subtype is not looked at, as the container already settles
    // the kind of stream.
    AddAll(list, {10, 1020, 2011, 2012});
}

void CMpeg1InputFilters::AddAudioCandidates(CPointerList& list, const GUID&, const GUID&, const GUID&)
{
    AddAll(list, {5, 2011, 4, 1020, 1001});
}

CMpeg2InputFilters::CMpeg2InputFilters(CDirectShowGraph* graph) : CMpeg2InputFilters(graph, "MPEG-2 Splitter") {}

// The vendor variants below go through this constructor and differ in the splitter row they name;
// unless they override them, they share the candidate lists.
CMpeg2InputFilters::CMpeg2InputFilters(CDirectShowGraph* graph, const char* splitterName)
    : CFileReaderInputFilters(graph), mSplitterName(splitterName)
{
}

bool CMpeg2InputFilters::BuildFilters()
{
    return BuildWithSplitter(mSplitterName);
}

void CMpeg2InputFilters::AddVideoCandidates(CPointerList& list, const GUID&, const GUID&, const GUID&)
{
    AddMpeg2VideoCandidates(list);
}

void CMpeg2InputFilters::AddAudioCandidates(CPointerList& list, const GUID&, const GUID&, const GUID&)
{
    AddMpeg2AudioCandidates(list);
}

CMpeg2DemuxInputFilters::CMpeg2DemuxInputFilters(CDirectShowGraph* graph)
    : CMpeg2InputFilters(graph, "MPEG-2 Demultiplexer")
{
}

CPixelaMpeg2InputFilters::CPixelaMpeg2InputFilters(CDirectShowGraph* graph)
    : CMpeg2InputFilters(graph, "Pixela MPEG-2 Splitter")
{
}

CLigosMpeg2InputFilters::CLigosMpeg2InputFilters(CDirectShowGraph* graph)
    : CMpeg2InputFilters(graph, "Ligos MPEG-2 Splitter")
{
}

CElecardMpeg2InputFilters::CElecardMpeg2InputFilters(CDirectShowGraph* graph)
    : CMpeg2InputFilters(graph, "Elecard MPEG-2 Splitter")
{
}

CMainConceptMpeg2InputFilters::CMainConceptMpeg2InputFilters(CDirectShowGraph* graph)
    : CMpeg2InputFilters(graph, "MainConcept MPEG-2 Splitter")
{
}

void CMainConceptMpeg2InputFilters::AddVideoCandidates(CPointerList& list, const GUID&, const GUID&, const GUID&)
{
    // The shared numbers in another order: 2012 comes first here, while the common list starts
    // with 2011.
    AddAll(list, {2012, 2011, 11, 10, 1020});
}

void CMainConceptMpeg2InputFilters::AddAudioCandidates(CPointerList& list, const GUID&, const GUID&, const GUID&)
{
    // Puts 2011 ahead of 5, the reverse of the common list.
    AddAll(list, {2011, 5, 4, 3, 1020, 1001});
}

// Windows Media and the maker's own reader: the source delivers the
// streams.

CWindowsMediaInputFilters::CWindowsMediaInputFilters(CDirectShowGraph* graph)
    : CFileReaderInputFilters(graph), mReader(nullptr)
{
}

bool CWindowsMediaInputFilters::BuildFilters()
{
    // mReader and mSource name the same object. The typed pointer is there for the separate video
    // and audio pins, which the plain source pointer is not used for.
    MakeSourceOnce<CWmAsfReaderWrapper>(mGraph, "File", mPath, mReader, mSource);
    return true;
}

CFilterPin* CWindowsMediaInputFilters::ReaderVideoPin()
{
    // The methods of this class reach the source's streams through this and ReaderAudioPin, which
    // is why the DVD chain can reuse them by supplying its own pair.
    return mReader != nullptr ? Found(mReader->GetVideoPin()) : nullptr;
}

CFilterPin* CWindowsMediaInputFilters::ReaderAudioPin()
{
    return mReader != nullptr ? Found(mReader->GetAudioPin()) : nullptr;
}

bool CWindowsMediaInputFilters::ConnectFilters()
{
    bool video = false;
    // There is no splitter to link first: the source's pins go directly to the decoders, by the
    // same rules as in the base.
    if (mVideoOn) {
        if (CFilterPin* pin = ReaderVideoPin())
            video = HasUncompressedVideoType(pin) || !mDecodeVideo || ConnectVideoDecoder(pin);
    }
    bool audio = false;
    if (mAudioOn) {
        if (CFilterPin* pin = ReaderAudioPin())
            audio = HasPcmAudioType(pin) || !mDecodeAudio || ConnectAudioDecoder(pin);
    }
    return video || audio;
}

CFilterPin* CWindowsMediaInputFilters::GetVideoPin()
{
    CFilterPin* pin = CFileReaderInputFilters::GetVideoPin();
    // The base finds no splitter here and returns null. That null stands if the stream is off,
    // marked absent or has a decoder without a pin; otherwise the reader's own pin is tried.
    if (pin != nullptr || mVideoDecoder != nullptr || !mVideoOn || mVideoDecoderChoice == 1)
        return pin;
    pin = ReaderVideoPin();
    return pin != nullptr && PassesVideo(pin) ? pin : nullptr;
}

CFilterPin* CWindowsMediaInputFilters::GetAudioPin()
{
    CFilterPin* pin = CFileReaderInputFilters::GetAudioPin();
    if (pin != nullptr || mAudioDecoder != nullptr || !mAudioOn || mAudioDecoderChoice == 1)
        return pin;
    pin = ReaderAudioPin();
    return pin != nullptr && PassesAudio(pin) ? pin : nullptr;
}

bool CWindowsMediaInputFilters::ReadVideoInfo()
{
    if (!CFileReaderInputFilters::ReadVideoInfo())
        ReadVideoFrom(ReaderVideoPin());
    // Reports the source and not the format: CFileInputFilters::Create then does not mark the
    // stream as absent, even if no format could be read.
    return mSource != nullptr;
}

bool CWindowsMediaInputFilters::ReadAudioInfo()
{
    // Without a decoder the source's own audio pin tells the format.
    if (mAudioDecoder == nullptr || !CFileReaderInputFilters::ReadAudioInfo())
        ReadAudioFrom(ReaderAudioPin());
    return mSource != nullptr;
}

void CWindowsMediaInputFilters::AddVideoCandidates(CPointerList& list, const GUID&, const GUID&, const GUID&)
{
    AddAll(list, {13, 2020, 12, 17, 18, 19, 4});
}

void CWindowsMediaInputFilters::AddAudioCandidates(CPointerList& list, const GUID&, const GUID&, const GUID&)
{
    AddAll(list, {6, 7, 4, 16});
}

// The two handlers are made here and not in BuildFilters, and either may be null when memory is
// short, so the methods check them before use.
CStreamHandlerInputFilters::CStreamHandlerInputFilters(CDirectShowGraph* graph)
    : CWindowsMediaInputFilters(graph), mIcmHandler(new (std::nothrow) CIcmHandlerWrapper(graph, "ICM Handler")),
      mAcmHandler(new (std::nothrow) CAcmHandlerWrapper(graph, "ACM Handler"))
{
}

CStreamHandlerInputFilters::~CStreamHandlerInputFilters()
{
    // The handlers are released before they are deleted; the source is left to the base
    // destructor.
    CStreamHandlerInputFilters::Release();
    delete mIcmHandler;
    delete mAcmHandler;
}

bool CStreamHandlerInputFilters::BuildFilters()
{
    // Same scheme as the parent with another source class, so the parent's BuildFilters is not
    // called.
    if (mSource == nullptr) {
        mReader = new (std::nothrow) CWmSourceWrapper(mGraph, "File");
        if (mReader != nullptr)
            mReader->SetPath(mPath);
        mSource = mReader;
    }
    return true;
}

bool CStreamHandlerInputFilters::CreateFilters()
{
    if (!CWindowsMediaInputFilters::CreateFilters())
        return false;
    if (mIcmHandler != nullptr && mAcmHandler != nullptr && mIcmHandler->Create() && mAcmHandler->Create())
        return true;
    // Also releases the source that the parent has just created.
    Release();
    return false;
}

void CStreamHandlerInputFilters::Release()
{
    if (mIcmHandler != nullptr)
        mIcmHandler->Release();
    if (mAcmHandler != nullptr)
        mAcmHandler->Release();
    CWindowsMediaInputFilters::Release();
}

bool CStreamHandlerInputFilters::ConnectFilters()
{
    if (mSource == nullptr || mIcmHandler == nullptr || mAcmHandler == nullptr)
        return false;
    // The names of the reader's pins are not relied on: each pin is offered to the video handler,
    // and the one it accepts is taken as the picture.
    CFilterPin* first = ReaderVideoPin();
    CFilterPin* second = ReaderAudioPin();
    CFilterPin* taken = nullptr;
    bool video = false;
    if (mVideoOn && first != nullptr) {
        if (first->Connect(mIcmHandler->GetInputPin(), nullptr))
            taken = first;
        else if (second != nullptr && second->Connect(mIcmHandler->GetInputPin(), nullptr))
            taken = second;
        if (taken != nullptr) {
            CFilterPin* out = mIcmHandler->GetOutputPin();
            // mDecodeVideo is not asked here. A compressed output goes to ConnectVideoDecoder,
            // where choice 2 still lets it through undecoded.
            video = HasUncompressedVideoType(out) || ConnectVideoDecoder(out);
        }
    }
    bool audio = false;
    if (mAudioOn) {
        bool connected = false;
        // Sound gets the pin the picture did not take. If the first pin refused the video handler
        // and the second accepted, taken is second and the first goes to the audio handler. With
        // video off taken is null, and both pins are tried.
        if (taken != first && first != nullptr)
            connected = first->Connect(mAcmHandler->GetInputPin(), nullptr);
        if (!connected && taken != second && second != nullptr)
            connected = second->Connect(mAcmHandler->GetInputPin(), nullptr);
        if (connected) {
            CFilterPin* out = mAcmHandler->GetOutputPin();
            audio = HasPcmAudioType(out) || ConnectAudioDecoder(out);
        }
    }
    return video || audio;
}

void CStreamHandlerInputFilters::DisconnectFilters()
{
    // The parent cuts the decoders loose first, then the handlers in front of them are
    // disconnected.
    CWindowsMediaInputFilters::DisconnectFilters();
    if (mIcmHandler != nullptr)
        mIcmHandler->GetInputPin()->Disconnect();
    if (mAcmHandler != nullptr)
        mAcmHandler->GetInputPin()->Disconnect();
}

CFilterPin* CStreamHandlerInputFilters::GetVideoPin()
{
    if (!mVideoOn || mVideoDecoderChoice == 1)
        return nullptr;
    if (mVideoDecoder != nullptr)
        return Found(mVideoDecoder->GetOutputPin());
    // A handler counts only while its input is connected. Its output is then handed on as it is,
    // without the PassesVideo test of the other chains.
    if (mIcmHandler != nullptr && mIcmHandler->GetInputPin()->GetConnectedPin() != nullptr)
        return Found(mIcmHandler->GetOutputPin());
    return nullptr;
}

CFilterPin* CStreamHandlerInputFilters::GetAudioPin()
{
    if (!mAudioOn || mAudioDecoderChoice == 1)
        return nullptr;
    if (mAudioDecoder != nullptr)
        return Found(mAudioDecoder->GetOutputPin());
    if (mAcmHandler != nullptr && mAcmHandler->GetInputPin()->GetConnectedPin() != nullptr)
        return Found(mAcmHandler->GetOutputPin());
    return nullptr;
}

bool CStreamHandlerInputFilters::ReadVideoInfo()
{
    // The handler's output tells the stream it took.
    if (mVideoDecoder == nullptr && mIcmHandler != nullptr &&
        mIcmHandler->GetInputPin()->GetConnectedPin() != nullptr && ReadVideoFrom(Found(mIcmHandler->GetOutputPin())))
        return true;
    return CWindowsMediaInputFilters::ReadVideoInfo();
}

bool CStreamHandlerInputFilters::ReadAudioInfo()
{
    if (mAudioDecoder == nullptr && mAcmHandler != nullptr &&
        mAcmHandler->GetInputPin()->GetConnectedPin() != nullptr && ReadAudioFrom(Found(mAcmHandler->GetOutputPin())))
        return true;
    return CWindowsMediaInputFilters::ReadAudioInfo();
}

CQuickTimeInputFilters::CQuickTimeInputFilters(CDirectShowGraph* graph) : CWindowsMediaInputFilters(graph) {}

bool CQuickTimeInputFilters::BuildFilters()
{
    // Unlike the other chains, each build makes a new source, so a changed path takes effect. The
    // old one is deleted through mReader, and mSource must be cleared with it or it would point at
    // freed memory.
    ReleaseAndDelete(mReader);
    mSource = nullptr;
    mReader = new (std::nothrow) CMediaFileReaderWrapper(mGraph, "File");
    if (mReader != nullptr)
        mReader->SetPath(mPath);
    mSource = mReader;
    return true;
}

bool CQuickTimeInputFilters::ReadVideoInfo()
{
    ReadVideoFrom(ReaderVideoPin());
    // As in the parent, true means that a source exists and not that a format was read.
    return mSource != nullptr;
}

bool CQuickTimeInputFilters::ReadAudioInfo()
{
    ReadAudioFrom(ReaderAudioPin());
    return mSource != nullptr;
}

// With no candidates here or for sound, an automatic choice finds no decoder: a stream gets
// through if it is already uncompressed or if decoding is off.
void CQuickTimeInputFilters::AddVideoCandidates(CPointerList&, const GUID&, const GUID&, const GUID&) {}

void CQuickTimeInputFilters::AddAudioCandidates(CPointerList&, const GUID&, const GUID&, const GUID&) {}

// The other containers.

CRealMediaInputFilters::CRealMediaInputFilters(CDirectShowGraph* graph) : CFileReaderInputFilters(graph) {}

bool CRealMediaInputFilters::BuildFilters()
{
    return BuildWithSplitter("RealMedia Splitter");
}

void CRealMediaInputFilters::AddVideoCandidates(CPointerList& list, const GUID&, const GUID&, const GUID&)
{
    AddCandidate(list, 1040);
}

void CRealMediaInputFilters::AddAudioCandidates(CPointerList& list, const GUID&, const GUID&, const GUID&)
{
    AddAll(list, {1040, 1001});
}

CWavInputFilters::CWavInputFilters(CDirectShowGraph* graph) : CFileReaderInputFilters(graph) {}

bool CWavInputFilters::BuildFilters()
{
    return BuildWithSplitter("WAV Parser");
}

void CWavInputFilters::AddAudioCandidates(CPointerList& list, const GUID&, const GUID&, const GUID&)
{
    // Only sound has candidates. The video list stays the empty one of CFileInputFilters.
    AddAll(list, {8, 4, 5, 6, 7, 1020, 1001});
}

CMp4InputFilters::CMp4InputFilters(CDirectShowGraph* graph) : CFileReaderInputFilters(graph) {}

bool CMp4InputFilters::BuildFilters()
{
    return BuildWithSplitter("3ivx Splitter");
}

void CMp4InputFilters::AddVideoCandidates(CPointerList& list, const GUID&, const GUID&, const GUID&)
{
    AddAll(list, {1030, 1021, 1022, 1023, 12});
}

void CMp4InputFilters::AddAudioCandidates(CPointerList& list, const GUID&, const GUID&, const GUID&)
{
    AddAll(list, {1030, 4});
}

COggInputFilters::COggInputFilters(CDirectShowGraph* graph) : CFileReaderInputFilters(graph) {}

bool COggInputFilters::BuildFilters()
{
    return BuildWithSplitter("OGG Splitter");
}

void COggInputFilters::AddVideoCandidates(CPointerList& list, const GUID& major, const GUID& subtype,
                                          const GUID& format)
{
    AddVideoCandidatesBySubtype(list, major, subtype, format);
}

void COggInputFilters::AddAudioCandidates(CPointerList& list, const GUID& major, const GUID& subtype,
                                          const GUID& format)
{
    // The two types special to this container go first, with the common audio list behind them.
    AddAll(list, {1002, 1000});
    AddCommonAudioCandidates(list, major, subtype, format);
}

CAc3InputFilters::CAc3InputFilters(CDirectShowGraph* graph) : CFileReaderInputFilters(graph) {}

bool CAc3InputFilters::BuildFilters()
{
    return BuildWithSplitter("AC-3 Parser");
}

void CAc3InputFilters::AddAudioCandidates(CPointerList& list, const GUID&, const GUID&, const GUID&)
{
    AddAll(list, {1020, 1001});
}

CAudibleInputFilters::CAudibleInputFilters(CDirectShowGraph* graph) : CFileReaderInputFilters(graph) {}

bool CAudibleInputFilters::BuildFilters()
{
    // This class adds no candidates at all, so with an automatic choice and decoding on, the
    // splitter itself has to deliver PCM.
    return BuildWithSplitter("Audible Decoder");
}

// Derived from the Ogg chain for its candidate lists; only the splitter differs.
CMatroskaInputFilters::CMatroskaInputFilters(CDirectShowGraph* graph) : COggInputFilters(graph) {}

bool CMatroskaInputFilters::BuildFilters()
{
    return BuildWithSplitter("Matroska Splitter");
}

// The audio CD track.

CAudioTrackInputFilters::CAudioTrackInputFilters(CDirectShowGraph* graph)
    : CFileReaderInputFilters(graph), mTrack(nullptr), mDoubleBuffer(nullptr),
      mAdapterId(CAudioTrackWrapper::kNoAdapter), mScsiId(0), mTrackNumber(0)
{
}

CAudioTrackInputFilters::~CAudioTrackInputFilters()
{
    CAudioTrackInputFilters::Release();
    delete mDoubleBuffer;
}

bool CAudioTrackInputFilters::BuildFilters()
{
    if (mSource == nullptr) {
        mTrack = new (std::nothrow) CAudioTrackWrapper(mGraph, "Audio Track");
        mSource = mTrack;
    }
    // Renewed on each build, although the source is made once, so a new path, adapter, SCSI id or
    // track number reaches the existing source.
    if (mTrack != nullptr) {
        mTrack->SetPath(mPath);
        mTrack->SetAdapterId(mAdapterId);
        mTrack->SetScsiId(mScsiId);
        mTrack->SetTrackNumber(mTrackNumber);
    }
    if (mDoubleBuffer == nullptr)
        mDoubleBuffer = new (std::nothrow) CDoubleBufferWrapper(mGraph, "Double Buffer");
    return true;
}

bool CAudioTrackInputFilters::CreateFilters()
{
    // The double buffer takes the place of the splitter and is required: if either filter fails,
    // the whole chain is released.
    if (mSource != nullptr && mDoubleBuffer != nullptr && mSource->Create() && mDoubleBuffer->Create())
        return true;
    Release();
    return false;
}

void CAudioTrackInputFilters::Release()
{
    if (mDoubleBuffer != nullptr)
        mDoubleBuffer->Release();
    CFileReaderInputFilters::Release();
}

CFilterPin* CAudioTrackInputFilters::GetAudioPin()
{
    // No decoder takes part in this chain, so the buffer's output is handed out directly.
    return mDoubleBuffer != nullptr ? Found(mDoubleBuffer->GetOutputPin()) : nullptr;
}

bool CAudioTrackInputFilters::ConnectFilters()
{
    // The single link of this chain, from source to buffer. There is no video to fall back on, so
    // its result is the result of the chain.
    return mSource != nullptr && mDoubleBuffer != nullptr && mSource->GetOutputPin() != nullptr &&
           mSource->GetOutputPin()->Connect(mDoubleBuffer->GetInputPin(), nullptr);
}

void CAudioTrackInputFilters::DisconnectFilters()
{
    if (mDoubleBuffer != nullptr && mDoubleBuffer->GetInputPin() != nullptr)
        mDoubleBuffer->GetInputPin()->Disconnect();
    CFileReaderInputFilters::DisconnectFilters();
}

// The DVD information chain.

CDvdInfoInputFilters::CDvdInfoInputFilters(CDirectShowGraph* graph)
    : CWindowsMediaInputFilters(graph), mNavigator(nullptr)
{
}

bool CDvdInfoInputFilters::BuildFilters()
{
    // mReader stays null in this class, so the two pin methods below must replace the parent's,
    // which would find nothing.
    MakeSourceOnce<CDvdNavigatorWrapper>(mGraph, "DVD", mPath, mNavigator, mSource);
    return true;
}

CFilterPin* CDvdInfoInputFilters::ReaderVideoPin()
{
    return mNavigator != nullptr ? Found(mNavigator->GetVideoPin()) : nullptr;
}

CFilterPin* CDvdInfoInputFilters::ReaderAudioPin()
{
    return mNavigator != nullptr ? Found(mNavigator->GetAudioPin()) : nullptr;
}

void CDvdInfoInputFilters::AddVideoCandidates(CPointerList& list, const GUID&, const GUID&, const GUID&)
{
    AddMpeg2VideoCandidates(list);
}

void CDvdInfoInputFilters::AddAudioCandidates(CPointerList& list, const GUID&, const GUID&, const GUID&)
{
    AddMpeg2AudioCandidates(list);
}

// Making and trying chains.

CFileInputFilters* UFiltersUtils::CreateFileInputFilters(CDirectShowGraph* graph, ESplitterType type)
{
    // The caller owns the new chain. Null stands both for a type number without a chain and for a
    // failed allocation.
    switch (type) {
    case 1: return new (std::nothrow) CAviInputFilters(graph);
    case 2: return new (std::nothrow) CMpeg1InputFilters(graph);
    case 3: return new (std::nothrow) CMpeg2InputFilters(graph);
    case 4: return new (std::nothrow) CWindowsMediaInputFilters(graph);
    case 5: return new (std::nothrow) CWavInputFilters(graph);
    case 6: return new (std::nothrow) CQuickTimeInputFilters(graph);
    case 7: return new (std::nothrow) CRealMediaInputFilters(graph);
    case 12: return new (std::nothrow) CStreamHandlerInputFilters(graph);
    case 13: return new (std::nothrow) CAudioTrackInputFilters(graph);
    case 14: return new (std::nothrow) CMpeg2DemuxInputFilters(graph);
    case 17: return new (std::nothrow) CMp4InputFilters(graph);
    case 1000: return new (std::nothrow) COggInputFilters(graph);
    case 1001: return new (std::nothrow) CAc3InputFilters(graph);
    case 1003: return new (std::nothrow) CPixelaMpeg2InputFilters(graph);
    case 1004: return new (std::nothrow) CLigosMpeg2InputFilters(graph);
    case 1005: return new (std::nothrow) CElecardMpeg2InputFilters(graph);
    case 1006: return new (std::nothrow) CMainConceptMpeg2InputFilters(graph);
    case 2004: return new (std::nothrow) CAudibleInputFilters(graph);
    case 2010: return new (std::nothrow) CMatroskaInputFilters(graph);
    default: return nullptr;
    }
}

bool UFiltersUtils::TestRun(CFileInputFilters* chain, const char* path, EVideoType video, EAudioType audio)
{
    if (chain == nullptr)
        return false;
    // Type 1 switches a stream off and is also stored as its choice. With 1 for both, the last
    // test in CFileInputFilters::Create fails the run.
    chain->SetVideoOn(video != 1);
    chain->SetAudioOn(audio != 1);
    chain->SetVideoDecoderChoice(video);
    chain->SetAudioDecoderChoice(audio);
    // The path belongs to the file reader chains alone. It is set before Create because
    // BuildFilters passes it on when it makes the source.
    if (CFileReaderInputFilters* reader = dynamic_cast<CFileReaderInputFilters*>(chain))
        reader->SetPath(path);
    if (chain->Create())
        return true;
    // The chain is released but not deleted; it still belongs to the caller.
    chain->Release();
    return false;
}

CFileInputFilters* UFiltersUtils::TestFileInputFilters(CDirectShowGraph* graph, const char* path, ESplitterType type,
                                                       EVideoType video, EAudioType audio)
{
    CFileInputFilters* chain = CreateFileInputFilters(graph, type);
    if (chain == nullptr)
        return nullptr;
    // On success the caller receives the chain still created and must delete it. On failure it is
    // deleted here and null is returned.
    if (TestRun(chain, path, video, audio))
        return chain;
    delete chain;
    return nullptr;
}
