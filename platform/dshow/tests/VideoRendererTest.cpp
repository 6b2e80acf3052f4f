/*
 * Runs the video renderer in a real filter graph and checks what reaches the screen. A fixture
 * builds the graph, the renderer and an owner window with a white background; a test source then
 * sends a frame with a red upper and a blue lower half. Tests read single pixels from the owner's
 * surface, so the colour at a point tells which part of the frame, or which window, is shown
 * there. Painting and input need the owner's thread to pump messages, which is why the checks poll
 * with a time limit.
 */
#include "plat/dshow.h"
#include "plat/gdi.h"
#include "plat/streams.h"
#include "plat/user.h"

#include "TempFolder.h"
#include "TestFrameSource.h"
#include "WindowShot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace {

// At 4 bytes a pixel a row has 256 bytes, so the rows need no padding.
const LONG kWidth = 64, kHeight = 48;
const COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kWhite = RGB(255, 255, 255);

// A bottom-up RGB32 frame: the upper half red, the lower half blue.
std::vector<BYTE> TwoBandFrame()
{
    std::vector<BYTE> frame(size_t(kWidth * kHeight * 4));
    for (LONG row = 0; row < kHeight; ++row) {
        // Rows 0 to 23 come first in memory and are the lower half of the picture, blue; rows 24
        // to 47 are red.
        bool lower = row < kHeight / 2; // DIB rows start at the bottom
        for (LONG x = 0; x < kWidth; ++x) {
            BYTE* p = &frame[size_t((row * kWidth + x) * 4)];
            p[0] = lower ? 255 : 0; // blue
            p[1] = 0;
            p[2] = lower ? 0 : 255; // red
            p[3] = 0;
        }
    }
    return frame;
}

// A global because the window procedure has no way to the fixture. SetUp empties it, so no test
// sees the messages of another.
std::vector<UINT> g_drained;

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Records just the messages that the drain test looks for; all of them still get the default
    // handling.
    if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP || msg == WM_KEYDOWN)
        g_drained.push_back(msg);
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class VideoRendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A window class stays registered for the process and a second registration of the name
        // would fail, so only the first test does it.
        static bool registered = false;
        if (!registered) {
            WNDCLASSA wc = {};
            wc.lpfnWndProc = OwnerProc;
            wc.lpszClassName = "ZkVideoOwner";
            wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
            RegisterClassA(&wc);
            registered = true;
        }
        g_drained.clear();
        // WS_CLIPCHILDREN keeps the owner's white background from being painted over the video
        // child.
        mOwner = CreateWindowExA(0, "ZkVideoOwner", "Owner", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 200, 150,
                                 nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(mOwner, nullptr);
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   reinterpret_cast<void**>(&mGraph)),
                  S_OK);
        mGraph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&mControl));
        ASSERT_EQ(CoCreateInstance(CLSID_VideoRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   reinterpret_cast<void**>(&mRenderer)),
                  S_OK);
        mRenderer->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&mWindow));
        mRenderer->QueryInterface(IID_IBasicVideo, reinterpret_cast<void**>(&mVideo));
        // The two QueryInterface results above are not looked at; a missing interface shows here
        // as a null pointer.
        ASSERT_TRUE(mWindow && mVideo);
        mGraph->AddFilter(mRenderer, u"Video Renderer");
    }
    void TearDown() override
    {
        // Streaming stops first, then the window is hidden and cut loose from the owner, so that
        // it no longer refers to mOwner when that is destroyed at the end.
        if (mControl)
            mControl->Stop();
        if (mWindow) {
            mWindow->put_Visible(OAFALSE);
            mWindow->put_MessageDrain(0);
            mWindow->put_Owner(0);
        }
        // Pointers may be null after a failed SetUp or when a test has released them itself.
        for (IUnknown* p : {static_cast<IUnknown*>(mWindow), static_cast<IUnknown*>(mVideo),
                            static_cast<IUnknown*>(mRenderer), static_cast<IUnknown*>(mControl),
                            static_cast<IUnknown*>(mGraph)})
            if (p)
                p->Release();
        if (mSource)
            mSource->Release();
        if (mOwner)
            DestroyWindow(mOwner);
    }

    HRESULT Connect(const CMediaType& mt)
    {
        mSource = new FrameSource(mt);
        // The fixture's own reference keeps the source usable for Send, whatever the graph does.
        // Connect is meant for one call in a test, as mSource holds one source.
        mSource->AddRef();
        mGraph->AddFilter(mSource, u"Source");
        IPin* in = nullptr;
        // FindPin looks for the pin's id, "In", which differs from its name, "Input".
        if (FAILED(mRenderer->FindPin(u"In", &in)))
            return E_FAIL;
        HRESULT hr = mGraph->ConnectDirect(mSource->OutputPin(), in, nullptr);
        in->Release();
        return hr;
    }
    void ConnectRgb32() { ASSERT_EQ(Connect(VideoType(MEDIASUBTYPE_RGB32, 32, BI_RGB, kWidth, kHeight, kWidth * kHeight * 4)), S_OK); }
    // Owns the video as a child at the given place, shown, running, with one frame.
    void ShowFrameInOwner(LONG left, LONG top, LONG width, LONG height)
    {
        ConnectRgb32();
        // Owner and child style come before the position, so that left and top count from the
        // owner's client area. The frame comes last, once the graph runs.
        ASSERT_EQ(mWindow->put_Owner(reinterpret_cast<OAHWND>(mOwner)), S_OK);
        ASSERT_EQ(mWindow->put_WindowStyle(LONG(WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN)), S_OK);
        ASSERT_EQ(mWindow->SetWindowPosition(left, top, width, height), S_OK);
        ASSERT_EQ(mWindow->put_Visible(OATRUE), S_OK);
        ASSERT_EQ(mControl->Run(), S_OK);
        ASSERT_EQ(mSource->Send(TwoBandFrame()), S_OK);
    }
    // Looks only among the owner's children. A test that takes the video away from the owner must
    // keep the handle from before, and a null result shows that no such child is left.
    HWND VideoHwnd() { return FindWindowExA(mOwner, nullptr, "ZkVideoRenderer", nullptr); }
    // Pumps the owner's thread until the owner's pixel at (x, y) has the colour.
    bool WaitForPixel(int x, int y, COLORREF colour)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            // Without pumping, the windows of this thread would not be painted and the colour
            // would never come.
            PlatPumpMessages();
            if (Pixel(x, y) == colour)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // The owner's pixel at (x, y) of its client area, as its framebuffer holds it.
    COLORREF Pixel(int x, int y)
    {
        PlatWindowSurface s{};
        // CLR_INVALID is no RGB colour, so a missing surface never matches an expected pixel.
        if (!PlatGetWindowSurface(mOwner, &s))
            return CLR_INVALID;
        // The surface covers the whole window, so the client area's origin is added first. Each
        // pixel has 4 bytes in the order blue, green, red, which RGB takes in reverse.
        const BYTE* p = s.bits + (s.client.y + y) * s.stride + (s.client.x + x) * 4;
        return RGB(p[2], p[1], p[0]);
    }
    bool WaitFor(const std::function<bool()>& done)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            PlatPumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Asked once more after the loop, so a condition met during the last sleep still counts.
        return done();
    }

    HWND mOwner = nullptr;
    IGraphBuilder* mGraph = nullptr;
    IMediaControl* mControl = nullptr;
    IBaseFilter* mRenderer = nullptr;
    IVideoWindow* mWindow = nullptr;
    IBasicVideo* mVideo = nullptr;
    FrameSource* mSource = nullptr;
    TempFolder mFolder{"zkvideo"};
};

TEST_F(VideoRendererTest, BothClassesMakeARendererWithAnInputPin)
{
    // SetUp has already made a renderer from CLSID_VideoRenderer; this one comes from the default
    // class.
    IBaseFilter* other = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_VideoRendererDefault, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               reinterpret_cast<void**>(&other)),
              S_OK);
    IEnumPins* pins = nullptr;
    other->EnumPins(&pins);
    IPin* pin = nullptr;
    ASSERT_EQ(pins->Next(1, &pin, nullptr), S_OK);
    PIN_INFO info = {};
    pin->QueryPinInfo(&info);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(info.achName)), u"Input");
    EXPECT_EQ(info.dir, PINDIR_INPUT);
    // The pin info carries a counted reference to the filter; without this release the renderer
    // would leak.
    if (info.pFilter)
        info.pFilter->Release();
    pin->Release();
    pins->Release();
    other->Release();
}

TEST_F(VideoRendererTest, AcceptsUncompressedRgbOnly)
{
    // Subtype and bit count have to agree: RGB32 with 24 bits is refused although each of the two
    // is fine by itself.
    struct Case {
        const GUID* subtype;
        WORD bits;
        DWORD compression;
        bool accepted;
    } cases[] = {
        {&MEDIASUBTYPE_RGB32, 32, BI_RGB, true},
        {&MEDIASUBTYPE_RGB24, 24, BI_RGB, true},
        {&MEDIASUBTYPE_RGB32, 24, BI_RGB, false},
        {&MEDIASUBTYPE_YUY2, 16, MAKEFOURCC('Y', 'U', 'Y', '2'), false},
    };
    IPin* in = nullptr;
    ASSERT_EQ(mRenderer->FindPin(u"In", &in), S_OK);
    for (const Case& c : cases) {
        CMediaType mt = VideoType(*c.subtype, c.bits, c.compression, kWidth, kHeight, kWidth * kHeight * 4);
        EXPECT_EQ(in->QueryAccept(&mt) == S_OK, c.accepted) << c.bits;
    }
    in->Release();
    // Nothing to say before a connection.
    LONG w = 0, h = 0;
    // The media type was only asked about, not connected, so there is no video size yet.
    EXPECT_EQ(mVideo->GetVideoSize(&w, &h), VFW_E_NOT_CONNECTED);
}

TEST_F(VideoRendererTest, DrawsTheFrameAsAChildOfTheOwner)
{
    ShowFrameInOwner(10, 10, 128, 96);
    HWND video = VideoHwnd();
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(GetParent(video), mOwner);
    EXPECT_TRUE(GetWindowLongA(video, GWL_STYLE) & LONG(WS_CHILD));
    OAHWND owner = 0;
    mWindow->get_Owner(&owner);
    EXPECT_EQ(owner, reinterpret_cast<OAHWND>(mOwner));
    // Upper half red, lower half blue, scaled 2x into 128 x 96 at (10, 10).
    EXPECT_TRUE(WaitForPixel(10 + 64, 10 + 20, kRed));
    // At twice the size, 20 rows down is row 10 of the frame, in the red half, and 90 down is row
    // 45, in the blue half.
    EXPECT_TRUE(WaitForPixel(10 + 64, 10 + 90, kBlue));
    // The frame is on the screen by now, so these pixels are read without waiting. They lie
    // outside the video, left of and above it and to the right of it.
    EXPECT_EQ(Pixel(5, 5), kWhite);
    EXPECT_EQ(Pixel(10 + 130, 50), kWhite);
    // The exact edge: 24 red rows doubled cover rows 0 to 47, so row 48 is the first blue one.
    EXPECT_EQ(Pixel(10, 10 + 47), kRed);
    EXPECT_EQ(Pixel(10, 10 + 48), kBlue);
    EXPECT_TRUE(SaveWindowShot(mOwner, mFolder, "video-child.png"));

    LONG width = 0, height = 0;
    // This is the size of the connected format, 64 x 48, not the scaled size on the screen.
    EXPECT_EQ(mVideo->GetVideoSize(&width, &height), S_OK);
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(height, kHeight);
}

TEST_F(VideoRendererTest, ResizingMovesTheVideoAndItsDefaultDestination)
{
    ShowFrameInOwner(10, 10, 128, 96);
    ASSERT_TRUE(WaitForPixel(74, 30, kRed));
    // No destination was set, so the default one has to follow the window to 200 x 150; the corner
    // pixels below prove that the picture was scaled again.
    ASSERT_EQ(mWindow->SetWindowPosition(0, 0, 200, 150), S_OK);
    LONG l, t, w, h;
    ASSERT_EQ(mVideo->GetDestinationPosition(&l, &t, &w, &h), S_OK);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 150);
    EXPECT_EQ(mVideo->IsUsingDefaultDestination(), S_OK);
    EXPECT_TRUE(WaitForPixel(2, 2, kRed));
    EXPECT_TRUE(WaitForPixel(198, 148, kBlue));

    // Each call changes one side and leaves the rest of the position. The client area is checked
    // as well, since the picture is drawn there.
    ASSERT_EQ(mWindow->put_Width(100), S_OK);
    ASSERT_EQ(mWindow->put_Height(80), S_OK);
    ASSERT_EQ(mWindow->GetWindowPosition(&l, &t, &w, &h), S_OK);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 80);
    RECT r = {};
    GetClientRect(VideoHwnd(), &r);
    EXPECT_EQ(r.right, 100);
    EXPECT_EQ(r.bottom, 80);
    // The owner's area the video left shows the owner again.
    EXPECT_TRUE(WaitForPixel(150, 120, kWhite));
    EXPECT_TRUE(WaitForPixel(50, 78, kBlue));

    // The source's upper half fills the destination: all red.
    ASSERT_EQ(mVideo->SetSourcePosition(0, 0, kWidth, kHeight / 2), S_OK);
    EXPECT_EQ(mVideo->IsUsingDefaultSource(), S_FALSE);
    // The same point was blue just before. With source rows 0 to 23, counted from the top,
    // stretched over the window, no blue is left.
    EXPECT_TRUE(WaitForPixel(50, 78, kRed));
    // The source must lie within the frame, and 65 columns are one too many. An empty destination
    // is refused as well.
    EXPECT_EQ(mVideo->SetSourcePosition(0, 0, kWidth + 1, kHeight), E_INVALIDARG);
    EXPECT_EQ(mVideo->SetDestinationPosition(0, 0, 0, 10), E_INVALIDARG);
    // A destination of its own: the rest of the video window is black.
    ASSERT_EQ(mVideo->SetDestinationPosition(0, 0, 50, 40), S_OK);
    // The destination ends at 50 x 40 inside a window of 100 x 80, so (90, 70) is video window
    // without picture.
    EXPECT_TRUE(WaitForPixel(90, 70, RGB(0, 0, 0)));
    EXPECT_TRUE(SaveWindowShot(mOwner, mFolder, "video-resized.png"));
}

TEST_F(VideoRendererTest, GetCurrentImageCopiesTheLastFrame)
{
    ConnectRgb32();
    LONG size = 0;
    // A null buffer asks for the size alone and works before the first frame: 40 bytes of header
    // plus 64 * 48 * 4 = 12288 make 12328.
    ASSERT_EQ(mVideo->GetCurrentImage(&size, nullptr), S_OK);
    ASSERT_EQ(size, LONG(sizeof(BITMAPINFOHEADER) + kWidth * kHeight * 4));
    // LONG elements align the buffer for the header; the extra one makes up for the rounding of
    // the division.
    std::vector<LONG> buffer(size_t(size) / sizeof(LONG) + 1);
    // Connected but with no frame received, there is no image to copy.
    EXPECT_EQ(mVideo->GetCurrentImage(&size, buffer.data()), E_UNEXPECTED);

    ASSERT_EQ(mControl->Run(), S_OK);
    std::vector<BYTE> frame = TwoBandFrame();
    ASSERT_EQ(mSource->Send(frame), S_OK);
    // One byte short is already refused; the call that follows, with the full size, succeeds.
    LONG small = size - 1;
    EXPECT_EQ(mVideo->GetCurrentImage(&small, buffer.data()), E_OUTOFMEMORY);
    ASSERT_EQ(mVideo->GetCurrentImage(&size, buffer.data()), S_OK);
    BITMAPINFOHEADER bih;
    memcpy(&bih, buffer.data(), sizeof(bih));
    EXPECT_EQ(bih.biWidth, kWidth);
    EXPECT_EQ(bih.biHeight, kHeight);
    EXPECT_EQ(bih.biBitCount, 32);
    // The pixels follow the header directly and keep the bottom-up order of the sent frame, so the
    // two compare byte for byte.
    EXPECT_EQ(memcmp(reinterpret_cast<BYTE*>(buffer.data()) + sizeof(bih), frame.data(), frame.size()), 0);
}

TEST_F(VideoRendererTest, MessageDrainGetsTheVideoWindowsInput)
{
    ShowFrameInOwner(10, 10, 128, 96);
    ASSERT_EQ(mWindow->put_MessageDrain(reinterpret_cast<OAHWND>(mOwner)), S_OK);
    OAHWND drain = 0;
    mWindow->get_MessageDrain(&drain);
    EXPECT_EQ(drain, reinterpret_cast<OAHWND>(mOwner));
    // The click goes to the video window, but OwnerProc records it, as the owner is the drain.
    PlatClickWindow(VideoHwnd(), 20, 20, 0);
    EXPECT_TRUE(WaitFor([] { return g_drained.size() >= 2; }));
    // An ASSERT, since the two lines below index into the vector.
    ASSERT_GE(g_drained.size(), 2u);
    EXPECT_EQ(g_drained[0], UINT(WM_LBUTTONDOWN));
    EXPECT_EQ(g_drained[1], UINT(WM_LBUTTONUP));
}

TEST_F(VideoRendererTest, FullScreenModeLeavesTheOwnerAndComesBack)
{
    ShowFrameInOwner(10, 10, 128, 96);
    // Taken before the switch: in full screen the video is no child of the owner, and VideoHwnd
    // would not find it.
    HWND video = VideoHwnd();
    ASSERT_EQ(mWindow->put_FullScreenMode(OATRUE), S_OK);
    LONG full = 0;
    mWindow->get_FullScreenMode(&full);
    EXPECT_EQ(full, OATRUE);
    EXPECT_EQ(GetParent(video), nullptr);
    RECT r = {};
    GetWindowRect(video, &r);
    EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(r.bottom - r.top, GetSystemMetrics(SM_CYSCREEN));
    ASSERT_EQ(mWindow->put_FullScreenMode(OAFALSE), S_OK);
    // The same window goes back to its owner, its place and its size, and it draws the frame again
    // without a new one being sent.
    EXPECT_EQ(GetParent(video), mOwner);
    LONG l, t, w, h;
    mWindow->GetWindowPosition(&l, &t, &w, &h);
    EXPECT_EQ(l, 10);
    EXPECT_EQ(w, 128);
    EXPECT_TRUE(WaitForPixel(74, 30, kRed));
    // Without an owner it is a top-level window again.
    ASSERT_EQ(mWindow->put_Owner(0), S_OK);
    EXPECT_EQ(GetParent(video), nullptr);
    // Clearing the owner also takes away the child style, which a window without a parent must not
    // keep.
    EXPECT_FALSE(GetWindowLongA(video, GWL_STYLE) & LONG(WS_CHILD));
}

TEST_F(VideoRendererTest, ReleasedWhileStillAChildOfTheOwner)
{
    ShowFrameInOwner(10, 10, 128, 96);
    ASSERT_TRUE(WaitForPixel(74, 30, kRed));
    mControl->Stop();
    // The graph holds a reference, too. It has to go first, so that the releases below are the
    // last ones and destroy the renderer.
    mGraph->RemoveFilter(mRenderer);
    mWindow->Release();
    mVideo->Release();
    mRenderer->Release();
    // Set to null so that TearDown does not release them a second time.
    mWindow = nullptr;
    mVideo = nullptr;
    mRenderer = nullptr;
    // Checked without pumping: the window must be gone when the last Release returns. The owner's
    // white background comes back only with the messages pumped below.
    EXPECT_EQ(VideoHwnd(), nullptr);
    EXPECT_TRUE(WaitForPixel(74, 30, kWhite));
}

TEST_F(VideoRendererTest, StopWhileFramesStreamDoesNotHang)
{
    ShowFrameInOwner(0, 0, 200, 150);
    std::atomic<bool> stop{false};
    // Sends frames without a pause on a second thread, until the flag is set or Send fails because
    // the graph has stopped.
    std::thread streaming([&] {
        std::vector<BYTE> frame = TwoBandFrame();
        while (!stop.load() && SUCCEEDED(mSource->Send(frame))) {
        }
    });
    // Gives the thread time to get going, so that Stop is likely to meet a frame on its way.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(mControl->Stop(), S_OK);
    stop.store(true);
    // The thread uses locals of this test and mSource by reference, so it has to end before they
    // go.
    streaming.join();
    FILTER_STATE state;
    // The graph has to settle in its new state within a second.
    EXPECT_EQ(mControl->GetState(1000, reinterpret_cast<OAFilterState*>(&state)), S_OK);
}

} // namespace
