// The untimed renderer and the File Writer in small graphs.
#include "FilterGraphKit.h"

#include <sys/stat.h>

#include <filesystem>

#include "FileWriterFilter.h"
#include "TempFolder.h"
#include "UntimedRendererFilter.h"
#include "WholeFile.h"

namespace {

// The stop stamp lies 100 units, or 10 microseconds, after the start, which shows in the expected
// pass time.
KitBlock Bytes(size_t n, BYTE fill, REFERENCE_TIME start)
{
    KitBlock b;
    b.bytes.assign(n, fill);
    b.start = start;
    b.stop = start + 100;
    return b;
}

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Fixture with one graph and one source. The sink is made by each test, and the source's blocks
// are filled in before a run.
class SinkGraph : public ::testing::Test {
protected:
    void SetUp() override
    {
        HRESULT hr = S_OK;
        source = new CKitSource(&hr);
        source->AddRef();
    }
    void TearDown() override
    {
        // Also reached after a failed assertion in the middle of a run, so the graph is stopped
        // before the source's reference goes.
        kit.control->Stop();
        source->Release();
    }
    // Source -> filter, run to the end.
    void RunThrough(IBaseFilter* filter, bool connect = true)
    {
        // A later call with connect = false runs the same connected filters again.
        if (connect) {
            ASSERT_EQ(kit.Add(source, u"Source"), S_OK);
            ASSERT_EQ(kit.Add(filter, u"Sink"), S_OK);
            ASSERT_EQ(kit.Connect(source, filter), S_OK);
        }
        // The source goes on from this index, so without the reset a second run would find no
        // blocks left.
        source->stream->sent = 0;
        IMediaEvent* events = nullptr;
        kit.graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events));
        ASSERT_EQ(kit.control->Run(), S_OK);
        LONG code = 0;
        EXPECT_EQ(events->WaitForCompletion(5000, &code), S_OK);
        // The wait also succeeds on an abort, so the code has to be the completion one.
        EXPECT_EQ(code, EC_COMPLETE);
        events->Release();
        ASSERT_EQ(kit.control->Stop(), S_OK);
    }
    KitGraph kit;
    CKitSource* source = nullptr;
};

} // namespace

TEST_F(SinkGraph, UntimedRendererTakesAnyTypeAndCompletes)
{
    CMediaType video(&MEDIATYPE_Video);
    CMediaType stream(&MEDIATYPE_Stream);
    for (const CMediaType& type : {KitPcmType(8000, 1, 8), video, stream}) {
        CUntimedRendererFilter* renderer = MakeFilter<CUntimedRendererFilter>();
        // Asks the pin directly, without a graph; the pin passes the question to the filter.
        EXPECT_EQ(renderer->Pin()->CheckMediaType(&type), S_OK);
        renderer->Release();
    }
    source->stream->type = KitPcmType(8000, 1, 8);
    source->stream->blocks = {Bytes(10, 1, 0), Bytes(10, 2, 5000000)};
    CUntimedRendererFilter* renderer = MakeFilter<CUntimedRendererFilter>();
    IPassTime* passTime = nullptr;
    ASSERT_EQ(renderer->QueryInterface(IID_IPassTime, reinterpret_cast<void**>(&passTime)), S_OK);
    double seconds = -1;
    passTime->GetPassTime(&seconds);
    // Nothing has been received yet, so the initial value shows.
    EXPECT_EQ(seconds, 0.0);
    RunThrough(renderer);
    passTime->GetPassTime(&seconds);
    // The second block ends at 5000000 + 100 units: 5000100 x 1e-7 = 0.50001 s.
    EXPECT_NEAR(seconds, 0.50001, 1e-9);
    passTime->Release();
    IMediaSeeking* seeking = nullptr;
    // This first seeking query is what creates the pass-through helper.
    EXPECT_EQ(renderer->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking)), S_OK);
    if (seeking != nullptr)
        seeking->Release();
    renderer->Release();
}

TEST_F(SinkGraph, FileWriterWritesEachRunAnewInArrivalOrder)
{
    TempFolder folder;
    const std::string path = folder / "out.bin";
    CFileWriterFilter* writer = MakeFilter<CFileWriterFilter>();
    LPOLESTR current = nullptr;
    ASSERT_EQ(writer->GetCurFile(&current, nullptr), S_OK);
    // Without a name the call still succeeds and returns an empty string, which has to be freed
    // too.
    EXPECT_EQ(current[0], 0);
    CoTaskMemFree(current);
    ASSERT_EQ(writer->SetFileName(Wide(path).c_str(), nullptr), S_OK);
    AM_MEDIA_TYPE type;
    // Filled with junk so that a cbFormat of 0 proves the writer set the structure.
    std::memset(&type, 0xAB, sizeof type);
    ASSERT_EQ(writer->GetCurFile(&current, &type), S_OK);
    EXPECT_EQ(std::u16string(current), Wide(path));
    EXPECT_EQ(type.cbFormat, 0u);
    CoTaskMemFree(current);

    // Byte positions in the stamps are ignored: arrival order counts.
    source->stream->type = KitPcmType(8000, 1, 8);
    // The later block has the earlier stamp; a writer that used stamps as positions would not give
    // aaabb.
    source->stream->blocks = {Bytes(3, 'a', 900), Bytes(2, 'b', 0)};
    RunThrough(writer);
    EXPECT_EQ(ReadWholeFile(path), "aaabb");

    // A second run creates the file anew.
    source->stream->blocks = {Bytes(1, 'c', 0)};
    RunThrough(writer, false);
    // Neither "aaabbc" nor "caabb": the old contents are gone, not appended to or overwritten in
    // part.
    EXPECT_EQ(ReadWholeFile(path), "c");

    // A sample while stopped neither reopens nor empties the file.
    IMemAllocator* allocator = writer->Pin()->PeekAllocator();
    ASSERT_NE(allocator, nullptr);
    // Stopping the graph decommitted the allocator, and GetBuffer fails in that state, so the test
    // commits it by hand.
    ASSERT_EQ(allocator->Commit(), S_OK);
    IMediaSample* sample = nullptr;
    ASSERT_EQ(allocator->GetBuffer(&sample, nullptr, nullptr, 0), S_OK);
    sample->SetActualDataLength(1);
    // The late sample is accepted with S_OK and dropped.
    EXPECT_EQ(writer->Pin()->Receive(sample), S_OK);
    sample->Release();
    allocator->Decommit();
    EXPECT_EQ(ReadWholeFile(path), "c");
    writer->Release();
}

TEST_F(SinkGraph, FileWriterErrorsReachUpstreamAndTheGraph)
{
    // No path: the creation error is the system's, and nothing is made.
    CFileWriterFilter* writer = MakeFilter<CFileWriterFilter>();
    source->stream->type = KitPcmType(8000, 1, 8);
    source->stream->blocks = {Bytes(3, 'a', 0)};
    ASSERT_EQ(kit.Add(source, u"Source"), S_OK);
    ASSERT_EQ(kit.Add(writer, u"Writer"), S_OK);
    ASSERT_EQ(kit.Connect(source, writer), S_OK);
    ASSERT_EQ(kit.control->Run(), S_OK);
    // The source counts a block when it fills the buffer, before delivery, so this shows that the
    // block was produced, not that it was written.
    ASSERT_TRUE(KitGraph::WaitFor([&] { return source->stream->sent.load() == 1; }));
    kit.control->Stop();

    // A full disk: the write fails, upstream stops, EC_ERRORABORT is posted.
    ASSERT_EQ(writer->SetFileName(u"/dev/full", nullptr), S_OK);
    source->stream->sent = 0;
    // Three blocks, so that an early end can be told from a normal one.
    source->stream->blocks = {Bytes(3, 'a', 0), Bytes(3, 'b', 0), Bytes(3, 'c', 0)};
    IMediaEvent* events = nullptr;
    kit.graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events));
    ASSERT_EQ(kit.control->Run(), S_OK);
    LONG code = 0;
    LONG_PTR p1 = 0, p2 = 0;
    bool aborted = false;
    // Waits at most 10 x 500 ms and skips other events that come before the abort.
    for (int i = 0; i < 10 && !aborted; ++i) {
        if (events->GetEvent(&code, &p1, &p2, 500) == S_OK) {
            aborted = code == EC_ERRORABORT;
            if (aborted) {
                // The first parameter of EC_ERRORABORT carries the failure code.
                EXPECT_TRUE(FAILED(HRESULT(p1)));
            }
            events->FreeEventParams(code, p1, p2);
        }
    }
    EXPECT_TRUE(aborted);
    // The source's stream ended at the failed delivery.
    EXPECT_EQ(source->stream->sent.load(), 1u);
    events->Release();
    kit.control->Stop();
    writer->Release();
    // An error of 0 is still a failure.
    SetLastError(0);
    EXPECT_EQ(CFileWriterFilter::LastErrorResult(), E_FAIL);
    SetLastError(112);
    // 112 is 0x70, placed in the low word of a Win32 failure code: 0x80070070.
    EXPECT_EQ(CFileWriterFilter::LastErrorResult(), HRESULT(0x80070070u));
}
