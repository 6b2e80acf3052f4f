// The file source that AddSourceFilter places: its stream type, reading
// through IAsyncReader, and paths it refuses.
#include <gtest/gtest.h>

#include "GraphHelpers.h"

using namespace mediafiles;

namespace {

// Places files in a graph with AddSourceFilter and checks what the resulting source reports and
// delivers. One test walks a wave file through its file name, stream type, direct reads, queued
// reads and flushing; another compares the stream subtype for several formats; the last covers
// files that must be refused. OutputPin finds the pin that offers both the media types and the
// IAsyncReader interface, and the caller releases what it returns. Queued reads need a fixed
// order: agree on an allocator, commit it, take a sample, set its byte range, request it, then
// wait.
IPin* OutputPin(IBaseFilter* filter)
{
    IPin* pin = nullptr;
    filter->FindPin(u"Output", &pin);
    return pin;
}

} // namespace

class FileSourceTest : public ::testing::Test {
protected:
    // Declared before the graph and so destroyed after it.
    TempFolder dir{"zksources"};
    TestGraph g;
};

// Follows one file from loading to flushing; the later steps rely on the state the earlier ones
// leave.
TEST_F(FileSourceTest, WaveFileOpensThroughAddSourceFilter)
{
    std::string path = Make(dir, "tone.wav", std::string(kSine));
    ASSERT_FALSE(path.empty());
    IBaseFilter* source = nullptr;
    ASSERT_EQ(g.graph->AddSourceFilter(Wide(path).c_str(), u"File", &source), S_OK);
    CLSID clsid{};
    source->GetClassID(&clsid);
    EXPECT_EQ(clsid, CLSID_AsyncReader);

    IFileSourceFilter* fs = nullptr;
    ASSERT_EQ(source->QueryInterface(IID_IFileSourceFilter, reinterpret_cast<void**>(&fs)), S_OK);
    LPOLESTR name = nullptr;
    AM_MEDIA_TYPE mt{};
    ASSERT_EQ(fs->GetCurFile(&name, &mt), S_OK);
    EXPECT_EQ(std::u16string(name), Wide(path));
    EXPECT_EQ(mt.majortype, MEDIATYPE_Stream);
    EXPECT_EQ(mt.subtype, MEDIASUBTYPE_WAVE);
    // The name is a task memory block that belongs to the caller. The media type itself lives on
    // the stack, so only its contents are freed.
    CoTaskMemFree(name);
    FreeMediaType(mt);
    // A source that already holds a file refuses to load again, even the same one.
    EXPECT_EQ(fs->Load(Wide(path).c_str(), nullptr), E_UNEXPECTED);
    fs->Release();

    IPin* pin = OutputPin(source);
    ASSERT_NE(pin, nullptr);
    IAsyncReader* reader = nullptr;
    ASSERT_EQ(pin->QueryInterface(IID_IAsyncReader, reinterpret_cast<void**>(&reader)), S_OK);
    LONGLONG total = 0, available = 0;
    ASSERT_EQ(reader->Length(&total, &available), S_OK);
    EXPECT_EQ(total, static_cast<LONGLONG>(dir.Read("tone.wav").size()));
    // A local file is there in full from the start, so both lengths agree.
    EXPECT_EQ(available, total);
    BYTE head[4];
    ASSERT_EQ(reader->SyncRead(0, 4, head), S_OK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(head), 4), "RIFF");
    BYTE tail[16];
    // Only 8 of the 16 bytes asked for lie before the end of the file; a short read is reported as
    // S_FALSE, not as an error.
    EXPECT_EQ(reader->SyncRead(total - 8, 16, tail), S_FALSE);
    EXPECT_EQ(reader->SyncRead(-1, 4, head), E_INVALIDARG);

    // A queued request comes back from WaitForNext filled.
    ALLOCATOR_PROPERTIES props{2, 4096, 1, 0};
    IMemAllocator* alloc = nullptr;
    ASSERT_EQ(reader->RequestAllocator(nullptr, &props, &alloc), S_OK);
    // Buffers can be taken only from a committed allocator.
    ASSERT_EQ(alloc->Commit(), S_OK);
    IMediaSample* sample = nullptr;
    ASSERT_EQ(alloc->GetBuffer(&sample, nullptr, nullptr, 0), S_OK);
    // For an asynchronous read the sample times carry byte positions multiplied by 10000000. This
    // asks for bytes 8 up to 12, the four bytes after the RIFF tag and its size field.
    REFERENCE_TIME start = 8 * 10000000LL, stop = 12 * 10000000LL;
    sample->SetTime(&start, &stop);
    // The value 77 is a token of the caller; it comes back with the finished sample and tells
    // requests apart.
    ASSERT_EQ(reader->Request(sample, 77), S_OK);
    IMediaSample* back = nullptr;
    DWORD_PTR user = 0;
    ASSERT_EQ(reader->WaitForNext(1000, &back, &user), S_OK);
    EXPECT_EQ(back, sample);
    EXPECT_EQ(user, 77u);
    BYTE* data = nullptr;
    back->GetPointer(&data);
    // The length is that of the requested range, not the 4096 bytes of the buffer.
    EXPECT_EQ(back->GetActualDataLength(), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 4), "WAVE");
    // back and sample are the same object, and a reference is released for each.
    back->Release();
    sample->Release();
    // Nothing is queued any more, so the wait runs out after 10 ms.
    EXPECT_EQ(reader->WaitForNext(10, &back, &user), VFW_E_TIMEOUT);
    reader->BeginFlush();
    // During a flush the wait returns at once; with INFINITE the test would otherwise hang here.
    EXPECT_EQ(reader->WaitForNext(INFINITE, &back, &user), VFW_E_WRONG_STATE);
    reader->EndFlush();
    alloc->Decommit();
    alloc->Release();
    reader->Release();
    pin->Release();
    source->Release();
}

TEST_F(FileSourceTest, StreamSubtypeFollowsTheFileStart)
{
    struct Case {
        const char* name;
        std::string args;
        GUID subtype;
    };
    // The Ogg case expects GUID_NULL as its subtype. In the last case -f wav is needed because
    // ffmpeg would otherwise pick the container from the extension and write a real AVI file.
    const Case cases[] = {
        {"a.avi", std::string(kPicture) + " -c:v mjpeg", MEDIASUBTYPE_Avi},
        {"a.mpg", std::string(kPicture) + " -c:v mpeg1video -f mpeg", MEDIASUBTYPE_MPEG1System},
        {"a.mp3", std::string(kSine) + " -c:a libmp3lame", MEDIASUBTYPE_MPEG1Audio},
        {"a.asf", std::string(kSine) + " -c:a wmav2", MEDIASUBTYPE_Asf},
        {"a.ogg", std::string(kSine) + " -c:a libvorbis", GUID_NULL},
        // The leading bytes hold over a misleading extension.
        {"wave.avi", std::string(kSine) + " -f wav", MEDIASUBTYPE_WAVE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = Make(dir, c.name, c.args);
        ASSERT_FALSE(path.empty());
        IBaseFilter* source = nullptr;
        ASSERT_EQ(g.graph->AddSourceFilter(Wide(path).c_str(), nullptr, &source), S_OK);
        IPin* pin = OutputPin(source);
        ASSERT_NE(pin, nullptr);
        IEnumMediaTypes* types = nullptr;
        ASSERT_EQ(pin->EnumMediaTypes(&types), S_OK);
        AM_MEDIA_TYPE* mt = nullptr;
        // Looks only at the first type offered, the one the pin prefers.
        ASSERT_EQ(types->Next(1, &mt, nullptr), S_OK);
        EXPECT_EQ(mt->majortype, MEDIATYPE_Stream);
        EXPECT_EQ(mt->subtype, c.subtype);
        DeleteMediaType(mt);
        types->Release();
        pin->Release();
        // The graph is shared by all cases, so each source is taken out again.
        g.graph->RemoveFilter(source);
        source->Release();
    }
}

TEST_F(FileSourceTest, MissingAndUnknownFilesAreRefused)
{
    IBaseFilter* source = nullptr;
    // A path that does not exist has its own code, distinct from the one for a file whose content
    // is not recognised.
    EXPECT_EQ(g.graph->AddSourceFilter(Wide(dir / "none.wav").c_str(), nullptr, &source), VFW_E_NOT_FOUND);
    EXPECT_EQ(source, nullptr);
    dir.Write("notes.xyz", "plain text, no media");
    EXPECT_EQ(g.graph->AddSourceFilter(Wide(dir / "notes.xyz").c_str(), nullptr, &source), VFW_E_UNKNOWN_FILE_TYPE);

    // The filter made directly refuses a folder.
    IFileSourceFilter* fs = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_AsyncReader, nullptr, CLSCTX_INPROC_SERVER, IID_IFileSourceFilter,
                               reinterpret_cast<void**>(&fs)),
              S_OK);
    // Load is called without a graph here, so the refusal comes from the filter itself. The exact
    // code is left open.
    EXPECT_TRUE(FAILED(fs->Load(Wide(dir.Dir()).c_str(), nullptr)));
    fs->Release();
}
