/*
 * Shows uncompressed RGB video in a window that lives on its own thread. The streaming thread
 * copies each accepted sample into m_frame and invalidates the window; the window thread then
 * paints that copy, cropped to m_source and stretched to m_dest. m_frameLock guards the format,
 * the frame and both rectangles, while m_apiLock guards the window properties set through
 * IVideoWindow. Nothing here holds both locks at once. The window thread takes m_frameLock but
 * never m_apiLock, so window calls that send it messages may be made under m_apiLock but not under
 * m_frameLock.
 */
#include "VideoRenderer.h"

#include "plat/gdi.h"

#include <cstdlib>
#include <cstring>
#include <future>
#include <new>

namespace {

const char kWindowClass[] = "ZkVideoRenderer";
// Sent to the window to end its thread.
const UINT kCloseMessage = WM_APP + 0x101;

// The style the window is created with, and the one it returns to when its owner is taken away or
// the filter is destroyed.
const LONG kTopLevelStyle = LONG(WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
// Styles a video window cannot take.
const LONG kRefusedStyles = LONG(WS_DISABLED | WS_HSCROLL | WS_VSCROLL | WS_MAXIMIZE | WS_MINIMIZE);

// Bytes per row, rounded up to the four-byte boundary DIB rows need. A 24-bit row 5 pixels wide
// has 120 bits; (120 + 31) / 32 is 4 whole words, so 16 bytes for 15 bytes of pixels.
LONG Stride(const BITMAPINFOHEADER& bih) { return ((bih.biWidth * bih.biBitCount + 31) / 32) * 4; }
// The height is taken without its sign, because a negative biHeight only marks a top-down frame.
// With the 16384 limits in CheckMediaType the largest result is 65536 * 16384 = 1073741824, which
// still fits a LONG.
LONG ImageSize(const BITMAPINFOHEADER& bih) { return Stride(bih) * std::abs(bih.biHeight); }

// call_once lets several renderers, even ones created on different threads, share one registration
// of the class.
void RegisterWindowClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSA wc = {};
        // A window starts with the default procedure because no filter pointer is attached to it
        // yet; the constructor puts WindowProc in place afterwards.
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = kWindowClass;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        RegisterClassA(&wc);
    });
}

} // namespace

// Replaces the input pin, then starts the window thread and waits until it has made the window or
// failed. On return m_hwnd is either usable or null with E_FAIL in phr.
CVideoRendererFilter::CVideoRendererFilter(LPUNKNOWN pUnk, HRESULT* phr)
    : CBaseRenderer(CLSID_VideoRenderer, NAME("Video Renderer"), pUnk, phr)
{
    // The pin the graphs look for is "Input".
    delete m_pInputPin;
    m_pInputPin = new (std::nothrow) CRendererInputPin(this, phr, u"Input");
    if (m_pInputPin == nullptr) {
        if (phr != nullptr)
            *phr = E_OUTOFMEMORY;
        return;
    }
    RegisterWindowClass();
    std::promise<HWND> made;
    std::future<HWND> window = made.get_future();
    // The window has to be created on the thread that will pump it, since Win32 delivers a
    // window's messages to the thread that created it. Capturing made by reference relies on the
    // constructor waiting for the result below.
    m_thread = std::thread([this, &made] {
        HWND hwnd = CreateWindowExA(0, kWindowClass, "ActiveMovie Window", DWORD(kTopLevelStyle), 0, 0,
                                    m_position.right, m_position.bottom, nullptr, nullptr, nullptr, nullptr);
        if (hwnd != nullptr) {
            // The filter pointer goes in before the procedure is switched, so that WindowProc
            // finds it from its first message on.
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
            SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CVideoRendererFilter::WindowProc));
        }
        made.set_value(hwnd);
        if (hwnd != nullptr)
            WindowThread();
    });
    // Blocks until the thread has reported its window. On null the thread skips its message loop
    // and ends, so the join that follows returns promptly.
    m_hwnd = window.get();
    if (m_hwnd == nullptr) {
        m_thread.join();
        if (phr != nullptr)
            *phr = E_FAIL;
        return;
    }
    // The WM_SIZE messages of the creation went to the default procedure, so the first destination
    // rectangle is read from the window here.
    RECT client = {};
    GetClientRect(m_hwnd, &client);
    m_dest = client;
}

// Ends the window thread before the members go away, since WindowProc and Paint use them through
// the stored pointer.
CVideoRendererFilter::~CVideoRendererFilter()
{
    if (m_hwnd != nullptr) {
        // Leave the owner first, so that destroying the window on its own
        // thread never waits for the owner's thread, which may be this one.
        if (GetParent(m_hwnd) != nullptr) {
            // The window is hidden first so that it does not flash up as a top-level window while
            // it changes style and parent.
            ShowWindow(m_hwnd, SW_HIDE);
            SetWindowLongA(m_hwnd, GWL_STYLE, kTopLevelStyle);
            SetParent(m_hwnd, nullptr);
        }
        // DestroyWindow works only on the thread that created the window, so that thread is asked
        // to do it. Posting returns at once; the join below does the waiting.
        PostMessageA(m_hwnd, kCloseMessage, 0, 0);
    }
    if (m_thread.joinable())
        m_thread.join();
}

// A failure inside the constructor is reported through phr while the object is still returned, so
// the caller must check both.
CUnknown* CVideoRendererFilter::CreateInstance(LPUNKNOWN pUnk, HRESULT* phr)
{
    CUnknown* p = new (std::nothrow) CVideoRendererFilter(pUnk, phr);
    if (p == nullptr && phr != nullptr)
        *phr = E_OUTOFMEMORY;
    return p;
}

HRESULT CVideoRendererFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IVideoWindow)
        return GetInterface(static_cast<IVideoWindow*>(this), ppv);
    if (riid == IID_IBasicVideo)
        return GetInterface(static_cast<IBasicVideo*>(this), ppv);
    // IVideoWindow and IBasicVideo both derive from IDispatch, so one of them has to be chosen;
    // the answer is the IVideoWindow side.
    if (riid == IID_IDispatch)
        return GetInterface(static_cast<IVideoWindow*>(this), ppv);
    return CBaseRenderer::NonDelegatingQueryInterface(riid, ppv);
}

// Runs until PostQuitMessage makes GetMessageA return 0; the test for greater than 0 also ends the
// loop on its error value, -1.
void CVideoRendererFilter::WindowThread()
{
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Runs on the window thread. It may take m_frameLock but must not take m_apiLock: the property
// setters hold that lock while they call window functions that wait for this procedure to answer.
LRESULT CALLBACK CVideoRendererFilter::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<CVideoRendererFilter*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (self == nullptr)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    if ((msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || (msg >= WM_KEYFIRST && msg <= WM_KEYLAST)) {
        HWND drain = self->m_drain.load();
        // With a drain set, mouse and keyboard messages are posted there and go no further here;
        // without one they get the default handling.
        if (drain != nullptr) {
            PostMessageA(drain, msg, wParam, lParam);
            return 0;
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    switch (msg) {
    case kCloseMessage:
        // Destroying the window does not by itself end the message loop, so the quit message is
        // posted as well. WindowThread then returns and the destructor's join completes.
        DestroyWindow(hwnd);
        PostQuitMessage(0);
        return 0;
    case WM_CLOSE:
        // The filter owns the window: closing only hides it.
        ShowWindow(hwnd, SW_HIDE);
        return 0;
    case WM_ERASEBKGND:
        // Claims the erase as done. Paint covers the whole client area itself, and a separate
        // erase before each frame would flicker.
        return 1;
    case WM_PAINT:
        self->Paint(hwnd);
        return 0;
    case WM_SIZE: {
        std::lock_guard<std::mutex> guard(self->m_frameLock);
        // Only a default destination follows the window's size; one set by the caller stays where
        // it was put.
        if (self->m_defaultDest)
            self->m_dest = RECT{0, 0, LOWORD(lParam), HIWORD(lParam)};
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

// Draws the last stored frame and fills what lies around it with black, or fills the whole client
// area if there is no frame yet. The lock is held through the drawing, so StoreFrame cannot change
// the pixels halfway through.
void CVideoRendererFilter::Paint(HWND hwnd)
{
    PAINTSTRUCT ps;
    // BeginPaint also marks the window as painted; without the BeginPaint and EndPaint pair
    // WM_PAINT would keep coming.
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client = {};
    GetClientRect(hwnd, &client);
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    {
        std::lock_guard<std::mutex> guard(m_frameLock);
        if (m_hasFrame) {
            RECT d = m_dest;
            // The border around the destination.
            RECT bands[4] = {{client.left, client.top, client.right, d.top},
                             {client.left, d.bottom, client.right, client.bottom},
                             {client.left, d.top, d.left, d.bottom},
                             {d.right, d.top, client.right, d.bottom}};
            for (const RECT& band : bands)
                if (band.right > band.left && band.bottom > band.top)
                    FillRect(dc, &band, black);
            BITMAPINFO bmi = {};
            bmi.bmiHeader = m_header;
            LONG height = std::abs(m_header.biHeight);
            // DIB source rows count from the bottom for bottom-up frames.
            LONG srcY = m_header.biHeight > 0 ? height - m_source.bottom : m_source.top;
            StretchDIBits(dc, d.left, d.top, d.right - d.left, d.bottom - d.top, m_source.left, srcY,
                          m_source.right - m_source.left, m_source.bottom - m_source.top, m_frame.data(), &bmi,
                          DIB_RGB_COLORS, SRCCOPY);
        } else {
            FillRect(dc, &client, black);
        }
    }
    EndPaint(hwnd, &ps);
}

// Accepts only uncompressed RGB24 and RGB32 in a VIDEOINFOHEADER. SetMediaType, StoreFrame and
// Paint rely on these checks and do not repeat them.
HRESULT CVideoRendererFilter::CheckMediaType(const CMediaType* pmt)
{
    CheckPointer(pmt, E_POINTER);
    if (*pmt->Type() != MEDIATYPE_Video || *pmt->FormatType() != FORMAT_VideoInfo ||
        pmt->FormatLength() < sizeof(VIDEOINFOHEADER) || pmt->Format() == nullptr)
        return E_INVALIDARG;
    const auto* vih = reinterpret_cast<const VIDEOINFOHEADER*>(pmt->Format());
    const BITMAPINFOHEADER& bih = vih->bmiHeader;
    WORD bits = 0;
    if (*pmt->Subtype() == MEDIASUBTYPE_RGB32)
        bits = 32;
    else if (*pmt->Subtype() == MEDIASUBTYPE_RGB24)
        bits = 24;
    else
        return E_INVALIDARG;
    // The bit count must agree with the subtype, since the stride is computed from it. A negative
    // height is allowed and means top-down rows; zero would leave no picture.
    if (bih.biBitCount != bits || bih.biCompression != BI_RGB || bih.biWidth <= 0 || bih.biWidth > 16384 ||
        bih.biHeight == 0 || bih.biHeight < -16384 || bih.biHeight > 16384)
        return E_INVALIDARG;
    return S_OK;
}

// Takes a type that has passed CheckMediaType: sizes the frame buffer for it, drops the old
// picture, and fits the window to the video where the application has not placed it.
HRESULT CVideoRendererFilter::SetMediaType(const CMediaType* pmt)
{
    const auto* vih = reinterpret_cast<const VIDEOINFOHEADER*>(pmt->Format());
    LONG width = vih->bmiHeader.biWidth, height = std::abs(vih->bmiHeader.biHeight);
    {
        std::lock_guard<std::mutex> guard(m_frameLock);
        m_format = *vih;
        m_header = vih->bmiHeader;
        // Computed here because biSizeImage may be zero for uncompressed RGB. It is the size of
        // m_frame, and so the least a sample must hold.
        m_header.biSizeImage = DWORD(ImageSize(m_header));
        m_hasFormat = true;
        m_frame.assign(m_header.biSizeImage, 0);
        m_hasFrame = false;
        // A crop chosen by the caller survives a new format if it still fits. One reaching to x
        // 400 fits a 640 wide video, but for a 320 wide one it is replaced by the whole picture.
        if (m_defaultSource || m_source.right > width || m_source.bottom > height) {
            m_source = RECT{0, 0, width, height};
            m_defaultSource = true;
        }
    }
    // m_frameLock has been released by now. SetWindowPos below makes the window thread handle
    // WM_SIZE, which takes that lock, so holding it here would deadlock.
    std::lock_guard<std::mutex> guard(m_apiLock);
    if (!m_positioned && m_owner == nullptr && !m_fullScreen) {
        // The window's client area takes the video's size.
        RECT r = {0, 0, width, height};
        // Turns the client size into a window size. If the borders take 8 pixels at the sides and
        // bottom and 31 at the top, 320 by 240 becomes (-8, -31, 328, 248), so the window is 336
        // by 279. The origin may be negative, hence the subtraction below.
        AdjustWindowRectEx(&r, DWORD(GetWindowLongA(m_hwnd, GWL_STYLE)), FALSE,
                           DWORD(GetWindowLongA(m_hwnd, GWL_EXSTYLE)));
        SetWindowPos(m_hwnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        m_position.right = m_position.left + (r.right - r.left);
        m_position.bottom = m_position.top + (r.bottom - r.top);
    }
    return S_OK;
}

// Copies a sample into m_frame and asks for a repaint. The copy lets the window be redrawn, and
// GetCurrentImage be answered, after the sample has gone back to its allocator.
void CVideoRendererFilter::StoreFrame(IMediaSample* pSample)
{
    BYTE* data = nullptr;
    if (pSample == nullptr || FAILED(pSample->GetPointer(&data)) || data == nullptr)
        return;
    {
        std::lock_guard<std::mutex> guard(m_frameLock);
        // A sample shorter than the frame is ignored and the previous picture stays; bytes beyond
        // the frame size are not copied. A 640 by 480 RGB24 frame needs 1920 * 480 = 921600 bytes.
        if (!m_hasFormat || pSample->GetActualDataLength() < LONG(m_frame.size()))
            return;
        memcpy(m_frame.data(), data, m_frame.size());
        m_hasFrame = true;
    }
    // Only marks the window as needing paint; the drawing follows on the window thread, so the
    // streaming thread does not wait for it.
    InvalidateRect(m_hwnd, nullptr, FALSE);
}

HRESULT CVideoRendererFilter::DoRenderSample(IMediaSample* pMediaSample)
{
    StoreFrame(pMediaSample);
    // A sample that StoreFrame ignored is still a success here, so it does not stop the stream.
    return S_OK;
}

// The base class calls this for the first sample that arrives while paused, so that a still
// picture is shown before the filter runs.
void CVideoRendererFilter::OnReceiveFirstSample(IMediaSample* pMediaSample) { StoreFrame(pMediaSample); }

STDMETHODIMP CVideoRendererFilter::Pause()
{
    bool show = false;
    {
        std::lock_guard<std::mutex> guard(m_apiLock);
        // Must be read before the base class changes m_State. Only the step out of the stopped
        // state shows the window, so one hidden during playback stays hidden when a running graph
        // is paused.
        show = m_autoShow != OAFALSE && m_State == State_Stopped && m_pInputPin != nullptr &&
               m_pInputPin->IsConnected();
    }
    if (show)
        ShowWindow(m_hwnd, SW_SHOWNA);
    return CBaseRenderer::Pause();
}

bool CVideoRendererFilter::Connected() { return m_pInputPin != nullptr && m_pInputPin->IsConnected(); }

STDMETHODIMP CVideoRendererFilter::GetTypeInfoCount(UINT* pctinfo)
{
    CheckPointer(pctinfo, E_POINTER);
    *pctinfo = 0;
    return S_OK;
}

// IVideoWindow

STDMETHODIMP CVideoRendererFilter::put_Caption(BSTR strCaption)
{
    CheckPointer(strCaption, E_POINTER);
    std::lock_guard<std::mutex> guard(m_apiLock);
    // The length comes from the BSTR, so the stored caption keeps embedded nulls and get_Caption
    // returns it in full.
    m_caption.assign(strCaption, SysStringLen(strCaption));
    std::string narrow;
    // The window title is plain ASCII: every other UTF-16 unit becomes a question mark, so a
    // character stored as a surrogate pair gives two.
    for (char16_t c : m_caption)
        narrow += c < 0x80 ? char(c) : '?';
    SetWindowTextA(m_hwnd, narrow.c_str());
    return S_OK;
}

STDMETHODIMP CVideoRendererFilter::get_Caption(BSTR* strCaption)
{
    CheckPointer(strCaption, E_POINTER);
    std::lock_guard<std::mutex> guard(m_apiLock);
    *strCaption = SysAllocStringLen(m_caption.data(), UINT(m_caption.size()));
    return *strCaption != nullptr ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CVideoRendererFilter::put_WindowStyle(LONG WindowStyle)
{
    if (WindowStyle & kRefusedStyles)
        return E_INVALIDARG;
    std::lock_guard<std::mutex> guard(m_apiLock);
    // Visibility is not taken from the caller's style: the window's present WS_VISIBLE bit is
    // carried over. Showing and hiding belong to put_Visible and put_WindowState.
    LONG visible = GetWindowLongA(m_hwnd, GWL_STYLE) & LONG(WS_VISIBLE);
    SetWindowLongA(m_hwnd, GWL_STYLE, (WindowStyle & ~LONG(WS_VISIBLE)) | visible);
    // A style change alone does not recompute the window's frame; SWP_FRAMECHANGED does, and the
    // other flags leave position, size, order and activation alone.
    SetWindowPos(m_hwnd, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return S_OK;
}

STDMETHODIMP CVideoRendererFilter::get_WindowStyle(LONG* WindowStyle)
{
    CheckPointer(WindowStyle, E_POINTER);
    *WindowStyle = GetWindowLongA(m_hwnd, GWL_STYLE);
    return S_OK;
}

STDMETHODIMP CVideoRendererFilter::put_WindowStyleEx(LONG WindowStyleEx)
{
    std::lock_guard<std::mutex> guard(m_apiLock);
    SetWindowLongA(m_hwnd, GWL_EXSTYLE, WindowStyleEx);
    SetWindowPos(m_hwnd, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return S_OK;
}

STDMETHODIMP CVideoRendererFilter::get_WindowStyleEx(LONG* WindowStyleEx)
{
    CheckPointer(WindowStyleEx, E_POINTER);
    *WindowStyleEx = GetWindowLongA(m_hwnd, GWL_EXSTYLE);
    return S_OK;
}

STDMETHODIMP CVideoRendererFilter::put_AutoShow(LONG AutoShow)
{
    std::lock_guard<std::mutex> guard(m_apiLock);
    // Any nonzero value is stored as OATRUE, so 1 is read back as -1.
    m_autoShow = AutoShow != OAFALSE ? OATRUE : OAFALSE;
    return S_OK;
}

STDMETHODIMP CVideoRendererFilter::get_AutoShow(LONG* AutoShow)
{
    CheckPointer(AutoShow, E_POINTER);
    std::lock_guard<std::mutex> guard(m_apiLock);
    *AutoShow = m_autoShow;
    return S_OK;
}

STDMETHODIMP CVideoRendererFilter::put_WindowState(LONG WindowState)
{
    std::lock_guard<std::mutex> guard(m_apiLock);
    ShowWindow(m_hwnd, int(WindowState));
    return S_OK;
}

STDMETHODIMP CVideoRendererFilter::get_WindowState(LONG* WindowState)
{
    CheckPointer(WindowState, E_POINTER);
    LONG style = GetWindowLongA(m_hwnd, GWL_STYLE);
    // Hidden is tested first, so a minimized window that is also hidden reports SW_HIDE.
    if (!(style & LONG(WS_VISIBLE)))
        *WindowState = SW_HIDE;
    else if (style & LONG(WS_MINIMIZE))
        *WindowState = SW_MINIMIZE;
    else if (style & LONG(WS_MAXIMIZE))
        *WindowState = SW_MAXIMIZE;
    else
        *WindowState = SW_SHOW;
    return S_OK;
}

STDMETHODIMP CVideoRendererFilter::put_BackgroundPalette(LONG BackgroundPalette)
{
    std::lock_guard<std::mutex> guard(m_apiLock);
    m_backgroundPalette = BackgroundPalette != OAFALSE ? OATRUE : OAFALSE;
    return S_OK;
}

STDMETHODIMP CVideoRendererFilter::get_BackgroundPalette(LONG* pBackgroundPalette)
{
    CheckPointer(pBackgroundPalette, E_POINTER);
    std::lock_guard<std::mutex> guard(m_apiLock);
    *pBackgroundPalette = m_backgroundPalette;
    return S_OK;
}

STDMETHODIMP CVideoRendererFilter::put_Visible(LONG Visible)
{
    // Strict, unlike put_AutoShow: only -1 and 0 are accepted, and a plain 1 is refused.
    if (Visible != OATRUE && Visible != OAFALSE)
        return E_INVALIDARG;
    std::lock_guard<std::mutex> guard(m_apiLock);
    ShowWindow(m_hwnd, Visible == OATRUE ? SW_SHOWNA : SW_HIDE);
    return S_OK;
}

STDMETHODIMP CVideoRendererFilter::get_Visible(LONG* pVisible)
{
    CheckPointer(pVisible, E_POINTER);
    *pVisible = (GetWindowLongA(m_hwnd, GWL_STYLE) & LONG(WS_VISIBLE)) ? OATRUE : OAFALSE;
    return S_OK;
}

// The caller must hold m_apiLock; it is not taken here because a std::mutex cannot be locked twice
// by one thread. The position is kept as edges, so put_Left(50) on {10, 20, 330, 260} gives {50,
// 20, 370, 260} with the size unchanged.
HRESULT CVideoRendererFilter::MoveTo(LONG left, LONG top, LONG width, LONG height)
{
    if (width < 0 || height < 0)
        return E_INVALIDARG;
    m_position = RECT{left, top, left + width, top + height};
    // From now on SetMediaType leaves the window's size alone; nothing here clears the flag again.
    m_positioned = true;
    SetWindowPos(m_hwnd, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    return S_OK;
}

STDMETHODIMP CVideoRendererFilter::put_Left(LONG Left)
{
    std::lock_guard<std::mutex> guard(m_apiLock);
    return MoveTo(Left, m_position.top, m_position.right - m_position.left, m_position.bottom - m_position.top);
}

STDMETHODIMP CVideoRendererFilter::get_Left(LONG* pLeft)
{
    CheckPointer(pLeft, E_POINTER);
    std::lock_guard<std::mutex> guard(m_apiLock);
    *pLeft = m_position.left;
    return S_OK;
}

STDMETHODIMP CVideoRendererFilter::put_Width(LONG Width)
{
    std::lock_guard<std::mutex> guard(m_apiLock);
    return MoveTo(m_position.left, m_position.top, Width, m_position.bottom - m_position.top);
}

STDMETHODIMP CVideoRendererFilter::get_Width(LONG* pWidth)
{
    CheckPointer(pWidth, E_POINTER);
    std::lock_guard<std::mutex> guard(m_apiLock);
    *pWidth = m_position.right - m_position.left;
    return S_OK;
}

STDMETHODIMP CVideoRendererFilter::put_Top(LONG Top)
{
    std::lock_guard<std::mutex> guard(m_apiLock);
    return MoveTo(m_position.left, Top, m_position.right - m_position.left, m_position.bottom - m_position.top);
}

STDMETHODIMP CVideoRendererFilter::get_Top(LONG* pTop)
{
    CheckPointer(pTop, E_POINTER);
    std::lock_guard<std::mutex> guard(m_apiLock);
    *pTop = m_position.top;
    return S_OK;
}

STDMETHODIMP CVideoRendererFilter::put_Height(LONG Height)
{
    std::lock_guard<std::mutex> guard(m_apiLock);
    return MoveTo(m_position.left, m_position.top, m_position.right - m_position.left, Height);
}

STDMETHODIMP CVideoRendererFilter::get_Height(LONG* pHeight)
{
    CheckPointer(pHeight, E_POINTER);
    std::lock_guard<std::mutex> guard(m_apiLock);
    *pHeight = m_position.bottom - m_position.top;
    return S_OK;
}

// Makes the window a child of the given window, or a top-level window again for null. m_position
// is applied again at the end, because its coordinates now count from the new parent.
STDMETHODIMP CVideoRendererFilter::put_Owner(OAHWND Owner)
{
    HWND owner = reinterpret_cast<HWND>(Owner);
    if (owner != nullptr && !IsWindow(owner))
        return E_INVALIDARG;
    std::lock_guard<std::mutex> guard(m_apiLock);
    if (m_fullScreen) {
        // Taken when full-screen mode ends.
        m_savedOwner = owner;
        return S_OK;
    }
    LONG style = GetWindowLongA(m_hwnd, GWL_STYLE);
    LONG visible = style & LONG(WS_VISIBLE);
    // A child window cannot also be a popup and has no use for a caption or sizing frame, so those
    // bits go. WS_VISIBLE is not among them, so visibility is kept in both branches.
    if (owner != nullptr)
        style = (style & ~LONG(WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) |
                LONG(WS_CHILD);
    else
        style = kTopLevelStyle | visible;
    // SetParent does not change WS_CHILD itself, so the style has to be set separately.
    SetWindowLongA(m_hwnd, GWL_STYLE, style);
    SetParent(m_hwnd, owner);
    m_owner = owner;
    SetWindowPos(m_hwnd, nullptr, m_position.left, m_position.top, m_position.right - m_position.left,
                 m_position.bottom - m_position.top, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOACTIVATE);
    return S_OK;
}

STDMETHODIMP CVideoRendererFilter::get_Owner(OAHWND* Owner)
{
    CheckPointer(Owner, E_POINTER);
    std::lock_guard<std::mutex> guard(m_apiLock);
    *Owner = reinterpret_cast<OAHWND>(m_fullScreen ? m_savedOwner : m_owner);
    return S_OK;
}

STDMETHODIMP CVideoRendererFilter::put_MessageDrain(OAHWND Drain)
{
    // Atomic instead of guarded by m_apiLock, because the window thread reads it for each input
    // message and must not wait for that lock. Null turns the forwarding off.
    m_drain.store(reinterpret_cast<HWND>(Drain));
    return S_OK;
}

STDMETHODIMP CVideoRendererFilter::get_MessageDrain(OAHWND* Drain)
{
    CheckPointer(Drain, E_POINTER);
    *Drain = reinterpret_cast<OAHWND>(m_drain.load());
    return S_OK;
}

STDMETHODIMP CVideoRendererFilter::get_BorderColor(LONG* Color)
{
    CheckPointer(Color, E_POINTER);
    std::lock_guard<std::mutex> guard(m_apiLock);
    *Color = m_borderColor;
    return S_OK;
}

STDMETHODIMP CVideoRendererFilter::put_BorderColor(LONG Color)
{
    std::lock_guard<std::mutex> guard(m_apiLock);
    m_borderColor = Color;
    return S_OK;
}

STDMETHODIMP CVideoRendererFilter::get_FullScreenMode(LONG* FullScreenMode)
{
    CheckPointer(FullScreenMode, E_POINTER);
    std::lock_guard<std::mutex> guard(m_apiLock);
    *FullScreenMode = m_fullScreen ? OATRUE : OAFALSE;
    return S_OK;
}

// Saves style, position and owner on the way in and puts them back on the way out. m_position is
// not set to the screen's rectangle on entry.
STDMETHODIMP CVideoRendererFilter::put_FullScreenMode(LONG FullScreenMode)
{
    bool on = FullScreenMode != OAFALSE;
    std::lock_guard<std::mutex> guard(m_apiLock);
    // Without this a second request to turn the mode on would save the full-screen style and lose
    // the window's real one.
    if (on == m_fullScreen)
        return S_OK;
    if (on) {
        m_savedStyle = GetWindowLongA(m_hwnd, GWL_STYLE);
        m_savedPosition = m_position;
        m_savedOwner = m_owner;
        SetWindowLongA(m_hwnd, GWL_STYLE, LONG(WS_POPUP | WS_CLIPCHILDREN));
        SetParent(m_hwnd, nullptr);
        m_owner = nullptr;
        m_fullScreen = true;
        SetWindowPos(m_hwnd, HWND_TOP, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                     SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    } else {
        m_fullScreen = false;
        // Hidden while style and parent change. The saved style is applied without WS_VISIBLE, so
        // the window appears only at the end, already in place, and only if it was visible before.
        ShowWindow(m_hwnd, SW_HIDE);
        SetWindowLongA(m_hwnd, GWL_STYLE, m_savedStyle & ~LONG(WS_VISIBLE));
        SetParent(m_hwnd, m_savedOwner);
        m_owner = m_savedOwner;
        m_position = m_savedPosition;
        SetWindowPos(m_hwnd, nullptr, m_position.left, m_position.top, m_position.right - m_position.left,
                     m_position.bottom - m_position.top, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOACTIVATE);
        if (m_savedStyle & LONG(WS_VISIBLE))
            ShowWindow(m_hwnd, SW_SHOWNA);
    }
    return S_OK;
}

STDMETHODIMP CVideoRendererFilter::SetWindowForeground(LONG Focus)
{
    if (Focus != OATRUE && Focus != OAFALSE)
        return E_INVALIDARG;
    SetWindowPos(m_hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | (Focus == OATRUE ? 0 : SWP_NOACTIVATE));
    return S_OK;
}

STDMETHODIMP CVideoRendererFilter::NotifyOwnerMessage(OAHWND, LONG, LONG_PTR, LONG_PTR) { return S_OK; }

STDMETHODIMP CVideoRendererFilter::SetWindowPosition(LONG Left, LONG Top, LONG Width, LONG Height)
{
    std::lock_guard<std::mutex> guard(m_apiLock);
    return MoveTo(Left, Top, Width, Height);
}

STDMETHODIMP CVideoRendererFilter::GetWindowPosition(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight)
{
    CheckPointer(pLeft, E_POINTER);
    CheckPointer(pTop, E_POINTER);
    CheckPointer(pWidth, E_POINTER);
    CheckPointer(pHeight, E_POINTER);
    std::lock_guard<std::mutex> guard(m_apiLock);
    *pLeft = m_position.left;
    *pTop = m_position.top;
    *pWidth = m_position.right - m_position.left;
    *pHeight = m_position.bottom - m_position.top;
    return S_OK;
}

STDMETHODIMP CVideoRendererFilter::GetMinIdealImageSize(LONG* pWidth, LONG* pHeight)
{
    return GetVideoSize(pWidth, pHeight);
}

STDMETHODIMP CVideoRendererFilter::GetMaxIdealImageSize(LONG* pWidth, LONG* pHeight)
{
    CheckPointer(pWidth, E_POINTER);
    CheckPointer(pHeight, E_POINTER);
    if (!Connected())
        return VFW_E_NOT_CONNECTED;
    *pWidth = GetSystemMetrics(SM_CXSCREEN);
    *pHeight = GetSystemMetrics(SM_CYSCREEN);
    return S_OK;
}

STDMETHODIMP CVideoRendererFilter::GetRestorePosition(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight)
{
    CheckPointer(pLeft, E_POINTER);
    CheckPointer(pTop, E_POINTER);
    CheckPointer(pWidth, E_POINTER);
    CheckPointer(pHeight, E_POINTER);
    std::lock_guard<std::mutex> guard(m_apiLock);
    // In full-screen mode the answer is the position the window will return to.
    const RECT& r = m_fullScreen ? m_savedPosition : m_position;
    *pLeft = r.left;
    *pTop = r.top;
    *pWidth = r.right - r.left;
    *pHeight = r.bottom - r.top;
    return S_OK;
}

STDMETHODIMP CVideoRendererFilter::HideCursor(LONG Hide)
{
    std::lock_guard<std::mutex> guard(m_apiLock);
    m_cursorHidden = Hide != OAFALSE ? OATRUE : OAFALSE;
    return S_OK;
}

STDMETHODIMP CVideoRendererFilter::IsCursorHidden(LONG* CursorHidden)
{
    CheckPointer(CursorHidden, E_POINTER);
    std::lock_guard<std::mutex> guard(m_apiLock);
    *CursorHidden = m_cursorHidden;
    return S_OK;
}

// IBasicVideo

STDMETHODIMP CVideoRendererFilter::get_AvgTimePerFrame(REFTIME* pAvgTimePerFrame)
{
    CheckPointer(pAvgTimePerFrame, E_POINTER);
    if (!Connected())
        return VFW_E_NOT_CONNECTED;
    std::lock_guard<std::mutex> guard(m_frameLock);
    *pAvgTimePerFrame = double(m_format.AvgTimePerFrame) / 1e7;
    return S_OK;
}

STDMETHODIMP CVideoRendererFilter::get_BitRate(LONG* pBitRate)
{
    CheckPointer(pBitRate, E_POINTER);
    if (!Connected())
        return VFW_E_NOT_CONNECTED;
    std::lock_guard<std::mutex> guard(m_frameLock);
    *pBitRate = LONG(m_format.dwBitRate);
    return S_OK;
}

STDMETHODIMP CVideoRendererFilter::get_BitErrorRate(LONG* pBitErrorRate)
{
    CheckPointer(pBitErrorRate, E_POINTER);
    if (!Connected())
        return VFW_E_NOT_CONNECTED;
    std::lock_guard<std::mutex> guard(m_frameLock);
    *pBitErrorRate = LONG(m_format.dwBitErrorRate);
    return S_OK;
}

STDMETHODIMP CVideoRendererFilter::get_VideoWidth(LONG* pVideoWidth)
{
    // GetVideoSize refuses null pointers, so the value that is not wanted needs somewhere to go.
    LONG height = 0;
    return GetVideoSize(pVideoWidth, &height);
}

STDMETHODIMP CVideoRendererFilter::get_VideoHeight(LONG* pVideoHeight)
{
    LONG width = 0;
    return GetVideoSize(&width, pVideoHeight);
}

// The size of the connected format, not of the window or the crop. The height is positive for
// top-down frames too.
STDMETHODIMP CVideoRendererFilter::GetVideoSize(LONG* pWidth, LONG* pHeight)
{
    CheckPointer(pWidth, E_POINTER);
    CheckPointer(pHeight, E_POINTER);
    if (!Connected())
        return VFW_E_NOT_CONNECTED;
    std::lock_guard<std::mutex> guard(m_frameLock);
    *pWidth = m_header.biWidth;
    *pHeight = std::abs(m_header.biHeight);
    return S_OK;
}

// Sets the part of the picture that is shown, in video pixels. It must lie inside the frame: on
// 640 by 480 video (320, 0, 320, 480) is accepted, while a left of 321 gives 641 and is refused.
STDMETHODIMP CVideoRendererFilter::SetSourcePosition(LONG Left, LONG Top, LONG Width, LONG Height)
{
    if (!Connected())
        return VFW_E_NOT_CONNECTED;
    {
        std::lock_guard<std::mutex> guard(m_frameLock);
        LONG vw = m_header.biWidth, vh = std::abs(m_header.biHeight);
        if (Left < 0 || Top < 0 || Width <= 0 || Height <= 0 || Left + Width > vw || Top + Height > vh)
            return E_INVALIDARG;
        m_source = RECT{Left, Top, Left + Width, Top + Height};
        // Choosing the whole picture explicitly counts as the default, so the source then follows
        // the next format's size.
        m_defaultSource = Left == 0 && Top == 0 && Width == vw && Height == vh;
    }
    InvalidateRect(m_hwnd, nullptr, FALSE);
    return S_OK;
}

STDMETHODIMP CVideoRendererFilter::GetSourcePosition(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight)
{
    CheckPointer(pLeft, E_POINTER);
    CheckPointer(pTop, E_POINTER);
    CheckPointer(pWidth, E_POINTER);
    CheckPointer(pHeight, E_POINTER);
    if (!Connected())
        return VFW_E_NOT_CONNECTED;
    std::lock_guard<std::mutex> guard(m_frameLock);
    *pLeft = m_source.left;
    *pTop = m_source.top;
    *pWidth = m_source.right - m_source.left;
    *pHeight = m_source.bottom - m_source.top;
    return S_OK;
}

STDMETHODIMP CVideoRendererFilter::SetDefaultSourcePosition()
{
    if (!Connected())
        return VFW_E_NOT_CONNECTED;
    LONG vw = 0, vh = 0;
    GetVideoSize(&vw, &vh);
    return SetSourcePosition(0, 0, vw, vh);
}

// The four source setters change one value, keep the other three and pass the same bounds check.
// Order therefore matters: on a full 640 wide source, put_SourceLeft(100) fails since 100 + 640
// exceeds 640, but it works after put_SourceWidth(540).
STDMETHODIMP CVideoRendererFilter::put_SourceLeft(LONG v)
{
    LONG l, t, w, h;
    HRESULT hr = GetSourcePosition(&l, &t, &w, &h);
    return FAILED(hr) ? hr : SetSourcePosition(v, t, w, h);
}
STDMETHODIMP CVideoRendererFilter::put_SourceTop(LONG v)
{
    LONG l, t, w, h;
    HRESULT hr = GetSourcePosition(&l, &t, &w, &h);
    return FAILED(hr) ? hr : SetSourcePosition(l, v, w, h);
}
STDMETHODIMP CVideoRendererFilter::put_SourceWidth(LONG v)
{
    LONG l, t, w, h;
    HRESULT hr = GetSourcePosition(&l, &t, &w, &h);
    return FAILED(hr) ? hr : SetSourcePosition(l, t, v, h);
}
STDMETHODIMP CVideoRendererFilter::put_SourceHeight(LONG v)
{
    LONG l, t, w, h;
    HRESULT hr = GetSourcePosition(&l, &t, &w, &h);
    return FAILED(hr) ? hr : SetSourcePosition(l, t, w, v);
}
STDMETHODIMP CVideoRendererFilter::get_SourceLeft(LONG* p)
{
    LONG t, w, h;
    return GetSourcePosition(p, &t, &w, &h);
}
STDMETHODIMP CVideoRendererFilter::get_SourceTop(LONG* p)
{
    LONG l, w, h;
    return GetSourcePosition(&l, p, &w, &h);
}
STDMETHODIMP CVideoRendererFilter::get_SourceWidth(LONG* p)
{
    LONG l, t, h;
    return GetSourcePosition(&l, &t, p, &h);
}
STDMETHODIMP CVideoRendererFilter::get_SourceHeight(LONG* p)
{
    LONG l, t, w;
    return GetSourcePosition(&l, &t, &w, p);
}

// Needs no connection and has no upper bounds: the rectangle is in client coordinates and may
// reach beyond the window, where drawing is clipped.
STDMETHODIMP CVideoRendererFilter::SetDestinationPosition(LONG Left, LONG Top, LONG Width, LONG Height)
{
    if (Width <= 0 || Height <= 0)
        return E_INVALIDARG;
    {
        std::lock_guard<std::mutex> guard(m_frameLock);
        m_dest = RECT{Left, Top, Left + Width, Top + Height};
        // Cleared even if the rectangle equals the client area, so from here on WM_SIZE leaves the
        // destination alone until SetDefaultDestinationPosition is called.
        m_defaultDest = false;
    }
    InvalidateRect(m_hwnd, nullptr, FALSE);
    return S_OK;
}

STDMETHODIMP CVideoRendererFilter::GetDestinationPosition(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight)
{
    CheckPointer(pLeft, E_POINTER);
    CheckPointer(pTop, E_POINTER);
    CheckPointer(pWidth, E_POINTER);
    CheckPointer(pHeight, E_POINTER);
    std::lock_guard<std::mutex> guard(m_frameLock);
    *pLeft = m_dest.left;
    *pTop = m_dest.top;
    *pWidth = m_dest.right - m_dest.left;
    *pHeight = m_dest.bottom - m_dest.top;
    return S_OK;
}

STDMETHODIMP CVideoRendererFilter::SetDefaultDestinationPosition()
{
    RECT client = {};
    GetClientRect(m_hwnd, &client);
    {
        std::lock_guard<std::mutex> guard(m_frameLock);
        m_dest = client;
        m_defaultDest = true;
    }
    InvalidateRect(m_hwnd, nullptr, FALSE);
    return S_OK;
}

STDMETHODIMP CVideoRendererFilter::put_DestinationLeft(LONG v)
{
    LONG l, t, w, h;
    // The result needs no check: GetDestinationPosition fails only for null pointers, and these
    // are locals.
    GetDestinationPosition(&l, &t, &w, &h);
    return SetDestinationPosition(v, t, w, h);
}
STDMETHODIMP CVideoRendererFilter::put_DestinationTop(LONG v)
{
    LONG l, t, w, h;
    GetDestinationPosition(&l, &t, &w, &h);
    return SetDestinationPosition(l, v, w, h);
}
STDMETHODIMP CVideoRendererFilter::put_DestinationWidth(LONG v)
{
    LONG l, t, w, h;
    GetDestinationPosition(&l, &t, &w, &h);
    return SetDestinationPosition(l, t, v, h);
}
STDMETHODIMP CVideoRendererFilter::put_DestinationHeight(LONG v)
{
    LONG l, t, w, h;
    GetDestinationPosition(&l, &t, &w, &h);
    return SetDestinationPosition(l, t, w, v);
}
STDMETHODIMP CVideoRendererFilter::get_DestinationLeft(LONG* p)
{
    LONG t, w, h;
    return GetDestinationPosition(p, &t, &w, &h);
}
STDMETHODIMP CVideoRendererFilter::get_DestinationTop(LONG* p)
{
    LONG l, w, h;
    return GetDestinationPosition(&l, p, &w, &h);
}
STDMETHODIMP CVideoRendererFilter::get_DestinationWidth(LONG* p)
{
    LONG l, t, h;
    return GetDestinationPosition(&l, &t, p, &h);
}
STDMETHODIMP CVideoRendererFilter::get_DestinationHeight(LONG* p)
{
    LONG l, t, w;
    return GetDestinationPosition(&l, &t, &w, p);
}

STDMETHODIMP CVideoRendererFilter::GetVideoPaletteEntries(LONG, LONG, LONG*, LONG*)
{
    // RGB frames have no palette.
    return E_NOTIMPL;
}

// Meant to be called twice: first with a null image pointer to learn the size, then with a buffer.
// The buffer receives the header followed directly by the pixels; biHeight keeps its sign, so the
// reader can tell the row order.
STDMETHODIMP CVideoRendererFilter::GetCurrentImage(LONG* pBufferSize, LONG* pDIBImage)
{
    CheckPointer(pBufferSize, E_POINTER);
    if (!Connected())
        return VFW_E_NOT_CONNECTED;
    std::lock_guard<std::mutex> guard(m_frameLock);
    // For 320 by 240 RGB32 this is 40 + 307200 = 307240 bytes. The size can be asked for before a
    // frame has arrived; the picture itself cannot.
    LONG needed = LONG(sizeof(BITMAPINFOHEADER) + m_frame.size());
    if (pDIBImage == nullptr) {
        *pBufferSize = needed;
        return S_OK;
    }
    if (!m_hasFrame)
        return E_UNEXPECTED;
    if (*pBufferSize < needed)
        return E_OUTOFMEMORY;
    BYTE* out = reinterpret_cast<BYTE*>(pDIBImage);
    memcpy(out, &m_header, sizeof(BITMAPINFOHEADER));
    memcpy(out + sizeof(BITMAPINFOHEADER), m_frame.data(), m_frame.size());
    *pBufferSize = needed;
    return S_OK;
}

STDMETHODIMP CVideoRendererFilter::IsUsingDefaultSource()
{
    std::lock_guard<std::mutex> guard(m_frameLock);
    // S_FALSE is also a success code, so callers must compare with S_OK instead of using
    // SUCCEEDED.
    return m_defaultSource ? S_OK : S_FALSE;
}

STDMETHODIMP CVideoRendererFilter::IsUsingDefaultDestination()
{
    std::lock_guard<std::mutex> guard(m_frameLock);
    return m_defaultDest ? S_OK : S_FALSE;
}
