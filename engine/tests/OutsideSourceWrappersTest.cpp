// The sources of filters this system does not contain: the DVD navigator
// and the maker's CD track reader, screen capture and slide show sources.
// On the platform each fails to create with its prompt (answered here);
// the calls each wrapper makes, in their order, are checked on small
// filters registered under those class ids.
#include "OutsideFakes.h"
#include "PromptAnswer.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zkengine/DirectShowGraph.h"
#include "zkengine/OutsideFilters.h"
#include "zkengine/SourceWrappers.h"

using namespace enginetest;

namespace {

std::string Number(double value)
{
    // %g leaves out trailing zeros, so 25.0 becomes "25" and 12.5 stays "12.5", where
    // std::to_string would write six decimals. Its longest output is well below 32 characters, so
    // nothing is cut off.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

// The settings are logged and otherwise ignored: the pin and what it sends come from CTestSource,
// whatever size, window or rate was asked for.
class CFakeScreenCapture : public CTestSource, public IScreenCaptureSource {
public:
    explicit CFakeScreenCapture(HRESULT* hr) : CTestSource(hr) {}
    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override
    {
        // The added interface is answered here and the others are left to the base. The cast picks
        // the part of the object that belongs to this interface, since each base has its own
        // address, and GetInterface adds the reference that the caller must release.
        if (riid == IID_IScreenCaptureSource)
            return GetInterface(static_cast<IScreenCaptureSource*>(this), ppv);
        return CTestSource::NonDelegatingQueryInterface(riid, ppv);
    }
    STDMETHODIMP SetCapture(LONG kind) override { return Log("capture " + std::to_string(kind)); }
    // Logs only whether there is a window, since the value of a handle says nothing here; a test
    // can therefore pass a made-up one.
    STDMETHODIMP SetWindow(HWND window) override { return Log(window != nullptr ? "window set" : "window none"); }
    STDMETHODIMP SetX(USHORT x) override { return Log("x " + std::to_string(x)); }
    STDMETHODIMP SetY(USHORT y) override { return Log("y " + std::to_string(y)); }
    STDMETHODIMP SetWidth(USHORT width) override { return Log("width " + std::to_string(width)); }
    STDMETHODIMP SetHeight(USHORT height) override { return Log("height " + std::to_string(height)); }
    STDMETHODIMP SetCaptureCursor(bool on) override { return Log(on ? "cursor on" : "cursor off"); }
    STDMETHODIMP GetCapture(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP GetWindow(HWND*) override { return E_NOTIMPL; }
    STDMETHODIMP GetX(USHORT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetY(USHORT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetWidth(USHORT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetHeight(USHORT*) override { return E_NOTIMPL; }
    STDMETHODIMP SetBlockSize(USHORT size) override { return Log("block " + std::to_string(size)); }
    STDMETHODIMP GetBlockSize(USHORT*) override { return E_NOTIMPL; }
    STDMETHODIMP SetFrameRate(double fps) override { return Log("rate " + Number(fps)); }

private:
    static HRESULT Log(const std::string& call)
    {
        gCalls.push_back(call);
        return S_OK;
    }
};

// Works like the screen capture fake: the settings and slides go into the log alone, no picture is
// opened, and the paths need not exist.
class CFakeSlideShow : public CTestSource, public ISlideShowSource {
public:
    explicit CFakeSlideShow(HRESULT* hr) : CTestSource(hr) {}
    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_ISlideShowSource)
            return GetInterface(static_cast<ISlideShowSource*>(this), ppv);
        return CTestSource::NonDelegatingQueryInterface(riid, ppv);
    }
    // Logged so that a call would show: the lists the slide show test expects hold no "reset", so
    // the wrapper is required not to make this call.
    STDMETHODIMP ResetSlides() override { return Log("reset"); }
    STDMETHODIMP AddSlide(const char* path, double duration, double aspectRatio) override
    {
        // The first piece is made a std::string because two char pointers cannot be added. The
        // time on screen is logged before the aspect ratio, as the parameters stand.
        return Log(std::string("slide ") + path + " " + Number(duration) + " " + Number(aspectRatio));
    }
    STDMETHODIMP GetSlideCount(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP SetWidth(USHORT width) override { return Log("width " + std::to_string(width)); }
    STDMETHODIMP SetHeight(USHORT height) override { return Log("height " + std::to_string(height)); }

private:
    static HRESULT Log(const std::string& call)
    {
        gCalls.push_back(call);
        return S_OK;
    }
};


class OutsideSourceWrappersTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_TRUE(mGraph.Create());
        gCalls.clear();
        gLoadResult = S_OK;
    }
    void TearDown() override
    {
        // The graph may still hold filters made by the fakes, so it is released before their
        // classes are unregistered. The prompt switch is shared by the whole process and goes back
        // to off for the next test.
        mGraph.Release();
        for (const GUID* id : mFakes)
            PlatUnregisterBuiltinClass(*id);
        CDirectShowFilter::sPromptError = false;
        EngineTest::TearDown();
    }
    void Provide(const GUID& id, HRESULT (*create)(IUnknown*, REFIID, void**))
    {
        ASSERT_TRUE(SUCCEEDED(PlatRegisterBuiltinClass(id, create)));
        mFakes.push_back(&id);
    }
    std::vector<const GUID*> mFakes;
    TempFolder mFolder{"zkengine-outside"};
    CDirectShowGraph mGraph;
};

using Calls = std::vector<std::string>;

} // namespace

TEST_F(OutsideSourceWrappersTest, AbsentSourcesFailWithTheirPrompts)
{
    const std::string reinstall = "This is usually caused by installation problems. Please reinstall the software.";
    // A row holds a function and not a wrapper, so each wrapper is built inside the loop and freed
    // before the next one. The button is only compared with null: it says whether the prompt has
    // to offer "Install DX".
    struct Case {
        const char* name;
        std::function<CSourceFilterWrapper*()> make;
        std::string prompt; // empty: silent
        const char* button;  // the action button, if any
    } cases[] = {
        {"DVD",
         [&] {
             auto* dvd = new CDvdNavigatorWrapper(&mGraph, "DVD");
             dvd->SetPath((mFolder.Path() + "VIDEO_TS/VIDEO_TS.IFO").c_str());
             return dvd;
         },
         "Failed to create DVD component.\nThis is a standard Microsoft component. This is usually caused by "
         "outdated DirectX installation.Would you like to install the latest DirectX?",
         "Install DX"},
        {"Audio Track",
         [&] {
             auto* track = new CAudioTrackWrapper(&mGraph, "Audio Track");
             track->SetPath((mFolder.Path() + "track01.cda").c_str());
             return track;
         },
         "Failed to create Audio Track component.\n" + reinstall, nullptr},
        {"Audio Track",
         [&] {
             auto* track = new CAudioTrackWrapper(&mGraph, "Audio Track");
             // Drive 0 counts as a drive, so the wrapper asks for the reader and prompts; the next
             // row sets neither drive nor file and stays silent.
             track->SetAdapterId(0);
             return track;
         },
         "Failed to create Audio Track component.\n" + reinstall, nullptr},
        // Neither a drive nor a file: nothing is tried.
        {"Audio Track", [&] { return new CAudioTrackWrapper(&mGraph, "Audio Track"); }, "", nullptr},
        {"Screen Capture", [&] { return new CScreenCaptureWrapper(&mGraph, "Screen Capture"); },
         "Failed to create Screen Capture component.\n" + reinstall, nullptr},
        {"Slide Shows", [&] { return new CSlideShowSourceWrapper(&mGraph, "Slide Shows"); },
         "Failed to create Slide Shows component.\n" + reinstall, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CSourceFilterWrapper> source(c.make());
        PromptAnswer answer;
        // The first try, with prompts off, has to fail without a text; the second, with prompts
        // on, has to show exactly one unless the row is silent. The pair also shows that a failed
        // Create can be repeated on the same wrapper.
        CDirectShowFilter::sPromptError = false;
        EXPECT_FALSE(source->Create());
        EXPECT_TRUE(answer.Texts().empty());
        CDirectShowFilter::sPromptError = true;
        EXPECT_FALSE(source->Create());
        CDirectShowFilter::sPromptError = false;
        if (c.prompt.empty()) {
            EXPECT_TRUE(answer.Texts().empty());
        } else {
            ASSERT_EQ(answer.Texts().size(), 1u);
            const std::string& shown = answer.Texts()[0];
            EXPECT_NE(shown.find(c.prompt), std::string::npos) << shown;
            EXPECT_EQ(shown.find("Install DX") != std::string::npos, c.button != nullptr) << shown;
        }
        EXPECT_EQ(source->GetFilter(), nullptr);
    }
    IEnumFilters* filters = nullptr;
    ASSERT_TRUE(SUCCEEDED(mGraph.GetGraph()->EnumFilters(&filters)));
    IBaseFilter* any = nullptr;
    // One filter is asked for, and S_FALSE means that fewer came, so after all the rows the graph
    // is empty. The pointer then stays null and needs no release. The count may be null because
    // only one item is requested.
    EXPECT_EQ(filters->Next(1, &any, nullptr), S_FALSE);
    filters->Release();
}

TEST_F(OutsideSourceWrappersTest, DvdGetsTheFolderOfItsPath)
{
    Provide(CLSID_DVDNavigator, CreateFake<CFakeDvdNavigator>);
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {
        {"/media/disc/VIDEO_TS/VIDEO_TS.IFO", "folder /media/disc/VIDEO_TS"},
        {"/media/disc/VIDEO_TS/", "folder /media/disc/VIDEO_TS"},
        {"VIDEO_TS.IFO", "folder VIDEO_TS.IFO"}, // no separator: passed whole
    };
    for (const auto& c : cases) {
        gCalls.clear();
        CDvdNavigatorWrapper dvd(&mGraph, "DVD");
        EXPECT_TRUE(dvd.IsSystemComponent());
        // Read before Create, so the wrapper's pins and their tags exist before there is a filter
        // behind them.
        EXPECT_STREQ(dvd.GetVideoPin()->GetTag(), "Video");
        EXPECT_STREQ(dvd.GetAudioPin()->GetTag(), "AC3");
        EXPECT_EQ(dvd.GetAudioPin()->GetIndex(), -1);
        dvd.SetPath(c.path);
        // The navigator's refusal of the folder does not fail the source.
        ASSERT_TRUE(dvd.Create());
        EXPECT_EQ(gCalls, Calls{c.folder});
        dvd.Release();
        EXPECT_EQ(dvd.GetFilter(), nullptr);
    }
}

TEST_F(OutsideSourceWrappersTest, AudioTrackReadsADriveOrAFile)
{
    Provide(CLSID_ZelkoraAudioTrack, CreateFake<CFakeAudioTrack>);
    {
        // A drive: the path is never touched.
        CAudioTrackWrapper track(&mGraph, "Audio Track");
        track.SetPath("/unused.wav");
        track.SetAdapterId(0);
        track.SetScsiId(3);
        track.SetTrackNumber(7);
        ASSERT_TRUE(track.Create());
        EXPECT_EQ(gCalls, (Calls{"adapter 0", "scsi 3", "track 7"}));
    }
    gCalls.clear();
    {
        CAudioTrackWrapper track(&mGraph, "Audio Track");
        track.SetPath("/music/track01.wav");
        ASSERT_TRUE(track.Create());
        EXPECT_EQ(gCalls, Calls{"load /music/track01.wav"});
        EXPECT_NE(track.GetOutputPin()->GetPin(), nullptr);
    }
    gCalls.clear();
    {
        // A file it cannot open: the filter leaves the graph again.
        gLoadResult = E_FAIL;
        CAudioTrackWrapper track(&mGraph, "Audio Track");
        track.SetPath("/music/missing.wav");
        EXPECT_FALSE(track.Create());
        // Here the reader is created and it is the refused load that fails the Create. This check
        // shows that the wrapper has let go of the filter, and the empty enumeration below that
        // the graph has too.
        EXPECT_EQ(track.GetFilter(), nullptr);
        IEnumFilters* filters = nullptr;
        ASSERT_TRUE(SUCCEEDED(mGraph.GetGraph()->EnumFilters(&filters)));
        IBaseFilter* any = nullptr;
        EXPECT_EQ(filters->Next(1, &any, nullptr), S_FALSE);
        filters->Release();
    }
}

TEST_F(OutsideSourceWrappersTest, ScreenCaptureSettingsInOrder)
{
    Provide(CLSID_ZelkoraScreenCapture, CreateFake<CFakeScreenCapture>);
    {
        CScreenCaptureWrapper screen(&mGraph, "Screen Capture");
        // The values of a fresh wrapper; the log below shows that they are sent although the test
        // has set nothing.
        EXPECT_EQ(screen.GetCapture(), kScreenCaptureScreen);
        EXPECT_EQ(screen.GetCaptureWidth(), 320);
        EXPECT_TRUE(screen.GetCaptureCursor());
        ASSERT_TRUE(screen.Create());
        // Whole lists are compared, so the number of calls and their order are fixed as well: the
        // kind of capture, position, size, window, cursor, block size and last the rate.
        EXPECT_EQ(gCalls, (Calls{"capture 0", "x 0", "y 0", "width 320", "height 240", "window none", "cursor on",
                                 "block 4", "rate 25"}));
    }
    gCalls.clear();
    CScreenCaptureWrapper screen(&mGraph, "Screen Capture");
    screen.SetCapture(kScreenCaptureRegion);
    screen.SetCaptureX(16);
    screen.SetCaptureY(32);
    screen.SetCaptureWidth(640);
    screen.SetCaptureHeight(480);
    // An invented handle. The fake only compares it with null, so it is not used as a window.
    screen.SetWindow(reinterpret_cast<HWND>(0x1234));
    screen.SetCaptureCursor(false);
    screen.SetBlockSize(16);
    screen.SetFrameRate(12.5);
    ASSERT_TRUE(screen.Create());
    // The same nine settings are sent whatever the kind of capture: a region is chosen here and
    // the window is still passed on.
    EXPECT_EQ(gCalls, (Calls{"capture 100", "x 16", "y 32", "width 640", "height 480", "window set", "cursor off",
                             "block 16", "rate 12.5"}));
}

TEST_F(OutsideSourceWrappersTest, SlideShowHandsItsSlidesOverOnce)
{
    CSlideShowSourceWrapper show(&mGraph, "Slide Shows");
    show.SetSlideWidth(640);
    show.SetSlideHeight(360);
    // The wrapper takes the aspect ratio first and the time second, while the filter's method
    // takes them the other way round: 1.5 and 4.0 given here arrive as "4 1.5" in the log.
    show.AddSlide("/pictures/one.png", 1.5, 4.0);
    show.AddSlide("/pictures/two.png", 0.75, 2.5);
    // Without the filter the slides stay for a later try.
    EXPECT_FALSE(show.Create());
    EXPECT_EQ(show.GetSlideCount(), 2);

    // Registered only now, so the wrapper that failed above finds the class on its second try.
    Provide(CLSID_ZelkoraSlideShow, CreateFake<CFakeSlideShow>);
    ASSERT_TRUE(show.Create());
    // Each slide's time on screen, then its aspect ratio.
    EXPECT_EQ(gCalls, (Calls{"width 640", "height 360", "slide /pictures/one.png 4 1.5",
                             "slide /pictures/two.png 2.5 0.75"}));
    // The slides have gone to the filter, and the wrapper's own list is empty. A filter built
    // again after the Release below therefore gets only the width and the height; a caller who
    // wants the slides back has to add them anew.
    EXPECT_EQ(show.GetSlideCount(), 0);
    show.Release();
    gCalls.clear();
    ASSERT_TRUE(show.Create());
    EXPECT_EQ(gCalls, (Calls{"width 640", "height 360"}));
}
