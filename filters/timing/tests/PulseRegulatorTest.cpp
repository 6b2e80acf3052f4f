// The Pulse Regulator in small graphs, and its property page shown in the
// property frame through the module.
#include "RegistrationTool.h"
#include "FilterGraphKit.h"

#include <climits>
#include <cstdlib>
#include <string>

#include "PulseRegulator.h"
#include "TempFolder.h"
#include "WindowShot.h"
#include "plat/user/dialog.h"

namespace {

constexpr LONG kWidth = 8, kHeight = 4;
// Four bytes for each RGB32 pixel: 8 * 4 * 4 = 128.
constexpr size_t kFrameBytes = kWidth * kHeight * 4;

// A frameDuration of 0 leaves the type without a frame rate, which the cases for an unset rate
// depend on.
CMediaType VideoType(REFERENCE_TIME frameDuration)
{
    CMediaType type(&MEDIATYPE_Video);
    type.SetSubtype(&MEDIASUBTYPE_RGB32);
    type.SetFormatType(&FORMAT_VideoInfo);
    VIDEOINFOHEADER vih{};
    vih.AvgTimePerFrame = frameDuration;
    vih.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    vih.bmiHeader.biWidth = kWidth;
    vih.bmiHeader.biHeight = kHeight;
    vih.bmiHeader.biPlanes = 1;
    vih.bmiHeader.biBitCount = 32;
    vih.bmiHeader.biSizeImage = DWORD(kFrameBytes);
    type.SetFormat(reinterpret_cast<const BYTE*>(&vih), sizeof vih);
    type.SetSampleSize(ULONG(kFrameBytes));
    return type;
}

// All bytes are the same, so a single value tells which source frame an output frame was copied
// from.
KitBlock Frame(BYTE fill, REFERENCE_TIME start, REFERENCE_TIME stop)
{
    KitBlock b;
    b.bytes.assign(kFrameBytes, fill);
    b.start = start;
    b.stop = stop;
    return b;
}

// A frame expected at the sink, named by its fill value, with times in 100 ns units.
struct Out {
    BYTE fill;
    REFERENCE_TIME start, stop;
};

// Puts the regulator between a source and a sink that records what arrives. The fixture holds its
// own reference to each filter, so tests can still query them after a run. The source's type and
// blocks are set before Build, because connecting settles the media types.
class PulseGraph : public ::testing::Test {
protected:
    void SetUp() override
    {
        HRESULT hr = S_OK;
        source = new CKitSource(&hr);
        source->AddRef();
        sink = new CKitSink();
        sink->AddRef();
        source->stream->type = VideoType(0);
        source->stream->bufferSize = LONG(kFrameBytes);
        pulse = MakeFilter<CPulseRegulatorFilter>();
    }
    void TearDown() override
    {
        // Streaming has to end before the fixture gives up its references.
        if (kit.control != nullptr)
            kit.control->Stop();
        pulse->Release();
        source->Release();
        sink->Release();
    }
    void Build()
    {
        ASSERT_EQ(kit.Add(source, u"Source"), S_OK);
        ASSERT_EQ(kit.Add(pulse, u"Pulse Regulator"), S_OK);
        ASSERT_EQ(kit.Add(sink, u"Sink"), S_OK);
        ASSERT_EQ(kit.Connect(source, pulse), S_OK);
        ASSERT_EQ(kit.Connect(pulse, sink), S_OK);
    }
    // Runs the stream to its end and answers what the sink got.
    std::vector<KitBlock> RunOnce()
    {
        // The sink's count carries on from run to run, so the end of this one shows as one more
        // than before.
        const int ends = sink->endOfStreams.load();
        // Rewinds the source so that the same blocks are sent again.
        source->stream->sent = 0;
        EXPECT_EQ(kit.control->Run(), S_OK);
        EXPECT_TRUE(KitGraph::WaitFor([&] { return sink->endOfStreams.load() == ends + 1; }));
        EXPECT_EQ(kit.control->Stop(), S_OK);
        return sink->Received();
    }
    // The sink keeps the frames of earlier runs, and from skips them: after a second run of a
    // three-frame case got holds six, and from is 3.
    static void Expect(const std::vector<KitBlock>& got, const std::vector<Out>& want, size_t from = 0)
    {
        ASSERT_EQ(got.size(), from + want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            const KitBlock& b = got[from + i];
            EXPECT_TRUE(b.timed) << i;
            EXPECT_EQ(b.start, want[i].start) << i;
            EXPECT_EQ(b.stop, want[i].stop) << i;
            // Has to stop the check on a mismatch, as the next lines index the first and last
            // byte. Those two together show that the copy reached the end of the frame.
            ASSERT_EQ(b.bytes.size(), kFrameBytes) << i;
            EXPECT_EQ(b.bytes[0], want[i].fill) << i;
            EXPECT_EQ(b.bytes[kFrameBytes - 1], want[i].fill) << i;
        }
    }
    KitGraph kit;
    CKitSource* source = nullptr;
    CKitSink* sink = nullptr;
    CPulseRegulatorFilter* pulse = nullptr;
};

// A rate of 0 means that none is set on the filter. connectionDuration goes into the source's
// media type, and rateAfter is what the filter should report once it has run.
struct RegulationCase {
    const char* name;
    double rate;
    REFERENCE_TIME connectionDuration;
    std::vector<KitBlock> in;
    std::vector<Out> out;
    double rateAfter;
};

} // namespace

TEST_F(PulseGraph, FixedRateFillsEverySlotOnce)
{
    // At 25 frames per second a slot is 400000 units. A sample from 0 to 1200000 therefore fills
    // three slots, and one from 100000 to 300000 is dropped because slot 0 is already served.
    // After a gap, the frame at 1200000 also fills the slots at 400000 and 800000. At 30 the slot
    // edges 333333.3 and 666666.7 are rounded to 333333 and 666667. A connection duration of
    // 400000 gives 10000000 / 400000 = 25.
    const RegulationCase cases[] = {
        {"one to one", 25, 0,
         {Frame(1, 0, 400000), Frame(2, 400000, 800000), Frame(3, 800000, 1200000)},
         {{1, 0, 400000}, {2, 400000, 800000}, {3, 800000, 1200000}}, 25},
        {"a long sample repeats", 25, 0,
         {Frame(7, 0, 1200000)},
         {{7, 0, 400000}, {7, 400000, 800000}, {7, 800000, 1200000}}, 25},
        {"second in a served slot dropped", 25, 0,
         {Frame(1, 0, 400000), Frame(2, 100000, 300000), Frame(3, 400000, 800000)},
         {{1, 0, 400000}, {3, 400000, 800000}}, 25},
        {"a gap is filled with the frame after it", 25, 0,
         {Frame(1, 0, 400000), Frame(2, 1200000, 1600000)},
         {{1, 0, 400000}, {2, 400000, 800000}, {2, 800000, 1200000}, {2, 1200000, 1600000}}, 25},
        {"no rate runs at 30", 0, 0,
         {Frame(1, 0, 333333), Frame(2, 333333, 666667)},
         {{1, 0, 333333}, {2, 333333, 666667}}, 30},
        {"no rate takes the connection's", 0, 400000,
         {Frame(1, 0, 400000), Frame(2, 400000, 800000)},
         {{1, 0, 400000}, {2, 400000, 800000}}, 25},
    };
    for (const RegulationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh graph for each case.
        TearDown();
        // The graph is a member, so it is destroyed and built again in place. TearDown has to come
        // before this, as it stops the old graph, and SetUp after it; the framework's own TearDown
        // then cleans up after the last case.
        kit.~KitGraph();
        new (&kit) KitGraph();
        SetUp();
        source->stream->type = VideoType(c.connectionDuration);
        source->stream->blocks = c.in;
        // Leaves the filter's own default in place for the cases where it has to find a rate
        // itself.
        if (c.rate != 0) {
            EXPECT_EQ(pulse->SetFrameRate(c.rate), S_OK);
        }
        Build();
        // A failed ASSERT in Build returns only from Build, so the test has to stop here itself.
        if (HasFatalFailure())
            return;
        // Twice: the slots start again at zero after a stop.
        std::vector<KitBlock> got = RunOnce();
        Expect(got, c.out);
        got = RunOnce();
        Expect(got, c.out, c.out.size());
        double rate = -1;
        EXPECT_EQ(pulse->GetFrameRate(&rate), S_OK);
        // The rate may come from a division, so it is compared with a tolerance.
        EXPECT_NEAR(rate, c.rateAfter, 1e-9);
    }
}

TEST_F(PulseGraph, FirstSampleCarriesTheRatesFrameDuration)
{
    source->stream->blocks = {Frame(1, 0, 400000), Frame(2, 400000, 800000)};
    pulse->SetFrameRate(25);
    std::vector<REFERENCE_TIME> durations;
    // GetMediaType answers S_OK only for a sample that carries a type, so durations gets one entry
    // for each such sample.
    sink->onReceive = [&](IMediaSample* sample) {
        AM_MEDIA_TYPE* type = nullptr;
        if (sample->GetMediaType(&type) == S_OK && type != nullptr) {
            durations.push_back(reinterpret_cast<VIDEOINFOHEADER*>(type->pbFormat)->AvgTimePerFrame);
            // The type is a copy that belongs to the caller.
            DeleteMediaType(type);
        }
    };
    Build();
    RunOnce();
    // Two frames arrive but just one carries a type; its duration is 10000000 / 25 = 400000.
    ASSERT_EQ(durations.size(), 1u);
    EXPECT_EQ(durations[0], 400000);
}

TEST_F(PulseGraph, HoldModeLastsUntilTheNextSample)
{
    // The input stops are one unit after the starts, so the expected stops can't have been taken
    // from them. The first two come from the next start, and the last is 700000 + (700000 -
    // 300000) = 1100000.
    source->stream->blocks = {Frame(1, 0, 1), Frame(2, 300000, 300001), Frame(3, 700000, 700001)};
    pulse->SetFrameRate(25);
    // 0 selects hold mode, in which the rate of 25 set above doesn't cut the time line into slots.
    EXPECT_EQ(pulse->SetFixedFrameRate(0), S_OK);
    Build();
    // The last sample gets the duration of the one before it.
    std::vector<KitBlock> got = RunOnce();
    Expect(got, {{1, 0, 300000}, {2, 300000, 700000}, {3, 700000, 1100000}});
    got = RunOnce();
    Expect(got, {{1, 0, 300000}, {2, 300000, 700000}, {3, 700000, 1100000}}, 3);
}

TEST_F(PulseGraph, InterfacesTypesAndAllocators)
{
    IPulseRegulatorControl* control = nullptr;
    IPulseRegulatorControl* legacy = nullptr;
    ASSERT_EQ(pulse->QueryInterface(IID_IPulseRegulatorControl, reinterpret_cast<void**>(&control)), S_OK);
    ASSERT_EQ(pulse->QueryInterface(IID_IPulseRegulator, reinterpret_cast<void**>(&legacy)), S_OK);
    // Both interface ids lead to the same pointer, so callers using either one share the same
    // control.
    EXPECT_EQ(control, legacy);
    control->Release();
    legacy->Release();
    ISpecifyPropertyPages* pages = nullptr;
    ASSERT_EQ(pulse->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&pages)), S_OK);
    CAUUID ids{};
    ASSERT_EQ(pages->GetPages(&ids), S_OK);
    ASSERT_EQ(ids.cElems, 1u);
    EXPECT_EQ(ids.pElems[0], CLSID_PulseRegulatorPropertyPage);
    // GetPages allocates the array with the COM task allocator, and the caller frees it.
    CoTaskMemFree(ids.pElems);
    pages->Release();

    // Only video formats pass.
    CMediaType video = VideoType(0);
    CMediaType audio = KitPcmType(44100, 2, 16);
    EXPECT_EQ(pulse->CheckTransform(&video, &video), S_OK);
    EXPECT_EQ(pulse->CheckTransform(&video, &audio), E_FAIL);
    EXPECT_EQ(pulse->CheckTransform(&audio, &video), E_FAIL);
    // The input type alone isn't refused; audio is turned away when CheckTransform sees the pair.
    EXPECT_EQ(pulse->CheckInputType(&audio), S_OK);

    // The output offers upstream's types with the rate's frame duration.
    CMediaType type;
    // A negative position is an error, while an unconnected input simply has no types to list.
    EXPECT_EQ(pulse->OutputType(-1, &type), E_INVALIDARG);
    EXPECT_EQ(pulse->OutputType(0, &type), VFW_S_NO_MORE_ITEMS);
    pulse->SetFrameRate(25);
    Build();
    ASSERT_EQ(pulse->OutputType(0, &type), S_OK);
    EXPECT_EQ(reinterpret_cast<VIDEOINFOHEADER*>(type.Format())->AvgTimePerFrame, 400000);
    EXPECT_EQ(pulse->OutputType(1, &type), VFW_S_NO_MORE_ITEMS);

    // A held sample needs a second buffer upstream.
    IMemAllocator* allocator = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
                               reinterpret_cast<void**>(&allocator)),
              S_OK);
    // One buffer of 512 bytes, with alignment 1 and no prefix.
    ALLOCATOR_PROPERTIES one{1, 512, 1, 0}, actual{};
    ASSERT_EQ(allocator->SetProperties(&one, &actual), S_OK);
    CPulseRegulatorFilter* lone = MakeFilter<CPulseRegulatorFilter>();
    // Asks for a pin first, since transform filters create their pins on the first GetPin call.
    ASSERT_NE(lone->GetPin(0), nullptr);
    EXPECT_EQ(lone->InputPin()->NotifyAllocator(allocator, FALSE), S_OK);
    // Reads the properties back from the allocator itself, to see that accepting it raised the
    // buffer count from 1 to 2.
    allocator->GetProperties(&actual);
    EXPECT_EQ(actual.cBuffers, 2);
    lone->Release();
    allocator->Release();
}

namespace {

// Carries results from the dialog hook to the test; it is global because the hook receives only a
// window. The flags start at the opposite of what the test expects, so a hook that never runs
// makes it fail.
struct PageRun {
    std::string shown;
    bool applyEnabledBefore = true;
    bool applyEnabledAfter = false;
    bool saved = false;
    const TempFolder* folder = nullptr;
} gPageRun;

// The edit box belongs to the page's dialog, which is itself a child of the frame, so each child
// of the frame is asked for item 1000.
HWND FindRateEdit(HWND frame)
{
    for (HWND child = GetWindow(frame, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (HWND edit = GetDlgItem(child, 1000))
            return edit;
    }
    return nullptr;
}

// Plays the user while the property frame is open: notes the shown rate, types a new one, takes a
// picture and presses OK. The state of the Apply button is read before and after typing, to show
// that the edit made the page dirty.
void TypeRateAndOk(HWND frame)
{
    HWND apply = GetDlgItem(frame, 101);
    gPageRun.applyEnabledBefore = IsWindowEnabled(apply) != FALSE;
    HWND edit = FindRateEdit(frame);
    if (edit == nullptr) {
        // Closes the frame, as the test would otherwise wait in the modal call for good.
        EndDialog(frame, IDCANCEL);
        return;
    }
    char text[64] = "";
    GetWindowTextA(edit, text, int(sizeof text));
    gPageRun.shown = text;
    SetWindowTextA(edit, "29.97");
    // Tells the page about the edit explicitly. Should the page hear of it twice, the second
    // notice changes nothing, because the value then equals mRate.
    SendMessageA(GetParent(edit), WM_COMMAND, MAKEWPARAM(1000, EN_CHANGE), reinterpret_cast<LPARAM>(edit));
    gPageRun.applyEnabledAfter = IsWindowEnabled(apply) != FALSE;
    // Paints at once, so that the picture shows the typed text.
    RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    gPageRun.saved = SaveWindowShot(frame, *gPageRun.folder, "pulse-regulator-page.png");
    SendMessageA(frame, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(frame, IDOK)));
}

} // namespace

TEST(PulseRegulatorPage, ShowsTheRateAndAppliesTheTypedOne)
{
    TempFolder registry;
    ASSERT_FALSE(registry.Dir().empty());
    // Set before the registration tool runs, so the tool and this process both use the temporary
    // folder as registry root.
    setenv("ZK_REGISTRY_ROOT", registry.Dir().c_str(), 1);
    setenv("ZK_HEADLESS", "1", 1);
    CoInitialize(nullptr);
    const std::string module = zktest::ProgramDirectory() + "/libzktiming.so";
    // The class can be created by its id below only once the module is registered.
    ASSERT_EQ(zktest::RunRegistrationTool("/s " + module), 0u);
    IBaseFilter* filter = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_ZelkoraPulseRegulator, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               reinterpret_cast<void**>(&filter)),
              S_OK);
    IPulseRegulatorControl* control = nullptr;
    ASSERT_EQ(filter->QueryInterface(IID_IPulseRegulator, reinterpret_cast<void**>(&control)), S_OK);
    control->SetFrameRate(25);

    gPageRun = PageRun{};
    gPageRun.folder = &registry;
    // The hook has to be in place beforehand, since OleCreatePropertyFrame returns only when the
    // frame is closed.
    PLATDIALOGHOOK old = PlatSetDialogHook(TypeRateAndOk);
    IUnknown* objects[1] = {filter};
    CLSID pages[1] = {CLSID_PulseRegulatorPropertyPage};
    EXPECT_EQ(OleCreatePropertyFrame(nullptr, 0, 0, u"Pulse Regulator", 1, objects, 1, pages, 0, 0, nullptr), S_OK);
    PlatSetDialogHook(old);
    EXPECT_EQ(gPageRun.shown, "25.00");
    EXPECT_FALSE(gPageRun.applyEnabledBefore);
    EXPECT_TRUE(gPageRun.applyEnabledAfter);
    EXPECT_TRUE(gPageRun.saved);
    double rate = 0;
    EXPECT_EQ(control->GetFrameRate(&rate), S_OK);
    // The typed text is parsed once and passed on unrounded; the two decimals affect only what is
    // shown.
    EXPECT_DOUBLE_EQ(rate, 29.97);

    // An object without the control is refused.
    IUnknown* other[1] = {static_cast<IUnknown*>(nullptr)};
    IMemAllocator* allocator = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
                               reinterpret_cast<void**>(&allocator)),
              S_OK);
    other[0] = allocator;
    IPropertyPage* page = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_PulseRegulatorPropertyPage, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage,
                               reinterpret_cast<void**>(&page)),
              S_OK);
    // The allocator doesn't offer the control interface, so the page's OnConnect fails and
    // SetObjects passes its result on.
    EXPECT_EQ(page->SetObjects(1, other), E_NOINTERFACE);
    page->Release();
    allocator->Release();

    // The last references go before the unused libraries are freed, and the module is unregistered
    // after that.
    control->Release();
    filter->Release();
    CoFreeUnusedLibraries();
    EXPECT_EQ(zktest::RunRegistrationTool("/u /s " + module), 0u);
    CoUninitialize();
    unsetenv("ZK_REGISTRY_ROOT");
}

TEST_F(PulseGraph, RepeatsOfAnInterlacedStreamAreDeinterlaced)
{
    CMediaType type(&MEDIATYPE_Video);
    type.SetSubtype(&MEDIASUBTYPE_RGB32);
    type.SetFormatType(&FORMAT_VideoInfo2);
    // The plain VIDEOINFOHEADER has no field for interlace flags, so this test builds its type
    // with the second format.
    VIDEOINFOHEADER2 vih{};
    vih.dwInterlaceFlags = 0x1; // interlaced, two fields per sample
    vih.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    vih.bmiHeader.biWidth = kWidth;
    vih.bmiHeader.biHeight = kHeight;
    vih.bmiHeader.biPlanes = 1;
    vih.bmiHeader.biBitCount = 32;
    vih.bmiHeader.biSizeImage = DWORD(kFrameBytes);
    type.SetFormat(reinterpret_cast<const BYTE*>(&vih), sizeof vih);
    type.SetSampleSize(ULONG(kFrameBytes));
    source->stream->type = type;
    // Each row its own value.
    KitBlock frame = Frame(0, 0, 800000);
    // Rows get the values 10, 11, 12 and 13, so a row copied over its neighbour can be told apart.
    for (size_t row = 0; row < size_t(kHeight); ++row)
        std::fill_n(frame.bytes.begin() + std::ptrdiff_t(row * kWidth * 4), kWidth * 4, BYTE(10 + row));
    // At 25 a frame of 800000 units covers two slots, which gives the sample itself and one
    // repeat.
    source->stream->blocks = {frame};
    pulse->SetFrameRate(25);
    Build();
    std::vector<KitBlock> got = RunOnce();
    ASSERT_EQ(got.size(), 2u);
    // The sample itself passes untouched; its repeat has one field.
    EXPECT_EQ(got[0].bytes, frame.bytes);
    EXPECT_EQ(got[1].start, 400000);
    // Reads the first byte of a row of the repeat.
    const auto row = [&](size_t r) { return got[1].bytes[r * kWidth * 4]; };
    // Equal pairs of rows mean that one field's lines were doubled; in the source no two rows are
    // equal.
    EXPECT_EQ(row(0), row(1));
    EXPECT_EQ(row(2), row(3));
    EXPECT_NE(got[1].bytes, frame.bytes);
}
