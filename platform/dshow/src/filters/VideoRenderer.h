// The video renderer (CLSID_VideoRenderer; CLSID_VideoRendererDefault
// makes the same filter): one input "Input" of uncompressed RGB32 or RGB24
// (VIDEOINFOHEADER, BI_RGB; YUV goes through the colour space converter in
// front), drawn into a window of its own.
//
// Threads: the window belongs to a thread of the filter that does nothing
// but pump its messages. Samples arrive on the streaming thread, which
// copies the frame under a frame lock of its own and invalidates the window;
// the window thread paints it. Neither takes the filter lock, so Stop never
// waits for painting. IVideoWindow calls act on the window from the
// caller's thread (the windowing layer hands the messages to the window's
// thread); they never hold the frame lock while doing so.
//
// IVideoWindow: put_Owner makes the window a child (WS_CHILD) of the owner
// and 0 makes it top-level again; positions are in the parent's client
// coordinates; put_MessageDrain posts every mouse and keyboard message the
// window gets to the drain (same message, wParam and lParam); full-screen
// mode makes it a top-level popup over the display and back. AutoShow (on
// by default) shows the window when the graph pauses or runs. A window
// without owner is sized to the video when the pin connects, until a
// position is set.
// IBasicVideo: source rectangle within the video (default: all of it),
// destination rectangle within the window (default: the client area,
// following its size), GetCurrentImage copying the last frame as a packed
// DIB (BITMAPINFOHEADER, then the rows) in any state; E_UNEXPECTED before
// the first frame. A sample shorter than its frame is not drawn.
#pragma once

#include "plat/streams.h"
#include "plat/user.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CVideoRendererFilter : public CBaseRenderer, public IVideoWindow, public IBasicVideo {
public:
    CVideoRendererFilter(LPUNKNOWN pUnk, HRESULT* phr);
    ~CVideoRendererFilter() override;
    static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr);

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // CBaseRenderer
    HRESULT CheckMediaType(const CMediaType* pmt) override;
    HRESULT SetMediaType(const CMediaType* pmt) override;
    HRESULT DoRenderSample(IMediaSample* pMediaSample) override;
    void OnReceiveFirstSample(IMediaSample* pMediaSample) override;
    STDMETHODIMP Pause() override;
    STDMETHODIMP GetClassID(CLSID* pClsID) override { return CBaseFilter::GetClassID(pClsID); }

    // IDispatch (not scriptable here)
    STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    // IVideoWindow
    STDMETHODIMP put_Caption(BSTR strCaption) override;
    STDMETHODIMP get_Caption(BSTR* strCaption) override;
    STDMETHODIMP put_WindowStyle(LONG WindowStyle) override;
    STDMETHODIMP get_WindowStyle(LONG* WindowStyle) override;
    STDMETHODIMP put_WindowStyleEx(LONG WindowStyleEx) override;
    STDMETHODIMP get_WindowStyleEx(LONG* WindowStyleEx) override;
    STDMETHODIMP put_AutoShow(LONG AutoShow) override;
    STDMETHODIMP get_AutoShow(LONG* AutoShow) override;
    STDMETHODIMP put_WindowState(LONG WindowState) override;
    STDMETHODIMP get_WindowState(LONG* WindowState) override;
    STDMETHODIMP put_BackgroundPalette(LONG BackgroundPalette) override;
    STDMETHODIMP get_BackgroundPalette(LONG* pBackgroundPalette) override;
    STDMETHODIMP put_Visible(LONG Visible) override;
    STDMETHODIMP get_Visible(LONG* pVisible) override;
    STDMETHODIMP put_Left(LONG Left) override;
    STDMETHODIMP get_Left(LONG* pLeft) override;
    STDMETHODIMP put_Width(LONG Width) override;
    STDMETHODIMP get_Width(LONG* pWidth) override;
    STDMETHODIMP put_Top(LONG Top) override;
    STDMETHODIMP get_Top(LONG* pTop) override;
    STDMETHODIMP put_Height(LONG Height) override;
    STDMETHODIMP get_Height(LONG* pHeight) override;
    STDMETHODIMP put_Owner(OAHWND Owner) override;
    STDMETHODIMP get_Owner(OAHWND* Owner) override;
    STDMETHODIMP put_MessageDrain(OAHWND Drain) override;
    STDMETHODIMP get_MessageDrain(OAHWND* Drain) override;
    STDMETHODIMP get_BorderColor(LONG* Color) override;
    STDMETHODIMP put_BorderColor(LONG Color) override;
    STDMETHODIMP get_FullScreenMode(LONG* FullScreenMode) override;
    STDMETHODIMP put_FullScreenMode(LONG FullScreenMode) override;
    STDMETHODIMP SetWindowForeground(LONG Focus) override;
    STDMETHODIMP NotifyOwnerMessage(OAHWND hwnd, LONG uMsg, LONG_PTR wParam, LONG_PTR lParam) override;
    STDMETHODIMP SetWindowPosition(LONG Left, LONG Top, LONG Width, LONG Height) override;
    STDMETHODIMP GetWindowPosition(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight) override;
    STDMETHODIMP GetMinIdealImageSize(LONG* pWidth, LONG* pHeight) override;
    STDMETHODIMP GetMaxIdealImageSize(LONG* pWidth, LONG* pHeight) override;
    STDMETHODIMP GetRestorePosition(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight) override;
    STDMETHODIMP HideCursor(LONG HideCursor) override;
    STDMETHODIMP IsCursorHidden(LONG* CursorHidden) override;

    // IBasicVideo
    STDMETHODIMP get_AvgTimePerFrame(REFTIME* pAvgTimePerFrame) override;
    STDMETHODIMP get_BitRate(LONG* pBitRate) override;
    STDMETHODIMP get_BitErrorRate(LONG* pBitErrorRate) override;
    STDMETHODIMP get_VideoWidth(LONG* pVideoWidth) override;
    STDMETHODIMP get_VideoHeight(LONG* pVideoHeight) override;
    STDMETHODIMP put_SourceLeft(LONG SourceLeft) override;
    STDMETHODIMP get_SourceLeft(LONG* pSourceLeft) override;
    STDMETHODIMP put_SourceWidth(LONG SourceWidth) override;
    STDMETHODIMP get_SourceWidth(LONG* pSourceWidth) override;
    STDMETHODIMP put_SourceTop(LONG SourceTop) override;
    STDMETHODIMP get_SourceTop(LONG* pSourceTop) override;
    STDMETHODIMP put_SourceHeight(LONG SourceHeight) override;
    STDMETHODIMP get_SourceHeight(LONG* pSourceHeight) override;
    STDMETHODIMP put_DestinationLeft(LONG DestinationLeft) override;
    STDMETHODIMP get_DestinationLeft(LONG* pDestinationLeft) override;
    STDMETHODIMP put_DestinationWidth(LONG DestinationWidth) override;
    STDMETHODIMP get_DestinationWidth(LONG* pDestinationWidth) override;
    STDMETHODIMP put_DestinationTop(LONG DestinationTop) override;
    STDMETHODIMP get_DestinationTop(LONG* pDestinationTop) override;
    STDMETHODIMP put_DestinationHeight(LONG DestinationHeight) override;
    STDMETHODIMP get_DestinationHeight(LONG* pDestinationHeight) override;
    STDMETHODIMP SetSourcePosition(LONG Left, LONG Top, LONG Width, LONG Height) override;
    STDMETHODIMP GetSourcePosition(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight) override;
    STDMETHODIMP SetDefaultSourcePosition() override;
    STDMETHODIMP SetDestinationPosition(LONG Left, LONG Top, LONG Width, LONG Height) override;
    STDMETHODIMP GetDestinationPosition(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight) override;
    STDMETHODIMP SetDefaultDestinationPosition() override;
    STDMETHODIMP GetVideoSize(LONG* pWidth, LONG* pHeight) override;
    STDMETHODIMP GetVideoPaletteEntries(LONG StartIndex, LONG Entries, LONG* pRetrieved, LONG* pPalette) override;
    STDMETHODIMP GetCurrentImage(LONG* pBufferSize, LONG* pDIBImage) override;
    STDMETHODIMP IsUsingDefaultSource() override;
    STDMETHODIMP IsUsingDefaultDestination() override;

    // The renderer's window (for tests and the graph's owner).
    HWND Window() const { return m_hwnd; }

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    void WindowThread();
    void Paint(HWND hwnd);
    void StoreFrame(IMediaSample* pSample);
    // Moves the window and remembers where it is (caller holds m_apiLock).
    HRESULT MoveTo(LONG left, LONG top, LONG width, LONG height);
    bool Connected();

    std::thread m_thread;
    HWND m_hwnd = nullptr;

    // The window's state as the interface sets it.
    std::mutex m_apiLock;
    RECT m_position = {0, 0, 320, 240};
    bool m_positioned = false;
    HWND m_owner = nullptr;
    std::atomic<HWND> m_drain{nullptr};
    LONG m_autoShow = OATRUE;
    LONG m_backgroundPalette = OAFALSE;
    LONG m_borderColor = 0;
    LONG m_cursorHidden = OAFALSE;
    std::u16string m_caption = u"ActiveMovie Window";
    bool m_fullScreen = false;
    LONG m_savedStyle = 0;
    RECT m_savedPosition = {};
    HWND m_savedOwner = nullptr;

    // The frame and the rectangles, shared with the streaming and window threads.
    std::mutex m_frameLock;
    BITMAPINFOHEADER m_header = {};
    VIDEOINFOHEADER m_format = {};
    bool m_hasFormat = false;
    std::vector<BYTE> m_frame;
    bool m_hasFrame = false;
    RECT m_source = {};
    RECT m_dest = {};
    bool m_defaultSource = true;
    bool m_defaultDest = true;
};
