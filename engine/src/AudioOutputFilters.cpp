/*
 * Links an audio pin, and on request a video preview, to filters that end in an audio file.
 * Connect attaches the preview, sends the sound through the resampler and time cleaner where they
 * can be used, then lets ConnectEncoder and ConnectSink join encoder, multiplexer and writer.
 * Subclasses pick those filters in BuildFilters, which has to run before Connect, and decide which
 * filter reports the pass time. The Windows Media chain has its own Connect and goes straight to
 * its writer. FindWaveType supplies media types for the links from the chain's rate, channels,
 * bits and bitrate.
 */
#include "zkengine/AudioOutputFilters.h"

#include <new>

#include "plat/streams.h"
#include "zkengine/CompressorWrappers.h"
#include "zkengine/FilterIds.h"
#include "zkengine/FilterPin.h"
#include "zkengine/FilterUtils.h"
#include "zkengine/OwnFilterWrappers.h"
#include "zkengine/WriterWrappers.h"

namespace {

// The outside OGG multiplexer.
const SFilterRow kOggMux = {"Ogg Mux", "{8CAE96B7-85B1-4605-B23C-17FF5262B296}", kPromptNone, false,
                            kBothInputsAnyDynamic};

template <class T> void ReleaseInterface(T*& p)
{
    if (p != nullptr) {
        p->Release();
        p = nullptr;
    }
}

bool WaveTypeMatches(const AM_MEDIA_TYPE* type, unsigned long rate, unsigned short channels, unsigned short bits,
                     bool matchBitrate, unsigned long bitrate)
{
    // The trailing cbSize word is not needed, so a 16-byte format block without it is accepted as
    // well as the full 18-byte structure.
    if (type->formattype != FORMAT_WaveFormatEx || type->pbFormat == nullptr ||
        type->cbFormat < sizeof(WAVEFORMATEX) - sizeof(WORD))
        return false;
    const auto* wave = reinterpret_cast<const WAVEFORMATEX*>(type->pbFormat);
    if (wave->nSamplesPerSec != rate || wave->nChannels != channels)
        return false;
    // Sample size counts only when 8 or 16 is asked for; any other value matches every format.
    if ((bits == 8 || bits == 16) && wave->wBitsPerSample != bits)
        return false;
    // The format counts bytes and the setting counts bits per second: 16000 bytes match a bitrate
    // of 128000. A format that states no byte rate passes, and the 8ull factor keeps the product
    // from overflowing 32 bits.
    if (matchBitrate && wave->nAvgBytesPerSec != 0 && 8ull * wave->nAvgBytesPerSec != bitrate)
        return false;
    return true;
}

} // namespace

CAudioOutputFilters::CAudioOutputFilters(CDirectShowGraph* graph)
    : CFileOutputFilters(graph),
      mPreviewScaler(nullptr),
      mPreviewRenderer(nullptr),
      mResampler(new (std::nothrow) CAudioResamplerWrapper(graph, "Audio Resampler")),
      mTimeCleaner(new (std::nothrow) CTimeCleanerWrapper(graph, "Time Cleaner")),
      mKeepInputFormat(false),
      mSampleRate(22050),
      mBitsPerSample(16),
      mChannels(2),
      mBitrate(1048576),
      mProfile(),
      mPreview(false)
{
    mWithAudio = true;
}

CAudioOutputFilters::~CAudioOutputFilters()
{
    // The qualified call runs this class's Release while the resampler and time cleaner still
    // exist; they are deleted only afterwards.
    CAudioOutputFilters::Release();
    delete mTimeCleaner;
    delete mResampler;
}

// The preview filters are made on demand, so they are deleted here and ConnectPreview makes new
// ones. The resampler and time cleaner live as long as the chain and are only released, ready for
// another Create.
void CAudioOutputFilters::Release()
{
    CFileOutputFilters::Release();
    if (mPreviewRenderer != nullptr) {
        mPreviewRenderer->Release();
        delete mPreviewRenderer;
        mPreviewRenderer = nullptr;
    }
    if (mPreviewScaler != nullptr) {
        mPreviewScaler->Release();
        delete mPreviewScaler;
        mPreviewScaler = nullptr;
    }
    if (mResampler != nullptr)
        mResampler->Release();
    if (mTimeCleaner != nullptr)
        mTimeCleaner->Release();
}

void CAudioOutputFilters::Disconnect()
{
    CFileOutputFilters::Disconnect();
    if (mResampler != nullptr && mResampler->GetInputPin() != nullptr)
        mResampler->GetInputPin()->Disconnect();
    if (mTimeCleaner != nullptr && mTimeCleaner->GetInputPin() != nullptr)
        mTimeCleaner->GetInputPin()->Disconnect();
    if (mPreviewRenderer != nullptr && mPreviewRenderer->GetInputPin() != nullptr)
        mPreviewRenderer->GetInputPin()->Disconnect();
    if (mPreviewScaler != nullptr && mPreviewScaler->GetInputPin() != nullptr)
        mPreviewScaler->GetInputPin()->Disconnect();
}

// Returns the first type the pin offers that fits the settings, or null when none does; the caller
// frees it with DeleteMediaType. Callers pass a null result on to Connect, which then gets no
// particular type. Unless singleRate is set, whole multiples of the sample rate are tried too,
// lowest first.
AM_MEDIA_TYPE* CAudioOutputFilters::FindWaveType(CFilterPin* pin, bool matchBitrate, bool singleRate)
{
    if (mKeepInputFormat || pin == nullptr || mSampleRate == 0)
        return nullptr;
    IPin* raw = pin->GetPin();
    if (raw == nullptr)
        return nullptr;
    const int tries = singleRate ? 1 : 12;
    for (int k = 1; k <= tries; ++k) {
        // The test looks at the previous multiple, so the first rate above 96000 is still tried.
        // With 22050 the loop reaches 110250 at k = 5 and stops at k = 6.
        if (static_cast<unsigned long long>(k - 1) * mSampleRate > 96000)
            break;
        const unsigned long rate = static_cast<unsigned long>(k) * mSampleRate;
        // A fresh enumerator for each rate starts again at the pin's first type.
        IEnumMediaTypes* types = nullptr;
        if (FAILED(raw->EnumMediaTypes(&types)) || types == nullptr)
            return nullptr;
        AM_MEDIA_TYPE* type = nullptr;
        AM_MEDIA_TYPE* found = nullptr;
        while (found == nullptr && types->Next(1, &type, nullptr) == S_OK) {
            if (type != nullptr && WaveTypeMatches(type, rate, mChannels, mBitsPerSample, matchBitrate, mBitrate))
                found = type;
            else if (type != nullptr)
                DeleteMediaType(type);
            type = nullptr;
        }
        types->Release();
        if (found != nullptr)
            return found;
    }
    return nullptr;
}

// Gives back the pin to continue from: the resampler's output when it was inserted, otherwise the
// pin passed in. Failing to create or connect the resampler is therefore no error, and the later
// links decide whether the original format will do.
CFilterPin* CAudioOutputFilters::AddResampler(CFilterPin* pin)
{
    if (pin == nullptr)
        return nullptr;
    if (mResampler == nullptr)
        return pin;
    // Kept formats are never converted.
    if (mKeepInputFormat)
        return pin;
    // A pin that already offers the exact rate, channels and bits needs no conversion. The type
    // found only answers that question and is freed at once.
    if (AM_MEDIA_TYPE* type = FindWaveType(pin, false, true)) {
        DeleteMediaType(type);
        return pin;
    }
    if (!mResampler->Create())
        return pin;
    if (!pin->Connect(mResampler->GetInputPin(), nullptr)) {
        mResampler->Release();
        return pin;
    }
    return mResampler->GetOutputPin();
}

// Works like AddResampler, but is tried for every pin, whatever its format. When the cleaner
// cannot be inserted the sound goes on without it.
CFilterPin* CAudioOutputFilters::AddTimeCleaner(CFilterPin* pin)
{
    if (pin == nullptr)
        return nullptr;
    if (mTimeCleaner == nullptr || !mTimeCleaner->Create())
        return pin;
    if (!pin->Connect(mTimeCleaner->GetInputPin(), nullptr)) {
        mTimeCleaner->Release();
        return pin;
    }
    return mTimeCleaner->GetOutputPin();
}

CFilterPin* CAudioOutputFilters::PrepareAudio(CFilterPin* pin)
{
    // The cleaner sits behind the resampler, so it receives the converted sound. A null pin passes
    // through both calls as null and makes ConnectEncoder fail.
    return AddTimeCleaner(AddResampler(pin));
}

// Leads the sound as far as the multiplexer, or only to the encoder when the chain has none.
// ConnectSink makes the remaining link, so it must follow a successful call.
bool CAudioOutputFilters::ConnectEncoder(CFilterPin* pin)
{
    if (pin == nullptr)
        return false;
    if (mAudioHead != nullptr) {
        // The encoder's input may run at a multiple of the chosen rate, while its output below is
        // asked for at exactly that rate.
        AM_MEDIA_TYPE* type = FindWaveType(pin, false, false);
        bool connected = pin->Connect(mAudioHead->GetInputPin(), type);
        if (type != nullptr)
            DeleteMediaType(type);
        if (!connected)
            return false;
        // Without a multiplexer the encoder's output stays open here; ConnectSink joins it to the
        // writer with the wanted type.
        if (mMultiplexer == nullptr)
            return true;
        CFilterPin* out = mAudioHead->GetOutputPin();
        // The compressed format is chosen on the encoder's output before that pin is connected. If
        // no type matches or the pin has no IAMStreamConfig, the link is made with whatever the
        // two filters agree on.
        if (AM_MEDIA_TYPE* wanted = FindWaveType(out, true, true)) {
            IAMStreamConfig* config = nullptr;
            IPin* raw = out->GetPin();
            if (raw != nullptr && SUCCEEDED(raw->QueryInterface(IID_IAMStreamConfig, reinterpret_cast<void**>(&config))) &&
                config != nullptr) {
                config->SetFormat(wanted);
                ReleaseInterface(config);
            }
            DeleteMediaType(wanted);
        }
        return out->Connect(mMultiplexer->GetAudioInputPin(), nullptr);
    }
    // A chain without an encoder feeds the multiplexer directly, so it cannot do without one.
    if (mMultiplexer == nullptr)
        return false;
    AM_MEDIA_TYPE* type = FindWaveType(pin, false, true);
    bool connected = pin->Connect(mMultiplexer->GetAudioInputPin(), type);
    if (type != nullptr)
        DeleteMediaType(type);
    return connected;
}

bool CAudioOutputFilters::ConnectSink()
{
    if (mSink == nullptr)
        return false;
    if (mMultiplexer != nullptr)
        return mMultiplexer->GetOutputPin()->Connect(mSink->GetInputPin(), nullptr);
    // With no multiplexer, the type with the wanted bitrate is given to the connection itself and
    // not set through IAMStreamConfig.
    if (mAudioHead != nullptr) {
        CFilterPin* out = mAudioHead->GetOutputPin();
        AM_MEDIA_TYPE* type = FindWaveType(out, true, true);
        bool connected = out->Connect(mSink->GetInputPin(), type);
        if (type != nullptr)
            DeleteMediaType(type);
        return connected;
    }
    return false;
}

// The preview is optional: the function returns nothing, and a failure leaves the audio chain to
// be connected as usual. Renderer and scaler are kept in members and used again on later calls
// until Release.
void CAudioOutputFilters::ConnectPreview(CFilterPin* videoPin)
{
    if (videoPin == nullptr || !mPreview)
        return;
    if (mPreviewRenderer == nullptr) {
        mPreviewRenderer = new (std::nothrow) CVideoRendererWrapper(mGraph, "Video Renderer");
        if (mPreviewRenderer != nullptr && !mPreviewRenderer->Create()) {
            delete mPreviewRenderer;
            mPreviewRenderer = nullptr;
        }
    }
    if (mPreviewRenderer == nullptr)
        return;
    if (videoPin->Connect(mPreviewRenderer->GetInputPin(), nullptr))
        return;
    // Reached only when the renderer refused the pin directly; the converter is then put between
    // the two.
    if (mPreviewScaler == nullptr) {
        mPreviewScaler = new (std::nothrow) CColorConverterWrapper(mGraph, "Video Scaler");
        if (mPreviewScaler != nullptr && !mPreviewScaler->Create()) {
            mPreviewScaler->Release();
            delete mPreviewScaler;
            mPreviewScaler = nullptr;
        }
    }
    if (mPreviewScaler != nullptr && videoPin->Connect(mPreviewScaler->GetInputPin(), nullptr))
        mPreviewScaler->GetOutputPin()->Connect(mPreviewRenderer->GetInputPin(), nullptr);
}

bool CAudioOutputFilters::Connect(CFilterPin* videoPin, CFilterPin* audioPin)
{
    ConnectPreview(videoPin);
    // A kept format first goes to the encoder untouched. If that fails, PrepareAudio below adds at
    // most the time cleaner, since AddResampler returns kept formats unchanged.
    if (mKeepInputFormat && ConnectEncoder(audioPin))
        return ConnectSink();
    if (ConnectEncoder(PrepareAudio(audioPin)))
        return ConnectSink();
    return false;
}

CCompressedAudioOutputFilters::CCompressedAudioOutputFilters(CDirectShowGraph* graph) : CAudioOutputFilters(graph) {}

bool CCompressedAudioOutputFilters::BuildFilters()
{
    // The encoder name is read only when the filter is made, so a new name has no effect while
    // mAudioHead is set.
    if (mAudioHead == nullptr) {
        auto* encoder = new (std::nothrow) CAudioCompressorFilter(mGraph, mEncoderName);
        if (encoder != nullptr)
            encoder->SetFriendlyName(mEncoderName);
        mAudioHead = encoder;
    }
    return true;
}

CWavAudioOutputFilters::CWavAudioOutputFilters(CDirectShowGraph* graph) : CCompressedAudioOutputFilters(graph) {}

bool CWavAudioOutputFilters::BuildFilters()
{
    if (!CCompressedAudioOutputFilters::BuildFilters())
        return false;
    if (mMultiplexer == nullptr)
        mMultiplexer = new (std::nothrow) CWavMuxWrapper(mGraph, "Wav Mux");
    if (mSink == nullptr)
        mSink = new (std::nothrow) CSystemFileWriterWrapper(mGraph, "File Writer");
    return true;
}

// The pass time comes from a different filter in each chain: the multiplexer here, the writer for
// MP3. Without that filter the result is false and seconds is left alone.
bool CWavAudioOutputFilters::GetPassTime(double& seconds)
{
    return mMultiplexer != nullptr && mMultiplexer->GetPassTime(seconds);
}

CMp3AudioOutputFilters::CMp3AudioOutputFilters(CDirectShowGraph* graph) : CCompressedAudioOutputFilters(graph) {}

bool CMp3AudioOutputFilters::BuildFilters()
{
    if (!CCompressedAudioOutputFilters::BuildFilters())
        return false;
    if (mMultiplexer == nullptr)
        mMultiplexer = new (std::nothrow) CMp3MuxWrapper(mGraph, "Mp3 Mux");
    if (mSink == nullptr)
        mSink = new (std::nothrow) CFileWriterWrapper(mGraph, "File Writer");
    return true;
}

bool CMp3AudioOutputFilters::GetPassTime(double& seconds)
{
    return mSink != nullptr && mSink->GetPassTime(seconds);
}

COggAudioOutputFilters::COggAudioOutputFilters(CDirectShowGraph* graph) : CCompressedAudioOutputFilters(graph) {}

bool COggAudioOutputFilters::BuildFilters()
{
    if (!CCompressedAudioOutputFilters::BuildFilters())
        return false;
    if (mMultiplexer == nullptr)
        mMultiplexer = new (std::nothrow) CMultiplexerWrapper(mGraph, kOggMux);
    if (mSink == nullptr)
        mSink = new (std::nothrow) CSystemFileWriterWrapper(mGraph, "File Writer");
    return true;
}

bool COggAudioOutputFilters::GetPassTime(double& seconds)
{
    // Here the multiplexer's position serves as the pass time.
    return mMultiplexer != nullptr && mMultiplexer->GetPosition(seconds);
}

CAviAudioOutputFilters::CAviAudioOutputFilters(CDirectShowGraph* graph) : CCompressedAudioOutputFilters(graph) {}

bool CAviAudioOutputFilters::BuildFilters()
{
    if (!CCompressedAudioOutputFilters::BuildFilters())
        return false;
    if (mMultiplexer == nullptr)
        mMultiplexer = new (std::nothrow) CAviMux(mGraph, "Avi Mux");
    if (mSink == nullptr)
        mSink = new (std::nothrow) CSystemFileWriterWrapper(mGraph, "File Writer");
    return true;
}

bool CAviAudioOutputFilters::GetPassTime(double& seconds)
{
    return mMultiplexer != nullptr && mMultiplexer->GetPosition(seconds);
}

CWmaAudioOutputFilters::CWmaAudioOutputFilters(CDirectShowGraph* graph) : CAudioOutputFilters(graph) {}

bool CWmaAudioOutputFilters::BuildFilters()
{
    // The writer is the only filter made here, with no separate encoder or multiplexer. Its
    // profile name is handed over at this moment, so mProfile has to be set before the first
    // BuildFilters.
    if (mSink == nullptr) {
        auto* writer = new (std::nothrow) CWmAsfWriterWrapper(mGraph, "WMV Writer");
        if (writer != nullptr) {
            writer->SetWithVideo(false);
            writer->SetWithAudio(true);
            writer->SetProfileName(mProfile);
        }
        mSink = writer;
    }
    return true;
}

bool CWmaAudioOutputFilters::Connect(CFilterPin* videoPin, CFilterPin* audioPin)
{
    bool connected = false;
    if (audioPin != nullptr && mSink != nullptr) {
        CFilterPin* input = mSink->GetInputPin();
        connected = audioPin->Connect(input, nullptr);
        // The writer is offered the source format first, and the resampler is brought in only
        // after a refusal. ConnectSink is not needed, because the writer is itself the sink.
        if (!connected) {
            CFilterPin* resampled = AddResampler(audioPin);
            connected = resampled != nullptr && resampled->Connect(input, nullptr);
        }
    }
    ConnectPreview(videoPin);
    return connected;
}

bool CWmaAudioOutputFilters::GetPassTime(double& seconds)
{
    return mSink != nullptr && mSink->GetPosition(seconds);
}
