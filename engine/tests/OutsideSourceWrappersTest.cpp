// The sources of filters this system does not contain: the DVD navigator
// and the maker's CD track reader, screen capture and slide show sources.
// On the platform each fails to create with its prompt (answered here);
// the calls each wrapper makes, in their order, are checked on small
// filters registered under those class ids.
#include "EngineTestSupport.h"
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

// What the stand-in filters were asked, in order.
std::vector<std::string> gCalls;
HRESULT gLoadResult = S_OK;

std::string Narrow(LPCWSTR text)
{
    std::string out;
    for (; text != nullptr && *text != 0; ++text)
        out += char(*text);
    return out;
}

std::string Number(double value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

class CFakeAudioTrack : public CTestSource, public IAudioTrackReader, public IFileSourceFilter {
public:
    explicit CFakeAudioTrack(HRESULT* hr) : CTestSource(hr) {}
    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IAudioTrackReader)
            return GetInterface(static_cast<IAudioTrackReader*>(this), ppv);
        if (riid == IID_IFileSourceFilter)
            return GetInterface(static_cast<IFileSourceFilter*>(this), ppv);
        return CTestSource::NonDelegatingQueryInterface(riid, ppv);
    }
    STDMETHODIMP SetAdapterId(BYTE id) override { return Log("adapter " + std::to_string(id)); }
    STDMETHODIMP GetAdapterId(BYTE*) override { return E_NOTIMPL; }
    STDMETHODIMP SetScsiId(BYTE id) override { return Log("scsi " + std::to_string(id)); }
    STDMETHODIMP GetScsiId(BYTE*) override { return E_NOTIMPL; }
    STDMETHODIMP SetTrackNumber(BYTE track) override { return Log("track " + std::to_string(track)); }
    STDMETHODIMP Load(LPCOLESTR path, const AM_MEDIA_TYPE*) override
    {
        Log("load " + Narrow(path));
        return gLoadResult;
    }
    STDMETHODIMP GetCurFile(LPOLESTR*, AM_MEDIA_TYPE*) override { return E_NOTIMPL; }

private:
    static HRESULT Log(const std::string& call)
    {
        gCalls.push_back(call);
        return S_OK;
    }
};

class CFakeScreenCapture : public CTestSource, public IScreenCaptureSource {
public:
    explicit CFakeScreenCapture(HRESULT* hr) : CTestSource(hr) {}
    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IScreenCaptureSource)
            return GetInterface(static_cast<IScreenCaptureSource*>(this), ppv);
        return CTestSource::NonDelegatingQueryInterface(riid, ppv);
    }
    STDMETHODIMP SetCapture(LONG kind) override { return Log("capture " + std::to_string(kind)); }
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
    STDMETHODIMP ResetSlides() override { return Log("reset"); }
    STDMETHODIMP AddSlide(const char* path, double duration, double aspectRatio) override
    {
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

// The navigator's two interfaces live on a part of their own: their Stop
// and Pause must not stand in for the filter's.
class CFakeDvdNavigator : public CTestSource {
public:
    explicit CFakeDvdNavigator(HRESULT* hr) : CTestSource(hr), mPart(this) {}
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IDvdControl2)
            return GetInterface(static_cast<IDvdControl2*>(&mPart), ppv);
        if (riid == IID_IDvdInfo2)
            return GetInterface(static_cast<IDvdInfo2*>(&mPart), ppv);
        return CTestSource::NonDelegatingQueryInterface(riid, ppv);
    }

private:
    class CPart : public IDvdControl2, public IDvdInfo2 {
    public:
        explicit CPart(CFakeDvdNavigator* owner) : mOwner(owner) {}
        STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return mOwner->GetOwner()->QueryInterface(riid, ppv); }
        STDMETHODIMP_(ULONG) AddRef() override { return mOwner->GetOwner()->AddRef(); }
        STDMETHODIMP_(ULONG) Release() override { return mOwner->GetOwner()->Release(); }
        STDMETHODIMP SetDVDDirectory(LPCWSTR path) override
        {
            gCalls.push_back("folder " + Narrow(path));
            return E_FAIL; // the answer does not matter
        }
        // IDvdControl2
        STDMETHODIMP PlayTitle(ULONG ulTitle, DWORD dwFlags, IDvdCmd** ppCmd) override { return E_NOTIMPL; }
        STDMETHODIMP PlayChapterInTitle(ULONG ulTitle, ULONG ulChapter, DWORD dwFlags, IDvdCmd** ppCmd) override { return E_NOTIMPL; }
        STDMETHODIMP PlayAtTimeInTitle(ULONG ulTitle, DVD_HMSF_TIMECODE* pStartTime, DWORD dwFlags, IDvdCmd** ppCmd) override { return E_NOTIMPL; }
        STDMETHODIMP Stop() override { return E_NOTIMPL; }
        STDMETHODIMP ReturnFromSubmenu(DWORD dwFlags, IDvdCmd** ppCmd) override { return E_NOTIMPL; }
        STDMETHODIMP PlayAtTime(DVD_HMSF_TIMECODE* pTime, DWORD dwFlags, IDvdCmd** ppCmd) override { return E_NOTIMPL; }
        STDMETHODIMP PlayChapter(ULONG ulChapter, DWORD dwFlags, IDvdCmd** ppCmd) override { return E_NOTIMPL; }
        STDMETHODIMP PlayPrevChapter(DWORD dwFlags, IDvdCmd** ppCmd) override { return E_NOTIMPL; }
        STDMETHODIMP ReplayChapter(DWORD dwFlags, IDvdCmd** ppCmd) override { return E_NOTIMPL; }
        STDMETHODIMP PlayNextChapter(DWORD dwFlags, IDvdCmd** ppCmd) override { return E_NOTIMPL; }
        STDMETHODIMP PlayForwards(double dSpeed, DWORD dwFlags, IDvdCmd** ppCmd) override { return E_NOTIMPL; }
        STDMETHODIMP PlayBackwards(double dSpeed, DWORD dwFlags, IDvdCmd** ppCmd) override { return E_NOTIMPL; }
        STDMETHODIMP ShowMenu(DVD_MENU_ID MenuID, DWORD dwFlags, IDvdCmd** ppCmd) override { return E_NOTIMPL; }
        STDMETHODIMP Resume(DWORD dwFlags, IDvdCmd** ppCmd) override { return E_NOTIMPL; }
        STDMETHODIMP SelectRelativeButton(LONG buttonDir) override { return E_NOTIMPL; }
        STDMETHODIMP ActivateButton() override { return E_NOTIMPL; }
        STDMETHODIMP SelectButton(ULONG ulButton) override { return E_NOTIMPL; }
        STDMETHODIMP SelectAndActivateButton(ULONG ulButton) override { return E_NOTIMPL; }
        STDMETHODIMP StillOff() override { return E_NOTIMPL; }
        STDMETHODIMP Pause(BOOL bState) override { return E_NOTIMPL; }
        STDMETHODIMP SelectAudioStream(ULONG ulAudio, DWORD dwFlags, IDvdCmd** ppCmd) override { return E_NOTIMPL; }
        STDMETHODIMP SelectSubpictureStream(ULONG ulSubPicture, DWORD dwFlags, IDvdCmd** ppCmd) override { return E_NOTIMPL; }
        STDMETHODIMP SetSubpictureState(BOOL bState, DWORD dwFlags, IDvdCmd** ppCmd) override { return E_NOTIMPL; }
        STDMETHODIMP SelectAngle(ULONG ulAngle, DWORD dwFlags, IDvdCmd** ppCmd) override { return E_NOTIMPL; }
        STDMETHODIMP SelectParentalLevel(ULONG ulParentalLevel) override { return E_NOTIMPL; }
        STDMETHODIMP SelectParentalCountry(BYTE bCountry[2]) override { return E_NOTIMPL; }
        STDMETHODIMP SelectKaraokeAudioPresentationMode(ULONG ulMode) override { return E_NOTIMPL; }
        STDMETHODIMP SelectVideoModePreference(ULONG ulPreferredDisplayMode) override { return E_NOTIMPL; }
        STDMETHODIMP ActivateAtPosition(POINT point) override { return E_NOTIMPL; }
        STDMETHODIMP SelectAtPosition(POINT point) override { return E_NOTIMPL; }
        STDMETHODIMP PlayChaptersAutoStop(ULONG ulTitle, ULONG ulChapter, ULONG ulChaptersToPlay, DWORD dwFlags, IDvdCmd** ppCmd) override { return E_NOTIMPL; }
        STDMETHODIMP AcceptParentalLevelChange(BOOL bAccept) override { return E_NOTIMPL; }
        STDMETHODIMP SetOption(LONG flag, BOOL fState) override { return E_NOTIMPL; }
        STDMETHODIMP SetState(IDvdState* pState, DWORD dwFlags, IDvdCmd** ppCmd) override { return E_NOTIMPL; }
        STDMETHODIMP PlayPeriodInTitleAutoStop(ULONG ulTitle, DVD_HMSF_TIMECODE* pStartTime, DVD_HMSF_TIMECODE* pEndTime, DWORD dwFlags, IDvdCmd** ppCmd) override { return E_NOTIMPL; }
        STDMETHODIMP SetGPRM(ULONG ulIndex, WORD wValue, DWORD dwFlags, IDvdCmd** ppCmd) override { return E_NOTIMPL; }
        STDMETHODIMP SelectDefaultMenuLanguage(LCID Language) override { return E_NOTIMPL; }
        STDMETHODIMP SelectDefaultAudioLanguage(LCID Language, LONG audioExtension) override { return E_NOTIMPL; }
        STDMETHODIMP SelectDefaultSubpictureLanguage(LCID Language, LONG subpictureExtension) override { return E_NOTIMPL; }
        // IDvdInfo2
        STDMETHODIMP GetCurrentDomain(DVD_DOMAIN* pDomain) override { return E_NOTIMPL; }
        STDMETHODIMP GetCurrentLocation(DVD_PLAYBACK_LOCATION2* pLocation) override { return E_NOTIMPL; }
        STDMETHODIMP GetTotalTitleTime(DVD_HMSF_TIMECODE* pTotalTime, ULONG* ulTimeCodeFlags) override { return E_NOTIMPL; }
        STDMETHODIMP GetCurrentButton(ULONG* pulButtonsAvailable, ULONG* pulCurrentButton) override { return E_NOTIMPL; }
        STDMETHODIMP GetCurrentAngle(ULONG* pulAnglesAvailable, ULONG* pulCurrentAngle) override { return E_NOTIMPL; }
        STDMETHODIMP GetCurrentAudio(ULONG* pulStreamsAvailable, ULONG* pulCurrentStream) override { return E_NOTIMPL; }
        STDMETHODIMP GetCurrentSubpicture(ULONG* pulStreamsAvailable, ULONG* pulCurrentStream, BOOL* pbIsDisabled) override { return E_NOTIMPL; }
        STDMETHODIMP GetCurrentUOPS(ULONG* pulUOPs) override { return E_NOTIMPL; }
        STDMETHODIMP GetAllSPRMs(WORD* pRegisterArray) override { return E_NOTIMPL; }
        STDMETHODIMP GetAllGPRMs(WORD* pRegisterArray) override { return E_NOTIMPL; }
        STDMETHODIMP GetAudioLanguage(ULONG ulStream, LCID* pLanguage) override { return E_NOTIMPL; }
        STDMETHODIMP GetSubpictureLanguage(ULONG ulStream, LCID* pLanguage) override { return E_NOTIMPL; }
        STDMETHODIMP GetTitleAttributes(ULONG ulTitle, DVD_MenuAttributes* pMenu, DVD_TitleAttributes* pTitle) override { return E_NOTIMPL; }
        STDMETHODIMP GetVMGAttributes(DVD_MenuAttributes* pATR) override { return E_NOTIMPL; }
        STDMETHODIMP GetCurrentVideoAttributes(DVD_VideoAttributes* pATR) override { return E_NOTIMPL; }
        STDMETHODIMP GetAudioAttributes(ULONG ulStream, DVD_AudioAttributes* pATR) override { return E_NOTIMPL; }
        STDMETHODIMP GetKaraokeAttributes(ULONG ulStream, void* pAttributes) override { return E_NOTIMPL; }
        STDMETHODIMP GetSubpictureAttributes(ULONG ulStream, void* pATR) override { return E_NOTIMPL; }
        STDMETHODIMP GetDVDVolumeInfo(ULONG* pulNumOfVolumes, ULONG* pulVolume, DVD_DISC_SIDE* pSide, ULONG* pulNumOfTitles) override { return E_NOTIMPL; }
    private:
        CFakeDvdNavigator* mOwner;
    };
    CPart mPart;
};

template <class T> HRESULT CreateFake(IUnknown*, REFIID riid, void** ppv)
{
    HRESULT hr = S_OK;
    return Hand(new (std::nothrow) T(&hr), hr, riid, ppv);
}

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
        EXPECT_EQ(screen.GetCapture(), kScreenCaptureScreen);
        EXPECT_EQ(screen.GetCaptureWidth(), 320);
        EXPECT_TRUE(screen.GetCaptureCursor());
        ASSERT_TRUE(screen.Create());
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
    screen.SetWindow(reinterpret_cast<HWND>(0x1234));
    screen.SetCaptureCursor(false);
    screen.SetBlockSize(16);
    screen.SetFrameRate(12.5);
    ASSERT_TRUE(screen.Create());
    EXPECT_EQ(gCalls, (Calls{"capture 100", "x 16", "y 32", "width 640", "height 480", "window set", "cursor off",
                             "block 16", "rate 12.5"}));
}

TEST_F(OutsideSourceWrappersTest, SlideShowHandsItsSlidesOverOnce)
{
    CSlideShowSourceWrapper show(&mGraph, "Slide Shows");
    show.SetSlideWidth(640);
    show.SetSlideHeight(360);
    show.AddSlide("/pictures/one.png", 1.5, 4.0);
    show.AddSlide("/pictures/two.png", 0.75, 2.5);
    // Without the filter the slides stay for a later try.
    EXPECT_FALSE(show.Create());
    EXPECT_EQ(show.GetSlideCount(), 2);

    Provide(CLSID_ZelkoraSlideShow, CreateFake<CFakeSlideShow>);
    ASSERT_TRUE(show.Create());
    // Each slide's time on screen, then its aspect ratio.
    EXPECT_EQ(gCalls, (Calls{"width 640", "height 360", "slide /pictures/one.png 4 1.5",
                             "slide /pictures/two.png 2.5 0.75"}));
    EXPECT_EQ(show.GetSlideCount(), 0);
    show.Release();
    gCalls.clear();
    ASSERT_TRUE(show.Create());
    EXPECT_EQ(gCalls, (Calls{"width 640", "height 360"}));
}
