/*
 * Records captured sound through a small WAV mux into the file writer and checks the file, the
 * writer's stream and its behaviour on errors. RecordingGraph builds the whole chain in its
 * constructor and reports through ok whether it is complete; its destructor stops the graph and
 * releases it. The mux fills in its header through the writer's pin when the graph stops, so tests
 * read a finished file only after Stop. The write error test starts this same program again as a
 * child, because the file size limit it needs applies to a whole process.
 */
#include "plat/dshow.h"
#include "plat/streams.h"

#include "AlsaTestDevices.h"
#include "CaptureHelpers.h"
#include "TempFolder.h"
#include "TestWavMux.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program. The child's environment is copied from it.
extern char** environ;

namespace {

// The output of a command of the test (its own paths only).
std::string Shell(const std::string& command)
{
    std::string out;
    // Stderr is merged in, because sox prints its statistics there.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[512];
    while (fgets(buffer, sizeof(buffer), pipe) != nullptr)
        out += buffer;
    pclose(pipe);
    return out;
}

// Gives -1 when the label or a digit after it is missing. The search starts at the first digit, so
// a minus sign is skipped: use it for values that can't be negative.
double NumberAfter(const std::string& text, const std::string& label)
{
    size_t at = text.find(label);
    if (at == std::string::npos)
        return -1;
    at = text.find_first_of("0123456789", at + label.size());
    return at == std::string::npos ? -1 : std::atof(text.c_str() + at);
}

// Within this namespace it hides the helper of the same name.
std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

// capture -> test wav mux -> file writer, in a graph.
class RecordingGraph {
public:
    // A constructor can't use the ASSERT macros, so a failure is left in ok and each test must
    // check that before it uses the graph.
    explicit RecordingGraph(const std::string& path, const std::string& device = "ZK Tone Capture")
    {
        HRESULT hr = S_OK;
        CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                         reinterpret_cast<void**>(&graph));
        graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
        graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events));
        capture = BindCapture(device);
        mux = new TestWavMux(&hr);
        mux->AddRef();
        CoCreateInstance(CLSID_FileWriter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                         reinterpret_cast<void**>(&writer));
        if (writer)
            writer->QueryInterface(IID_IFileSinkFilter2, reinterpret_cast<void**>(&sink));
        // Returning here leaves ok false; the destructor copes with whatever was made so far.
        if (capture == nullptr || sink == nullptr)
            return;
        sink->SetFileName(Wide(path).c_str(), nullptr);
        graph->AddFilter(capture, u"Capture");
        graph->AddFilter(mux, u"Mux");
        graph->AddFilter(writer, u"Writer");
        writerPin = FindPin(writer, u"in");
        IPin* out = FindPin(capture, u"Capture");
        // Connects from the source down, and a failed step skips the rest. The writer's pin is
        // kept because a test asks it for its stream.
        ok = out && writerPin && graph->ConnectDirect(out, mux->InputPin(), nullptr) == S_OK &&
             graph->ConnectDirect(mux->OutputPin(), writerPin, nullptr) == S_OK;
        if (out)
            out->Release();
    }
    ~RecordingGraph()
    {
        // Stops first, so that the mux can still write its header while the filters and the
        // writer's pin exist.
        if (control)
            control->Stop();
        for (IUnknown* p : {static_cast<IUnknown*>(writerPin), static_cast<IUnknown*>(sink),
                            static_cast<IUnknown*>(writer), static_cast<IUnknown*>(capture),
                            static_cast<IUnknown*>(events), static_cast<IUnknown*>(control),
                            static_cast<IUnknown*>(graph)})
            if (p)
                p->Release();
        if (mux)
            mux->Release();
    }
    // Events that don't match are dropped. Param1 is handed on after the event's parameters were
    // freed, so use it only for events whose parameter is a plain value, such as the HRESULT of
    // EC_ERRORABORT.
    bool WaitForEvent(LONG wanted, LONG_PTR* param1 = nullptr, int seconds = 10)
    {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < until) {
            LONG code = 0;
            LONG_PTR p1 = 0, p2 = 0;
            if (events->GetEvent(&code, &p1, &p2, 100) == S_OK) {
                events->FreeEventParams(code, p1, p2);
                if (code == wanted) {
                    if (param1)
                        *param1 = p1;
                    return true;
                }
            }
        }
        return false;
    }

    bool ok = false;
    IGraphBuilder* graph = nullptr;
    IMediaControl* control = nullptr;
    IMediaEvent* events = nullptr;
    IBaseFilter* capture = nullptr;
    TestWavMux* mux = nullptr;
    IBaseFilter* writer = nullptr;
    IFileSinkFilter2* sink = nullptr;
    IPin* writerPin = nullptr;
};

// For use while the graph is running: the file may still grow after this returns true.
bool WaitForSize(const std::string& path, uintmax_t size)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::error_code error;
    while (std::chrono::steady_clock::now() < until) {
        // With an error file_size returns its largest value, so the size alone would pass for a
        // file that is not there yet.
        if (std::filesystem::file_size(path, error) >= size && !error)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

class FileWriterTest : public ::testing::Test {
protected:
    // The devices and the path are built from the folder, so it has to stay the first member.
    TempFolder mFolder;
    AlsaTestDevices mDevices{mFolder};
    std::string mPath = mFolder.File("rec.wav");
};

TEST_F(FileWriterTest, RecordsAWavThatOutsideToolsRead)
{
    // An older, longer file of the same name leaves no tail.
    mFolder.Write("rec.wav", std::string(3 << 20, 'x'));
    {
        // The inner block destroys the graph before the file is read.
        RecordingGraph g(mPath);
        ASSERT_TRUE(g.ok);
        ASSERT_EQ(g.control->Run(), S_OK);
        // The 44-byte header and one second of sound, 44100 * 4 bytes.
        ASSERT_TRUE(WaitForSize(mPath, 44 + 176400));
        ASSERT_EQ(g.control->Stop(), S_OK);
        // The header went through the writer's pin after the writer stopped.
        EXPECT_EQ(g.mux->headerResult, S_OK);
    }
    std::string bytes = mFolder.Read("rec.wav");
    ASSERT_GE(bytes.size(), 44u + 176400);
    uint32_t dataBytes = 0;
    // In a 44-byte WAV header the size of the sound data is the last field, at offset 40.
    memcpy(&dataBytes, bytes.data() + 40, 4);
    // Had the old 3 MiB file not been cut, its 3145728 bytes would outlast this short recording
    // and the sizes would differ.
    EXPECT_EQ(bytes.size(), 44u + dataBytes);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(0, memcmp(bytes.data() + 44, mDevices.Tone().data(), 176400));

    EXPECT_EQ(Shell("sox --i -r '" + mPath + "'"), "44100\n");
    EXPECT_EQ(Shell("sox --i -c '" + mPath + "'"), "2\n");
    // The first second of the left channel, enough for sox to estimate the tone.
    std::string stat = Shell("sox '" + mPath + "' -n trim 0 1 remix 1 stat");
    EXPECT_NEAR(NumberAfter(stat, "Rough   frequency:"), 440, 10) << stat;
    std::string probe = Shell("ffprobe -v error -show_entries stream=sample_rate,channels,codec_name -of default=nw=1 '" +
                            mPath + "'");
    EXPECT_NE(probe.find("sample_rate=44100"), std::string::npos) << probe;
    EXPECT_NE(probe.find("channels=2"), std::string::npos) << probe;
    EXPECT_NE(probe.find("codec_name=pcm_s16le"), std::string::npos) << probe;
}

TEST_F(FileWriterTest, TheInputPinsStreamSeeksWritesReadsAndResizes)
{
    RecordingGraph g(mPath);
    ASSERT_TRUE(g.ok);
    IStream* stream = nullptr;
    ASSERT_EQ(g.writerPin->QueryInterface(IID_IStream, reinterpret_cast<void**>(&stream)), S_OK);
    // No file before the graph first starts.
    ULONG done = 0;
    EXPECT_EQ(stream->Write("abcd", 4, &done), E_UNEXPECTED);
    // Pause is enough to make the writer open its file, and Stop ends the session without a need
    // for recorded sound.
    ASSERT_EQ(g.control->Pause(), S_OK);
    ASSERT_EQ(g.control->Stop(), S_OK);

    LARGE_INTEGER at;
    ULARGE_INTEGER position;
    // The mux wrote its 44-byte header when the graph stopped.
    at.QuadPart = 100;
    ASSERT_EQ(stream->Seek(at, STREAM_SEEK_SET, &position), S_OK);
    EXPECT_EQ(position.QuadPart, 100u);
    ASSERT_EQ(stream->Write("abcd", 4, &done), S_OK);
    EXPECT_EQ(done, 4u);
    // Writing 4 bytes at 100 left the position at 104, so two back is 102.
    at.QuadPart = -2;
    ASSERT_EQ(stream->Seek(at, STREAM_SEEK_CUR, &position), S_OK);
    EXPECT_EQ(position.QuadPart, 102u);
    char back[8] = {};
    // Only "cd" is left before the end of the file, so 2 of the 8 bytes are read and the short
    // read is told by S_FALSE.
    EXPECT_EQ(stream->Read(back, 8, &done), S_FALSE);
    EXPECT_EQ(std::string(back, done), "cd");
    // 200 back from 104 would be before the start of the file.
    at.QuadPart = -200;
    EXPECT_TRUE(FAILED(stream->Seek(at, STREAM_SEEK_CUR, &position)));

    // 64-bit offsets: past 4 GiB (a sparse file).
    at.QuadPart = 5LL << 30;
    // 5 GiB does not fit in 32 bits, so an offset cut to that width would land at 1 GiB and the
    // size below would be wrong. The skipped range takes hardly any disk space.
    ASSERT_EQ(stream->Seek(at, STREAM_SEEK_SET, &position), S_OK);
    ASSERT_EQ(stream->Write("end", 3, &done), S_OK);
    STATSTG stat;
    ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.cbSize.QuadPart, (5ULL << 30) + 3);
    ULARGE_INTEGER size;
    // Shrinks the file from over 5 GiB to 6 bytes, which also shows that SetSize can cut and not
    // just extend.
    size.QuadPart = 6;
    ASSERT_EQ(stream->SetSize(size), S_OK);
    ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.cbSize.QuadPart, 6u);
    EXPECT_EQ(stream->Commit(0), S_OK);
    stream->Release();
    EXPECT_EQ(std::filesystem::file_size(mPath), 6u);
}

TEST_F(FileWriterTest, FileNameAndMode)
{
    RecordingGraph g(mPath);
    ASSERT_TRUE(g.ok);
    LPOLESTR name = nullptr;
    AM_MEDIA_TYPE mt;
    ASSERT_EQ(g.sink->GetCurFile(&name, &mt), S_OK);
    EXPECT_EQ(Narrow(name), mPath);
    EXPECT_EQ(mt.majortype, MEDIATYPE_Stream);
    // The caller owns both results: the format block inside the media type and the name.
    FreeMediaType(mt);
    CoTaskMemFree(name);
    EXPECT_EQ(g.sink->SetMode(AM_FILE_OVERWRITE), S_OK);
    DWORD mode = 0;
    EXPECT_EQ(g.sink->GetMode(&mode), S_OK);
    EXPECT_EQ(mode, DWORD(AM_FILE_OVERWRITE));
    // A bit outside the known mode flags has to be refused, not stored.
    EXPECT_EQ(g.sink->SetMode(0x10), E_INVALIDARG);
    ASSERT_EQ(g.control->Run(), S_OK);
    // The name is fixed while the graph runs; a new one is accepted only when stopped.
    EXPECT_EQ(g.sink->SetFileName(u"/elsewhere.wav", nullptr), VFW_E_NOT_STOPPED);
    g.control->Stop();

    IBaseFilter* fresh = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_FileWriter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               reinterpret_cast<void**>(&fresh)),
              S_OK);
    IFileSinkFilter* freshSink = nullptr;
    fresh->QueryInterface(IID_IFileSinkFilter, reinterpret_cast<void**>(&freshSink));
    // A writer that was never given a name has none to return. The media type is optional, so null
    // is passed.
    EXPECT_EQ(freshSink->GetCurFile(&name, nullptr), E_FAIL);
    freshSink->Release();
    fresh->Release();
}

TEST_F(FileWriterTest, AFolderThatCannotTakeTheFileFailsTheStart)
{
    // Naming and connecting succeed even though the folder is missing. The file is opened when the
    // graph starts, so that is where the failure shows.
    RecordingGraph g(mFolder.File("missing/rec.wav"));
    ASSERT_TRUE(g.ok);
    EXPECT_TRUE(FAILED(g.control->Run()));
}

// A write error: the child runs the recording under a file size limit.
constexpr rlim_t kLimit = 64 * 1024;

// Does its work only in the child process that the next test starts. In an ordinary run the
// variable is not set and the test is skipped, which keeps the limit away from the other tests.
TEST(FileWriterLimitChild, RecordsUnderASizeLimit)
{
    const char* dir = std::getenv("ZK_FILE_LIMIT_DIR");
    if (dir == nullptr)
        GTEST_SKIP() << "run by FileWriterTest.AWriteErrorAbortsTheGraphAndKeepsWhatWasWritten";
    // The device files go to a folder of the child's own and are made before the limit is set, as
    // the tone alone is larger than 64 KiB. Only the recording goes to the parent's folder.
    TempFolder alsa;
    AlsaTestDevices devices(alsa);
    // The limit holds from here: the writer must fail its write, not end
    // the process with SIGXFSZ.
    struct rlimit limit = {kLimit, kLimit};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    RecordingGraph g(std::string(dir) + "/rec.wav");
    ASSERT_TRUE(g.ok);
    ASSERT_EQ(g.control->Run(), S_OK);
    LONG_PTR hr = 0;
    ASSERT_TRUE(g.WaitForEvent(EC_ERRORABORT, &hr));
    // The first parameter of the abort event carries the writer's error code.
    EXPECT_EQ(HRESULT(hr), HRESULT_FROM_WIN32(223));
    EXPECT_EQ(g.control->Stop(), S_OK);
    // The header lies at the start of the file, below the limit, so it can still be written after
    // the failed write.
    EXPECT_EQ(g.mux->headerResult, S_OK);
}

TEST_F(FileWriterTest, AWriteErrorAbortsTheGraphAndKeepsWhatWasWritten)
{
    // The path of the running program, so the child is the same build whatever the working
    // directory.
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=FileWriterLimitChild.*";
    char* argv[] = {self.data(), filter.data(), nullptr};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    env.push_back("ZK_FILE_LIMIT_DIR=" + mFolder.Dir());
    std::vector<char*> envp;
    // The pointers lead into the strings of env, so they are taken only once env is complete;
    // adding another string could move them.
    for (std::string& e : env)
        envp.push_back(e.data());
    // The list must end with a null pointer, like argv above.
    envp.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // False if a signal such as SIGXFSZ ended the child, which is what an unhandled size limit
    // would do.
    ASSERT_TRUE(WIFEXITED(status)) << status;
    // A skipped test would exit with 0 as well, so the checks of the file below are what prove
    // that the child recorded.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Everything up to the limit, with its header: a file sox reads.
    EXPECT_EQ(std::filesystem::file_size(mPath), kLimit);
    std::string bytes = mFolder.Read("rec.wav");
    // 65536 - 44 = 65492 bytes of sound fit under the limit, and all of them must match the tone.
    EXPECT_EQ(0, memcmp(bytes.data() + 44, mDevices.Tone().data(), kLimit - 44));
    EXPECT_EQ(Shell("sox --i -r '" + mPath + "'"), "44100\n");
}

} // namespace
