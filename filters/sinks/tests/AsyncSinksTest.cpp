// The Async File Writer and the Wave Out Renderer in small graphs; the
// renderer plays through real ALSA into a file device.
#include "FilterGraphKit.h"

#include "AsyncSinkFilters.h"
#include "TempFolder.h"
#include "WholeFile.h"

#include <filesystem>

namespace {

// Widens char by char, which is right for ASCII paths only.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

KitBlock Bytes(size_t n, BYTE fill)
{
    KitBlock b;
    b.bytes.assign(n, fill);
    return b;
}

// The caller keeps its own references to both filters, so they outlive the graph made here. A
// failed ASSERT leaves just this helper, and the test goes on.
void RunToEnd(IBaseFilter* sinkFilter, CKitSource* source)
{
    KitGraph kit;
    ASSERT_EQ(kit.Add(source, u"Source"), S_OK);
    ASSERT_EQ(kit.Add(sinkFilter, u"Sink"), S_OK);
    ASSERT_EQ(kit.Connect(source, sinkFilter), S_OK);
    IMediaEvent* events = nullptr;
    kit.graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events));
    ASSERT_EQ(kit.control->Run(), S_OK);
    LONG code = 0;
    // An aborted stream also ends the wait with S_OK. The code is not looked at here, so the
    // caller's comparison of the file has to tell.
    EXPECT_EQ(events->WaitForCompletion(5000, &code), S_OK);
    events->Release();
    // The file is read after this, so the writer has to have its pending data written by the time
    // Stop returns.
    ASSERT_EQ(kit.control->Stop(), S_OK);
    kit.graph->RemoveFilter(source);
    kit.graph->RemoveFilter(sinkFilter);
}

} // namespace

TEST(AsyncFileWriter, WritesExactlyTheBytesReceivedInOrder)
{
    TempFolder folder;
    const std::string path = folder / "async.bin";
    CAsyncFileWriterFilter* writer = MakeFilter<CAsyncFileWriterFilter>();
    ASSERT_EQ(writer->SetFileName(Wide(path).c_str(), nullptr), S_OK);
    LPOLESTR current = nullptr;
    ASSERT_EQ(writer->GetCurFile(&current, nullptr), S_OK);
    EXPECT_EQ(std::u16string(current), Wide(path));
    // GetCurFile hands over a task-memory string that the caller frees.
    CoTaskMemFree(current);
    HRESULT hr = S_OK;
    CKitSource* source = new CKitSource(&hr);
    source->AddRef();
    source->stream->type = KitPcmType(8000, 1, 8);
    // Must hold the largest block, 1000 + 29 x 2000 = 59000 bytes, because the source cuts longer
    // blocks to the buffer size.
    source->stream->bufferSize = 70000;
    std::string expected;
    for (int i = 0; i < 30; ++i) {
        // Growing lengths and a different letter for each block make a lost, cut or swapped block
        // show up. The last letter is 'a' + 29 = '~', and the whole comes to 900000 bytes.
        source->stream->blocks.push_back(Bytes(size_t(1000 + i * 2000), BYTE('a' + i)));
        expected += std::string(size_t(1000 + i * 2000), char('a' + i));
    }
    RunToEnd(writer, source);
    EXPECT_EQ(ReadWholeFile(path), expected);
    writer->Release();
    source->Release();
}

TEST(WaveOutRenderer, PlaysThroughAlsaWithTheConnectedFormat)
{
    TempFolder folder;
    // The default device becomes a file plugin before a null device: no sound hardware is needed,
    // and the played bytes are copied raw into played.raw.
    folder.Write("asound.conf", "pcm.default {\n type file\n slave { pcm { type null } }\n file \"" +
                                    (folder / "played.raw") + "\"\n format \"raw\"\n}\n");
    // Has to be set before the renderer opens the device, as ALSA finds its configuration through
    // it.
    setenv("ALSA_CONFIG_PATH", (folder / "asound.conf").c_str(), 1);
    unsetenv("ZK_WAVEOUT_DEVICE");
    CWaveOutRendererFilter* renderer = MakeFilter<CWaveOutRendererFilter>();
    HRESULT hr = S_OK;
    CKitSource* source = new CKitSource(&hr);
    source->AddRef();
    // 48 kHz stereo 16-bit, not the renderer's default of 44.1 kHz.
    source->stream->type = KitPcmType(48000, 2, 16);
    // 48000 x 4 bytes make 192000 a second, so this block lasts 100 ms.
    source->stream->blocks = {Bytes(19200, 0x11)};
    source->stream->bufferSize = 19200;
    // Keeps samples coming until the graph stops, so that Stop meets a stream still in flight.
    source->stream->endless = true;
    {
        KitGraph kit;
        ASSERT_EQ(kit.Add(source, u"Source"), S_OK);
        ASSERT_EQ(kit.Add(renderer, u"Wave Out"), S_OK);
        ASSERT_EQ(kit.Connect(source, renderer), S_OK);
        ASSERT_EQ(kit.control->Run(), S_OK);
        // What ALSA plays reaches the file device.
        EXPECT_TRUE(KitGraph::WaitFor(
            [&] {
                std::error_code error;
                // On failure file_size returns the largest unsigned value, which would pass the
                // comparison; the error code rules that out while the file does not exist yet.
                return std::filesystem::file_size(folder / "played.raw", error) >= 19200 && !error;
            },
            15000));
        ASSERT_EQ(kit.control->Stop(), S_OK);
        kit.graph->RemoveFilter(source);
        kit.graph->RemoveFilter(renderer);
    }
    WAVEFORMATEX format{};
    renderer->Device().GetFormat(format);
    EXPECT_EQ(format.nSamplesPerSec, 48000u);
    EXPECT_EQ(format.nChannels, 2);
    EXPECT_EQ(format.wBitsPerSample, 16);
    // Samples that upstream still sent after the stop did not reopen the
    // device, which would have emptied the file.
    std::string played = ReadWholeFile(folder / "played.raw");
    // Checked after the stop: a device opened again would have started the file from empty.
    EXPECT_GE(played.size(), 19200u);
    EXPECT_EQ(played.substr(0, 4), std::string(4, char(0x11)));
    renderer->Release();
    source->Release();
    unsetenv("ALSA_CONFIG_PATH");
}
