// The Wav Mux into a writer: byte positions, the provisional header at the
// start, the exact header at stop, and a recording killed half-way.
#include "FilterGraphKit.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "FileWriterFilter.h"
#include "Sox.h"
#include "TempFolder.h"
#include "WavMuxFilter.h"
#include "WholeFile.h"

// Read by the process test, which passes these variables and one more to its child.
extern char** environ;

namespace {

// Reads four bytes, lowest first, so 10 B1 02 00 (hex) gives 176,400. The cast to BYTE comes
// before the widening because a signed char of 0xFF would otherwise fill the upper bits with ones.
// The string must reach at least to at + 3.
ULONG Get32(const std::string& s, size_t at)
{
    return ULONG(BYTE(s[at])) | (ULONG(BYTE(s[at + 1])) << 8) | (ULONG(BYTE(s[at + 2])) << 16) |
           (ULONG(BYTE(s[at + 3])) << 24);
}

// Each byte becomes one UTF-16 unit, which is right for ASCII paths only.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// A writer that places each sample at the byte position of its stamp and
// answers IStream on its pin, as the system's file writer does; here over
// memory.
class CStreamSinkPin;
class CStreamSink : public CBaseFilter {
public:
    CStreamSink();
    ~CStreamSink() override;
    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override;
    // Takes the size from Stat and reads the stream from its start. This moves the stream's
    // position, which Receive does not mind because it seeks before each write.
    std::string Bytes()
    {
        STATSTG stat{};
        mStream->Stat(&stat, STATFLAG_NONAME);
        std::string out(size_t(stat.cbSize.QuadPart), '\0');
        LARGE_INTEGER zero{};
        mStream->Seek(zero, STREAM_SEEK_SET, nullptr);
        ULONG read = 0;
        mStream->Read(out.data(), ULONG(out.size()), &read);
        return out;
    }
    IStream* mStream = nullptr;
    // While set, Receive answers S_FALSE before it touches the stream, so no sample leaves a byte
    // there.
    bool refuse = false;
    CCritSec mLock;
    CStreamSinkPin* mPin;
};

// The rendered base pin reports completion to the graph at the end of the stream; the tests'
// WaitForCompletion depends on that.
class CStreamSinkPin : public CRenderedInputPin {
public:
    CStreamSinkPin(CStreamSink* sink, HRESULT* phr)
        : CRenderedInputPin(NAME("Stream sink pin"), sink, &sink->mLock, phr, u"In"), mSink(sink)
    {
    }
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override
    {
        // The query goes on to the stream object itself, so the caller gets a counted pointer to
        // the same memory that Receive writes and Bytes reads.
        if (riid == IID_IStream)
            return mSink->mStream->QueryInterface(riid, ppv);
        return CRenderedInputPin::NonDelegatingQueryInterface(riid, ppv);
    }
    HRESULT CheckMediaType(const CMediaType* type) override
    {
        // Any answer but S_OK refuses the connection, so S_FALSE is enough here.
        return *type->Type() == MEDIATYPE_Stream ? S_OK : S_FALSE;
    }
    STDMETHODIMP Receive(IMediaSample* sample) override
    {
        // The base class decides first whether the pin may take data at all, for example during a
        // flush, and its answer is passed on unchanged.
        HRESULT hr = CRenderedInputPin::Receive(sample);
        if (hr != S_OK)
            return hr;
        if (mSink->refuse)
            return S_FALSE;
        // These are not times: the start stamp holds the byte offset in the file where the sample
        // belongs.
        REFERENCE_TIME start = 0, stop = 0;
        sample->GetTime(&start, &stop);
        BYTE* p = nullptr;
        sample->GetPointer(&p);
        LARGE_INTEGER at{};
        at.QuadPart = start;
        mSink->mStream->Seek(at, STREAM_SEEK_SET, nullptr);
        return mSink->mStream->Write(p, ULONG(sample->GetActualDataLength()), nullptr);
    }

private:
    CStreamSink* mSink;
};

CStreamSink::CStreamSink() : CBaseFilter(NAME("Stream sink"), nullptr, &mLock, CLSID_ZkKitSink)
{
    // TRUE lets the stream free its memory with its last reference, which the destructor below
    // drops unless someone else still holds one.
    CreateStreamOnHGlobal(nullptr, TRUE, &mStream);
    HRESULT hr = S_OK;
    mPin = new CStreamSinkPin(this, &hr);
}
CStreamSink::~CStreamSink()
{
    // Base-class pins share the reference count of their filter, so the filter that made the pin
    // has to delete it.
    delete mPin;
    mStream->Release();
}
CBasePin* CStreamSink::GetPin(int n) { return n == 0 ? mPin : nullptr; }

// Byte i of block index is i * 7 + index, cut to 8 bits. Neighbouring blocks therefore differ by
// one at the same place, and a block written to the wrong position shows. Each block is stamped
// 0.1 s long, whatever its size.
KitBlock Pcm(size_t bytes, int index)
{
    KitBlock b;
    b.bytes.resize(bytes);
    for (size_t i = 0; i < bytes; ++i)
        b.bytes[i] = BYTE(i * 7 + size_t(index));
    b.start = REFERENCE_TIME(index) * 1000000;
    b.stop = b.start + 1000000;
    return b;
}

// Holds one reference each to the source and the mux. Each test fills in the source's type and
// blocks, then adds the filters itself.
class WavMuxGraph : public ::testing::Test {
protected:
    void SetUp() override
    {
        HRESULT hr = S_OK;
        source = new CKitSource(&hr);
        source->AddRef();
        mux = MakeFilter<CWavMuxFilter>();
    }
    void TearDown() override
    {
        // Tests that leave early on a failed assertion may still be streaming, so the graph is
        // stopped before the references go.
        kit.control->Stop();
        mux->Release();
        source->Release();
    }
    KitGraph kit;
    CKitSource* source = nullptr;
    CWavMuxFilter* mux = nullptr;
};

} // namespace

TEST_F(WavMuxGraph, HeaderDescribesExactlyTheDataWritten)
{
    // 44.1 kHz stereo 16-bit: ten blocks of 17,640 bytes are 176,400 bytes.
    source->stream->type = KitPcmType(44100, 2, 16);
    source->stream->bufferSize = 17640;
    for (int i = 0; i < 10; ++i)
        source->stream->blocks.push_back(Pcm(17640, i));
    CStreamSink* sink = new CStreamSink();
    sink->AddRef();
    ASSERT_EQ(kit.Add(source, u"Source"), S_OK);
    ASSERT_EQ(kit.Add(mux, u"Wav Mux"), S_OK);
    ASSERT_EQ(kit.Add(sink, u"Writer"), S_OK);
    ASSERT_EQ(kit.Connect(source, mux), S_OK);
    ASSERT_EQ(kit.Connect(mux, sink), S_OK);

    IEnumMediaTypes* types = nullptr;
    IPin* out = KitGraph::PinOf(mux, PINDIR_OUTPUT, 0);
    ASSERT_EQ(out->EnumMediaTypes(&types), S_OK);
    // There is room for two types, so a second one on offer would be fetched and fail the count of
    // one.
    AM_MEDIA_TYPE* t[2] = {};
    ULONG fetched = 0;
    types->Next(2, t, &fetched);
    EXPECT_EQ(fetched, 1u);
    for (ULONG i = 0; i < fetched; ++i)
        DeleteMediaType(t[i]);
    types->Release();
    out->Release();

    IMediaEvent* events = nullptr;
    kit.graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events));
    ASSERT_EQ(kit.control->Run(), S_OK);
    LONG code = 0;
    EXPECT_EQ(events->WaitForCompletion(5000, &code), S_OK);
    events->Release();
    ASSERT_EQ(kit.control->Stop(), S_OK);

    std::string file = sink->Bytes();
    // The header is 12 bytes for RIFF, its size and WAVE, 8 + 18 for the format chunk and 8 for
    // the start of the data chunk: 46 in all.
    ASSERT_EQ(file.size(), 46u + 176400u);
    EXPECT_EQ(file.substr(0, 4), "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 46 + 176,400 - 8 = 176,438.
    EXPECT_EQ(Get32(file, 4), 176438u);
    EXPECT_EQ(file.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(Get32(file, 16), 18u);
    EXPECT_EQ(file.substr(38, 4), "data");
    EXPECT_EQ(Get32(file, 42), 176400u);
    // The audio bytes follow the header unchanged.
    EXPECT_EQ(BYTE(file[46 + 17640 + 5]), BYTE(5 * 7 + 1));
    double seconds = 0;
    mux->GetPassTime(&seconds);
    // 176,400 bytes at 44,100 * 4 bytes a second last exactly one second.
    EXPECT_NEAR(seconds, 1.0, 1e-9);

    TempFolder folder;
    const std::string path = folder / "exact.wav";
    WriteWholeFile(path, file);
    EXPECT_EQ(SoxFrames(path, 2, 2), 44100);
    // soxi takes its count from the header, so a wrong data size would show here: 176,400 / 4 =
    // 44,100 frames.
    EXPECT_EQ(RunCommand("soxi -s '" + path + "'"), "44100\n");

    // A second run starts the counts again.
    source->stream->sent = 0;
    source->stream->blocks.resize(2);
    kit.graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events));
    ASSERT_EQ(kit.control->Run(), S_OK);
    EXPECT_EQ(events->WaitForCompletion(5000, &code), S_OK);
    events->Release();
    ASSERT_EQ(kit.control->Stop(), S_OK);
    // The sink does not empty its stream between runs, so the count in the header is checked and
    // not the size of the stream.
    EXPECT_EQ(Get32(sink->Bytes(), 42), 2u * 17640u);
    sink->Release();
}

TEST_F(WavMuxGraph, ExtraFormatBytesAndRefusedSamples)
{
    // A 40-byte format block: a 68-byte header.
    std::vector<BYTE> format(40, 0);
    WAVEFORMATEX wf{};
    wf.wFormatTag = 0x55;
    wf.nChannels = 1;
    wf.nSamplesPerSec = 8000;
    // 18 bytes of WAVEFORMATEX and 22 extra ones make up the 40; the extra bytes stay zero.
    wf.cbSize = 22;
    std::memcpy(format.data(), &wf, sizeof wf);
    std::vector<BYTE> header = CWavMuxFilter::BuildHeader(format.data(), 40, 1000);
    // The 46 bytes of a plain header grow by the 22 extra format bytes.
    ASSERT_EQ(header.size(), 68u);
    std::string h(header.begin(), header.end());
    EXPECT_EQ(Get32(h, 16), 40u);
    // The format bytes start at 20, so the data chunk follows at 20 + 40 = 60 and its size stands
    // at 64.
    EXPECT_EQ(h.substr(60, 4), "data");
    EXPECT_EQ(Get32(h, 64), 1000u);
    EXPECT_EQ(Get32(h, 4), 68u + 1000u - 8u);

    // Samples that the writer refuses are not counted.
    source->stream->type = KitPcmType(8000, 1, 8);
    source->stream->blocks = {Pcm(100, 0), Pcm(100, 1)};
    CStreamSink* sink = new CStreamSink();
    sink->AddRef();
    sink->refuse = true;
    ASSERT_EQ(kit.Add(source, u"Source"), S_OK);
    ASSERT_EQ(kit.Add(mux, u"Wav Mux"), S_OK);
    ASSERT_EQ(kit.Add(sink, u"Writer"), S_OK);
    ASSERT_EQ(kit.Connect(source, mux), S_OK);
    ASSERT_EQ(kit.Connect(mux, sink), S_OK);
    ASSERT_EQ(kit.control->Run(), S_OK);
    // The test waits for one block to be sent, not for completion, since a refused sample may end
    // the stream early. The pause after it gives the block time to reach the sink.
    ASSERT_TRUE(KitGraph::WaitFor([&] { return source->stream->sent.load() >= 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(kit.control->Stop(), S_OK);
    std::string file = sink->Bytes();
    // Receive writes nothing while it refuses, so these header bytes can only have come through
    // the IStream the pin hands out.
    ASSERT_GE(file.size(), 46u);
    EXPECT_EQ(Get32(file, 42), 0u);
    sink->Release();
}

TEST_F(WavMuxGraph, WithoutAStreamDownstreamTheFileKeepsItsProvisionalHeaderAndTheMuxStops)
{
    TempFolder folder;
    const std::string path = folder / "rec.wav";
    source->stream->type = KitPcmType(22050, 1, 16);
    source->stream->bufferSize = 4410;
    for (int i = 0; i < 4; ++i)
        source->stream->blocks.push_back(Pcm(4410, i));
    CFileWriterFilter* writer = MakeFilter<CFileWriterFilter>();
    // The writer only stores the name here; the file is created when the first sample arrives.
    writer->SetFileName(Wide(path).c_str(), nullptr);
    ASSERT_EQ(kit.Add(source, u"Source"), S_OK);
    ASSERT_EQ(kit.Add(mux, u"Wav Mux"), S_OK);
    ASSERT_EQ(kit.Add(writer, u"Writer"), S_OK);
    ASSERT_EQ(kit.Connect(source, mux), S_OK);
    ASSERT_EQ(kit.Connect(mux, writer), S_OK);
    IMediaEvent* events = nullptr;
    kit.graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events));
    ASSERT_EQ(kit.control->Run(), S_OK);
    LONG code = 0;
    EXPECT_EQ(events->WaitForCompletion(5000, &code), S_OK);
    events->Release();
    // The missing stream is reported; the mux is stopped all the same.
    kit.control->Stop();
    // Starts as running, so the check below passes only if GetState really stores the stopped
    // state.
    FILTER_STATE state = State_Running;
    EXPECT_EQ(mux->GetState(0, &state), S_OK);
    EXPECT_EQ(state, State_Stopped);
    EXPECT_EQ(mux->Stop(), S_OK);

    std::string file = ReadWholeFile(path);
    // This writer appends samples in the order they arrive and ignores their stamps, so a header
    // at the front means that the mux sent it first.
    ASSERT_EQ(file.size(), 46u + 4 * 4410u);
    EXPECT_EQ(file.substr(0, 4), "RIFF");
    // No final size could be put in, so the data size is still the largest one that fits in 32
    // bits together with the 46 header bytes.
    EXPECT_EQ(Get32(file, 42), 0xFFFFFFFFu - 46u);
    // sox opens it and decodes every sample there is.
    EXPECT_EQ(SoxFrames(path, 1, 2), 4 * 2205);
    writer->Release();
}

TEST_F(WavMuxGraph, WithTheSystemFileWriterSoxReadsTheExactSampleCount)
{
    TempFolder folder;
    const std::string path = folder / "exact.wav";
    source->stream->type = KitPcmType(44100, 2, 16);
    source->stream->bufferSize = 17640;
    // The last block is 4,000 bytes short, so the total is no multiple of the block size and a
    // count taken from whole blocks would be wrong.
    for (int i = 0; i < 7; ++i)
        source->stream->blocks.push_back(Pcm(17640 - (i == 6 ? 4000 : 0), i));
    IBaseFilter* writer = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_FileWriter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               reinterpret_cast<void**>(&writer)),
              S_OK);
    IFileSinkFilter* sinkFile = nullptr;
    ASSERT_EQ(writer->QueryInterface(IID_IFileSinkFilter, reinterpret_cast<void**>(&sinkFile)), S_OK);
    ASSERT_EQ(sinkFile->SetFileName(Wide(path).c_str(), nullptr), S_OK);
    sinkFile->Release();
    ASSERT_EQ(kit.Add(source, u"Source"), S_OK);
    ASSERT_EQ(kit.Add(mux, u"Wav Mux"), S_OK);
    ASSERT_EQ(kit.Add(writer, u"File Writer"), S_OK);
    ASSERT_EQ(kit.Connect(source, mux), S_OK);
    ASSERT_EQ(kit.Connect(mux, writer), S_OK);
    IMediaEvent* events = nullptr;
    kit.graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events));
    ASSERT_EQ(kit.control->Run(), S_OK);
    LONG code = 0;
    EXPECT_EQ(events->WaitForCompletion(5000, &code), S_OK);
    events->Release();
    ASSERT_EQ(kit.control->Stop(), S_OK);
    writer->Release();

    // 6 * 17,640 + 13,640 = 119,480 bytes, which are 29,870 frames of 4 bytes.
    const long long frames = (6 * 17640 + 13640) / 4;
    std::string file = ReadWholeFile(path);
    ASSERT_EQ(file.size(), size_t(46 + frames * 4));
    EXPECT_EQ(Get32(file, 42), ULONG(frames * 4));
    EXPECT_EQ(RunCommand("soxi -s '" + path + "'"), std::to_string(frames) + "\n");
    EXPECT_EQ(SoxFrames(path, 2, 2), frames);
}

// Run as a child process by the test below: records until killed.
TEST(WavMuxChild, RecordsUntilKilled)
{
    // Without the variable the test skips itself; in an ordinary run of all tests it would never
    // return.
    const char* path = getenv("ZK_WAVMUX_CHILD_FILE");
    if (path == nullptr)
        GTEST_SKIP() << "run by KilledRecordingStillOpens";
    KitGraph kit;
    HRESULT hr = S_OK;
    CKitSource* source = new CKitSource(&hr);
    source->AddRef();
    source->stream->type = KitPcmType(8000, 1, 16);
    source->stream->blocks = {Pcm(1600, 0)};
    // The list holds 1,600 bytes but the parent waits for more than 16,000, so the block has to be
    // sent over and over.
    source->stream->endless = true;
    CWavMuxFilter* mux = MakeFilter<CWavMuxFilter>();
    CFileWriterFilter* writer = MakeFilter<CFileWriterFilter>();
    writer->SetFileName(Wide(path).c_str(), nullptr);
    kit.Add(source, u"Source");
    kit.Add(mux, u"Wav Mux");
    kit.Add(writer, u"Writer");
    ASSERT_EQ(kit.Connect(source, mux), S_OK);
    ASSERT_EQ(kit.Connect(mux, writer), S_OK);
    ASSERT_EQ(kit.control->Run(), S_OK);
    // Streaming goes on in other threads. The loop is needed because pause returns after a handled
    // signal. Neither Stop nor a destructor runs before the kill, so the provisional header stays
    // in the file.
    for (;;)
        pause();
}

TEST(WavMuxProcess, KilledRecordingStillOpens)
{
    TempFolder folder;
    const std::string path = folder / "killed.wav";
    char exe[PATH_MAX] = "";
    // Resolves the running test program, so the child is the same executable with only the
    // recording test selected.
    ASSERT_NE(realpath("/proc/self/exe", exe), nullptr);
    std::string filter = "--gtest_filter=WavMuxChild.RecordsUntilKilled";
    std::string env = "ZK_WAVMUX_CHILD_FILE=" + path;
    std::vector<char*> envp;
    for (char** e = environ; *e != nullptr; ++e)
        envp.push_back(*e);
    // Only pointers are stored, so env and filter must stay alive and unchanged until the spawn
    // call returns.
    envp.push_back(env.data());
    envp.push_back(nullptr);
    char* argv[] = {exe, filter.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, exe, nullptr, nullptr, argv, envp.data()), 0);
    // Wait until some audio is in the file, then kill the recording.
    bool recorded = KitGraph::WaitFor(
        [&] {
            // The file may not exist yet, and this form reports that without throwing. On an error
            // file_size returns a huge value, hence the extra test of error. The limit is the
            // header plus one second of audio, 8,000 * 2 bytes.
            std::error_code error;
            return std::filesystem::file_size(path, error) > 46 + 16000 && !error;
        },
        20000);
    // The child is killed even if the wait timed out, and the result is asserted only afterwards,
    // so no endless recording is left behind.
    kill(child, SIGKILL);
    int status = 0;
    // Waiting for the child's end also makes sure that nothing writes to the file while it is read
    // below.
    waitpid(child, &status, 0);
    ASSERT_TRUE(recorded);
    std::string file = ReadWholeFile(path);
    EXPECT_EQ(file.substr(0, 4), "RIFF");
    long long frames = SoxFrames(path, 1, 2);
    // The kill may cut the file anywhere; the division drops an odd last byte that is no whole
    // sample.
    EXPECT_EQ(frames, (long long)((file.size() - 46) / 2));
    EXPECT_EQ(RunCommand("sox -V1 '" + path + "' -n stat 2>&1 | head -c 0"), "");
}
