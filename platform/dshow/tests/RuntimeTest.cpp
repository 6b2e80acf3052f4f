// The runtime's smaller services: locks, worker threads, the table of
// source filters and the event queue's default handling.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "TempFolder.h"
#include "TestFilters.h"

// Exercises a recursive lock, a worker thread's request loop, the choice of a source filter for a
// file, and the graph's event queue. The source tests register a filter class of their own and
// then let the graph create it, so what it loaded is read from a static string. The event tests
// post through the graph's sink interface and read back through its event interface, with a zero
// timeout where an empty queue is expected.
DEFINE_GUID(CLSID_ZkTestFileSource, 0x7a10c001, 0x51e2, 0x4b7d, 0x9e, 0x11, 0x3c, 0x55, 0x10, 0x00, 0x00, 0x30);
DEFINE_GUID(CLSID_ZkTestRiffSource, 0x7a10c001, 0x51e2, 0x4b7d, 0x9e, 0x11, 0x3c, 0x55, 0x10, 0x00, 0x00, 0x31);

TEST(CritSecTest, OwnerEntersAgainOthersWait)
{
    CCritSec lock;
    lock.Lock();
    // Each Lock needs its own Unlock. After the first Unlock the count is still one, so the other
    // thread must stay outside until the second.
    lock.Lock();
    EXPECT_TRUE(lock.IsLockedByMe());
    std::atomic<bool> entered{false};
    std::thread other([&] {
        CAutoLock guard(&lock);
        entered = true;
    });
    lock.Unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(entered.load());
    lock.Unlock();
    other.join();
    EXPECT_TRUE(entered.load());
    EXPECT_FALSE(lock.IsLockedByMe());
}

TEST(AMThreadTest, WorkerAnswersEachRequest)
{
    // Answers each request with twice its value and ends after request 0.
    class Worker : public CAMThread {
    protected:
        DWORD ThreadProc() override
        {
            for (;;) {
                DWORD request = GetRequest();
                // CallWorker blocks until the reply arrives, so the reply comes before the test
                // for 0. Returning first would leave the caller waiting.
                Reply(request * 2);
                if (request == 0)
                    return 0;
            }
        }
    } worker;
    EXPECT_EQ(worker.CallWorker(1), DWORD(E_FAIL)) << "no thread yet";
    ASSERT_TRUE(worker.Create());
    // One object runs one thread at a time, so a second Create is refused while the first thread
    // exists.
    EXPECT_FALSE(worker.Create());
    EXPECT_EQ(worker.CallWorker(21), 42u);
    EXPECT_EQ(worker.CallWorker(5), 10u);
    EXPECT_EQ(worker.CallWorker(0), 0u);
    // Close waits for the thread to end, so request 0 has to be sent first; otherwise the thread
    // would still sit in GetRequest.
    worker.Close();
    EXPECT_FALSE(worker.ThreadExists());
}

namespace {

// A file source that records the path it was given.
class CFileSource : public CSource, public IFileSourceFilter {
public:
    CFileSource(LPUNKNOWN pUnk, HRESULT* phr) : CSource(NAME("File source"), pUnk, CLSID_ZkTestFileSource, phr) {}
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IFileSourceFilter)
            return GetInterface(static_cast<IFileSourceFilter*>(this), ppv);
        return CSource::NonDelegatingQueryInterface(riid, ppv);
    }
    STDMETHODIMP Load(LPCOLESTR name, const AM_MEDIA_TYPE*) override
    {
        sLoaded = name;
        return S_OK;
    }
    STDMETHODIMP GetCurFile(LPOLESTR*, AM_MEDIA_TYPE*) override { return E_NOTIMPL; }
    // The graph creates the filter and hands out only an IBaseFilter, so the path is kept where
    // the test can reach it without the object.
    static std::u16string sLoaded;
};
std::u16string CFileSource::sLoaded;

HRESULT CreateFileSource(IUnknown* outer, REFIID riid, void** ppv)
{
    auto* p = new CFileSource(outer, nullptr);
    // Holds the object during the query. If the query fails, the release below brings the count
    // back to zero and deletes it.
    p->NonDelegatingAddRef();
    HRESULT hr = p->NonDelegatingQueryInterface(riid, ppv);
    p->NonDelegatingRelease();
    return hr;
}

// Widens byte by byte, which is right for ASCII paths only.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

} // namespace

class SourceTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        PlatRegisterBuiltinClass(CLSID_ZkTestFileSource, CreateFileSource);
        const BYTE riff[4] = {'R', 'I', 'F', 'F'};
        // The class gets two entries, one by extension and one by the four bytes at offset 0. The
        // extension is in capitals while the test file is "take.wav", so the lookup must ignore
        // case.
        ASSERT_EQ(PlatRegisterSourceFilter(CLSID_ZkTestFileSource, u".WAV", 0, nullptr, nullptr, 0), S_OK);
        ASSERT_EQ(PlatRegisterSourceFilter(CLSID_ZkTestFileSource, nullptr, 0, riff, nullptr, 4), S_OK);
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   reinterpret_cast<void**>(&mGraph)),
                  S_OK);
    }
    void TearDown() override
    {
        // The graph goes before the class and its table entries are withdrawn.
        mGraph->Release();
        PlatUnregisterSourceFilter(CLSID_ZkTestFileSource);
        PlatUnregisterBuiltinClass(CLSID_ZkTestFileSource);
        CoUninitialize();
    }
    TempFolder mFolder;
    IGraphBuilder* mGraph = nullptr;
};

TEST_F(SourceTableTest, SourceIsChosenByExtensionThenByLeadingBytes)
{
    // The first file matches by extension although its content is unrelated. The second has an
    // unknown extension but starts with "RIFF". The third matches neither way. An empty name
    // stands for a file that is never written.
    struct Case {
        const char* file;
        const char* bytes;
        HRESULT expected;
    } cases[] = {
        {"take.wav", "anything", S_OK},
        {"take.bin", "RIFF....WAVE", S_OK},
        {"take.txt", "plain text", VFW_E_UNKNOWN_FILE_TYPE},
        {"", "", VFW_E_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string path = mFolder / (c.file[0] != 0 ? c.file : "missing");
        if (c.file[0] != 0)
            mFolder.Write(c.file, c.bytes);
        std::u16string wide = Wide(path);
        IBaseFilter* filter = nullptr;
        EXPECT_EQ(mGraph->AddSourceFilter(wide.c_str(), nullptr, &filter), c.expected);
        if (c.expected == S_OK) {
            ASSERT_NE(filter, nullptr);
            EXPECT_EQ(CFileSource::sLoaded, wide);
            // Named after the file, as a source is.
            IBaseFilter* found = nullptr;
            // No name was passed to AddSourceFilter, so the filter must be found under the full
            // path.
            EXPECT_EQ(mGraph->FindFilterByName(wide.c_str(), &found), S_OK);
            if (found != nullptr)
                found->Release();
            mGraph->RemoveFilter(filter);
            filter->Release();
        } else {
            EXPECT_EQ(filter, nullptr);
        }
    }
}

class EventTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IMediaEventEx,
                                   reinterpret_cast<void**>(&mEvents)),
                  S_OK);
        // All three pointers lead to the same graph, so TearDown releases the other two first and
        // expects zero from the last.
        mEvents->QueryInterface(IID_IMediaEventSink, reinterpret_cast<void**>(&mSink));
        mEvents->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&mControl));
    }
    void TearDown() override
    {
        mSink->Release();
        mControl->Release();
        EXPECT_EQ(mEvents->Release(), 0u);
        CoUninitialize();
    }
    // Takes the next event without waiting and returns 0 when the queue is empty.
    LONG Next()
    {
        LONG code = 0;
        LONG_PTR a = 0;
        LONG_PTR b = 0;
        return SUCCEEDED(mEvents->GetEvent(&code, &a, &b, 0)) ? code : 0;
    }
    IMediaEventEx* mEvents = nullptr;
    IMediaEventSink* mSink = nullptr;
    IMediaControl* mControl = nullptr;
};

TEST_F(EventTest, CompletionWaitsForEveryRenderer)
{
    HRESULT hr = S_OK;
    auto* a = new CTestSink(&hr);
    auto* b = new CTestSink(&hr);
    IFilterGraph* graph = nullptr;
    mEvents->QueryInterface(IID_IFilterGraph, reinterpret_cast<void**>(&graph));
    graph->AddFilter(a, u"A");
    graph->AddFilter(b, u"B");
    ASSERT_EQ(mControl->Pause(), S_OK);
    // The graph tells renderers apart by their interface pointer. The cast comes first because the
    // address of that interface may differ from the object's own.
    mSink->Notify(EC_COMPLETE, S_OK, reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(a)));
    mSink->Notify(EC_COMPLETE, S_OK, reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(a)));
    EXPECT_EQ(Next(), 0) << "one renderer of two, reported twice";
    mSink->Notify(EC_COMPLETE, S_OK, reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(b)));
    EXPECT_EQ(Next(), EC_COMPLETE);

    // Aborts and user events always pass; repaints are handled inside.
    mSink->Notify(EC_ERRORABORT, E_FAIL, 0);
    mSink->Notify(EC_REPAINT, 0, 0);
    mSink->Notify(EC_USERABORT, 0, 0);
    EXPECT_EQ(Next(), EC_ERRORABORT);
    EXPECT_EQ(Next(), EC_USERABORT);
    EXPECT_EQ(Next(), 0);

    // Without default handling each renderer's completion comes through.
    mEvents->CancelDefaultHandling(EC_COMPLETE);
    // The value 1 is no filter pointer; with default handling off, the completion is passed on
    // without being matched to a renderer.
    mSink->Notify(EC_COMPLETE, S_OK, 1);
    EXPECT_EQ(Next(), EC_COMPLETE);
    LONG code = 0;
    mSink->Notify(EC_USERABORT, 0, 0);
    // A user abort also ends the wait, and its code is returned. The next wait finds the queue
    // empty and gives up after 10 ms.
    EXPECT_EQ(mEvents->WaitForCompletion(100, &code), S_OK);
    EXPECT_EQ(code, EC_USERABORT);
    EXPECT_EQ(mEvents->WaitForCompletion(10, &code), E_ABORT);
    mControl->Stop();
    graph->Release();
}

TEST_F(EventTest, NoNotifyDropsEvents)
{
    EXPECT_EQ(mEvents->SetNotifyFlags(AM_MEDIAEVENT_NONOTIFY), S_OK);
    mSink->Notify(EC_USERABORT, 0, 0);
    EXPECT_EQ(Next(), 0);
    EXPECT_EQ(mEvents->SetNotifyFlags(5), E_INVALIDARG);
    // Turning notification back on does not bring back the dropped event: just the one posted next
    // is read below.
    EXPECT_EQ(mEvents->SetNotifyFlags(0), S_OK);
    mSink->Notify(EC_USERABORT, 0, 0);
    OAEVENT handle = 0;
    mEvents->GetEventHandle(&handle);
    EXPECT_EQ(WaitForSingleObject(reinterpret_cast<HANDLE>(handle), 0), WAIT_OBJECT_0);
    EXPECT_EQ(Next(), EC_USERABORT);
    // The handle stays signalled only while events are queued, so reading the last one resets it.
    // The zero timeout makes this a plain check of its state.
    EXPECT_EQ(WaitForSingleObject(reinterpret_cast<HANDLE>(handle), 0), WAIT_TIMEOUT);
}
