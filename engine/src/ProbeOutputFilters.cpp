/*
 * Finds out which multiplexers accept the output of an encoder by really connecting the pins and
 * then undoing the link. BuildFilters passes the encoder names to the compressor, CreateFilters
 * makes the filters, ConnectEncoderInput feeds the compressor from a source pin, and CanMultiplex
 * tries its output on the multiplexer of a given type; the calls belong in that order. A
 * multiplexer that cannot be created does not stop the others and just gives a negative answer
 * later. The classes are not usable as a normal output chain, since Connect, GetPassTime and
 * GetPosition simply return false.
 */
#include "zkengine/ProbeOutputFilters.h"

#include <new>

#include "zkengine/CompressorWrappers.h"
#include "zkengine/FilterPin.h"
#include "zkengine/FilterUtils.h"
#include "zkengine/OwnFilterWrappers.h"
#include "zkengine/TeeWrappers.h"
#include "zkengine/WriterWrappers.h"
#include "zkwinui/DirectoryUtils.h"

namespace {

// The name is the key for the row lookup. An unknown name and a failed allocation both give null,
// which the helpers below accept; otherwise the caller owns the result.
CMultiplexerFilter* MakeRowMultiplexer(CDirectShowGraph* graph, const char* name)
{
    const SFilterRow* row = UFilterUtils::FindMultiplexerRow(name);
    return row != nullptr ? new (std::nothrow) CMultiplexerWrapper(graph, *row) : nullptr;
}

// The result is dropped on purpose: a multiplexer missing on this machine is a normal finding, and
// TryConnect notices it by the null filter.
void CreateQuietly(CDirectShowFilter* filter)
{
    if (filter != nullptr)
        filter->Create();
}

void ReleaseFilter(CDirectShowFilter* filter)
{
    if (filter != nullptr)
        filter->Release();
}

// Works on the member itself, so the pointer is null afterwards. Deleting null is harmless, which
// covers members whose allocation or row lookup failed.
template <class T> void DeleteFilter(T*& filter)
{
    delete filter;
    filter = nullptr;
}

// The output into the multiplexer's input; undone again. False when the
// multiplexer was not created.
bool TryConnect(CFilterPin* output, CMultiplexerFilter* mux, bool video)
{
    if (output == nullptr || mux == nullptr || mux->GetFilter() == nullptr)
        return false;
    CFilterPin* input = video ? mux->GetVideoInputPin() : mux->GetAudioInputPin();
    if (input == nullptr || !output->Connect(input, nullptr))
        return false;
    // An output pin holds one connection at a time, so it must be free again before the next
    // multiplexer can be tried.
    output->Disconnect();
    return true;
}

} // namespace

// Audio.

CAudioEncoderProbeFilters::CAudioEncoderProbeFilters(CDirectShowGraph* graph)
    : COutputFilters(graph), mCompressor(new (std::nothrow) CAudioCompressorFilter(graph, "Audio Compressor")),
      mWavMux(new (std::nothrow) CWavMuxWrapper(graph, "Wav Mux")),
      mAviMux(new (std::nothrow) CAviMux(graph, "Avi Mux")),
      mMp3Mux(new (std::nothrow) CMp3MuxWrapper(graph, "Mp3 Mux")), mOggMux(MakeRowMultiplexer(graph, "Ogg Mux")),
      m3ivxMux(MakeRowMultiplexer(graph, "3ivx Mux")), mMatroskaMux(MakeRowMultiplexer(graph, "Matroska Mux"))
{
}

// Releases all filters first and deletes the wrappers afterwards, so no wrapper disappears while
// another one still holds its filter.
CAudioEncoderProbeFilters::~CAudioEncoderProbeFilters()
{
    CAudioEncoderProbeFilters::Release();
    DeleteFilter(mCompressor);
    DeleteFilter(mWavMux);
    DeleteFilter(mAviMux);
    DeleteFilter(mMp3Mux);
    DeleteFilter(mOggMux);
    DeleteFilter(m3ivxMux);
    DeleteFilter(mMatroskaMux);
}

// Returns true even without a compressor; that case surfaces as false from CreateFilters.
bool CAudioEncoderProbeFilters::BuildFilters()
{
    if (mCompressor != nullptr) {
        mCompressor->SetFriendlyName(mEncoderName);
        mCompressor->SetDisplayName(mSecondEncoderName);
    }
    return true;
}

// Only the compressor decides the result. The multiplexers are created before it, so they are
// attempted even when the encoder turns out to be unavailable.
bool CAudioEncoderProbeFilters::CreateFilters()
{
    CreateQuietly(mWavMux);
    CreateQuietly(mAviMux);
    CreateQuietly(mMp3Mux);
    CreateQuietly(mOggMux);
    CreateQuietly(m3ivxMux);
    CreateQuietly(mMatroskaMux);
    return mCompressor != nullptr && mCompressor->Create();
}

void CAudioEncoderProbeFilters::Release()
{
    ReleaseFilter(mCompressor);
    ReleaseFilter(mWavMux);
    ReleaseFilter(mAviMux);
    ReleaseFilter(mMp3Mux);
    ReleaseFilter(mOggMux);
    ReleaseFilter(m3ivxMux);
    ReleaseFilter(mMatroskaMux);
}

bool CAudioEncoderProbeFilters::Connect(CFilterPin*, CFilterPin*) { return false; }

void CAudioEncoderProbeFilters::Disconnect()
{
    if (mCompressor != nullptr && mCompressor->GetInputPin() != nullptr)
        mCompressor->GetInputPin()->Disconnect();
}

bool CAudioEncoderProbeFilters::GetPassTime(double&) { return false; }
bool CAudioEncoderProbeFilters::GetPosition(double&) { return false; }

bool CAudioEncoderProbeFilters::ConnectEncoderInput(CFilterPin* pin, const AM_MEDIA_TYPE* type)
{
    if (pin == nullptr || mCompressor == nullptr || mCompressor->GetInputPin() == nullptr)
        return false;
    return pin->Connect(mCompressor->GetInputPin(), type);
}

// A pin wrapper with no actual pin behind it counts as no output, so CanMultiplex answers false
// instead of trying to connect it.
CFilterPin* CAudioEncoderProbeFilters::GetEncoderOutputPin()
{
    if (mCompressor == nullptr || mCompressor->GetOutputPin() == nullptr ||
        mCompressor->GetOutputPin()->GetPin() == nullptr)
        return nullptr;
    return mCompressor->GetOutputPin();
}

// Returns null both for a type without a multiplexer here and for one whose wrapper could not be
// made. Type 15, for example, falls to the default for audio, and CanMultiplex then answers false
// without touching the graph.
CMultiplexerFilter* CAudioEncoderProbeFilters::GetMultiplexer(ESplitterType type) const
{
    switch (type) {
    case 1: return mAviMux;
    case 2: return mMp3Mux;
    case 5: return mWavMux;
    case 17: return m3ivxMux;
    case 1000: return mOggMux;
    case 2010: return mMatroskaMux;
    default: return nullptr;
    }
}

bool CAudioEncoderProbeFilters::CanMultiplex(ESplitterType type)
{
    return TryConnect(GetEncoderOutputPin(), GetMultiplexer(type), false);
}

// Video.

CVideoEncoderProbeFilters::CVideoEncoderProbeFilters(CDirectShowGraph* graph)
    : COutputFilters(graph), mColorConverter(new (std::nothrow) CColorConverterWrapper(graph, "Color Converter")),
      mRgbConverter(new (std::nothrow) CRgbConverterWrapper(graph, "RGB Converter")),
      mCompressor(new (std::nothrow) CVideoCompressorFilter(graph, "Video Compressor")),
      mAviMux(new (std::nothrow) CAviMux(graph, "Avi Mux")), mDvMux(MakeRowMultiplexer(graph, "DV Mux")),
      mOggMux(MakeRowMultiplexer(graph, "OGG Mux")), m3ivxMux(MakeRowMultiplexer(graph, "3ivx Mux")),
      mMatroskaMux(MakeRowMultiplexer(graph, "Matroska Mux")),
      mFileWriter(new (std::nothrow) CSystemFileWriterWrapper(graph, "File Writer"))
{
}

CVideoEncoderProbeFilters::~CVideoEncoderProbeFilters()
{
    CVideoEncoderProbeFilters::Release();
    DeleteFilter(mColorConverter);
    DeleteFilter(mRgbConverter);
    DeleteFilter(mCompressor);
    DeleteFilter(mAviMux);
    DeleteFilter(mDvMux);
    DeleteFilter(mOggMux);
    DeleteFilter(m3ivxMux);
    DeleteFilter(mMatroskaMux);
    DeleteFilter(mFileWriter);
}

bool CVideoEncoderProbeFilters::BuildFilters()
{
    if (mCompressor != nullptr) {
        mCompressor->SetFriendlyName(mEncoderName);
        mCompressor->SetDisplayName(mSecondEncoderName);
    }
    return true;
}

// Multiplexers and the file writer may fail unnoticed, but both converters and the compressor are
// required. The chain at the end stops at the first failure and releases nothing, so cleaning up
// is left to Release.
bool CVideoEncoderProbeFilters::CreateFilters()
{
    CreateQuietly(mAviMux);
    if (mFileWriter != nullptr) {
        // The path must be set before Create, because the writer reads it there, and also deletes
        // an older file of that name at that point.
        mFileWriter->SetPath(UDirectoryUtils::GetAppDirectory() + "test.avi");
        mFileWriter->Create();
    }
    CreateQuietly(mDvMux);
    CreateQuietly(mOggMux);
    CreateQuietly(mMatroskaMux);
    CreateQuietly(m3ivxMux);
    return mColorConverter != nullptr && mColorConverter->Create() && mRgbConverter != nullptr &&
           mRgbConverter->Create() && mCompressor != nullptr && mCompressor->Create();
}

void CVideoEncoderProbeFilters::Release()
{
    ReleaseFilter(mColorConverter);
    ReleaseFilter(mRgbConverter);
    ReleaseFilter(mCompressor);
    ReleaseFilter(mAviMux);
    ReleaseFilter(mDvMux);
    ReleaseFilter(mOggMux);
    ReleaseFilter(m3ivxMux);
    ReleaseFilter(mMatroskaMux);
    ReleaseFilter(mFileWriter);
}

bool CVideoEncoderProbeFilters::Connect(CFilterPin*, CFilterPin*) { return false; }

// Breaks the links from the compressor back towards the source. Clearing the input pins is enough,
// since each link into the compressor or a converter ends at one of them.
void CVideoEncoderProbeFilters::Disconnect()
{
    if (mCompressor != nullptr && mCompressor->GetInputPin() != nullptr)
        mCompressor->GetInputPin()->Disconnect();
    if (mRgbConverter != nullptr && mRgbConverter->GetInputPin() != nullptr)
        mRgbConverter->GetInputPin()->Disconnect();
    if (mColorConverter != nullptr && mColorConverter->GetInputPin() != nullptr)
        mColorConverter->GetInputPin()->Disconnect();
}

bool CVideoEncoderProbeFilters::GetPassTime(double&) { return false; }
bool CVideoEncoderProbeFilters::GetPosition(double&) { return false; }

// Tries a direct link first and then a detour through one converter, the colour converter before
// the RGB one. The given type applies only to the link leaving the source pin; the link from
// converter to encoder is left to negotiation. A true result leaves the links in place for
// CanMultiplex.
bool CVideoEncoderProbeFilters::ConnectEncoderInput(CFilterPin* pin, const AM_MEDIA_TYPE* type)
{
    if (pin == nullptr || mCompressor == nullptr)
        return false;
    CFilterPin* encoderInput = mCompressor->GetInputPin();
    if (encoderInput == nullptr)
        return false;
    if (pin->Connect(encoderInput, type))
        return true;
    CTransformFilterWrapper* converters[] = {mColorConverter, mRgbConverter};
    for (CTransformFilterWrapper* converter : converters) {
        // A converter that lacks a pin is passed over, so the other one still gets its turn.
        if (converter == nullptr || converter->GetInputPin() == nullptr || converter->GetOutputPin() == nullptr)
            continue;
        if (pin->Connect(converter->GetInputPin(), type)) {
            if (converter->GetOutputPin()->Connect(encoderInput, nullptr))
                return true;
            // The converter took the source but the encoder refused its output. The source pin has
            // to be freed, or the next converter could not connect to it.
            converter->GetInputPin()->Disconnect();
        }
    }
    Disconnect();
    return false;
}

CMultiplexerFilter* CVideoEncoderProbeFilters::GetMultiplexer(ESplitterType type) const
{
    switch (type) {
    case 1: return mAviMux;
    case 15: return mDvMux;
    case 17: return m3ivxMux;
    case 1000: return mOggMux;
    case 2010: return mMatroskaMux;
    default: return nullptr;
    }
}

// Type 1 has a stricter test than the rest: besides the encoder output fitting the multiplexer,
// the multiplexer's own output must connect to the file writer. For other types the first link is
// enough.
bool CVideoEncoderProbeFilters::CanMultiplex(ESplitterType type)
{
    CFilterPin* output = mCompressor != nullptr ? mCompressor->GetOutputPin() : nullptr;
    if (type != 1)
        return TryConnect(output, GetMultiplexer(type), true);
    if (output == nullptr || mAviMux == nullptr || mAviMux->GetFilter() == nullptr ||
        !output->Connect(mAviMux->GetVideoInputPin(), nullptr))
        return false;
    // Without a writer or its input pin the answer is false, even though the encoder link
    // succeeded.
    bool written = mFileWriter != nullptr && mFileWriter->GetInputPin() != nullptr &&
                   mAviMux->GetOutputPin()->Connect(mFileWriter->GetInputPin(), nullptr);
    if (written)
        mAviMux->GetOutputPin()->Disconnect();
    // Runs whether or not the writer accepted the link, so the encoder output is free for the next
    // type in both cases.
    output->Disconnect();
    return written;
}
