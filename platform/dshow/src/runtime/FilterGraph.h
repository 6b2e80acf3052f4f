// The filter graph manager (CLSID_FilterGraph): filters and their
// connections, the graph's state, clock, event queue, seeking over the
// renderers, and the video interfaces of the renderer that has them.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "plat/streams.h"

// Presents a whole filter graph as one COM object: callers build it, drive its state and seek it
// through the many interfaces here, and filters answer back through Notify. A state request
// reaches the filters by way of ChangeState, which works through the list in the order
// OrderedFilters gives, so renderers are asked before the sources that feed them. Events cross
// between threads instead, through m_events, which has its own mutex and condition variable apart
// from m_lock. Times come in two forms, integer ones for seeking and REFTIME seconds for
// IMediaPosition, while CSeekingTimeFormat calls back into the protected hooks for formats other
// than media time.
class CFilterGraph : public CUnknown,
                     public IFilterGraph2,
                     public IMediaControl,
                     public IMediaEventEx,
                     public IMediaEventSink,
                     public CSeekingTimeFormat,
                     public IMediaPosition,
                     public IMediaFilter,
                     public IVideoWindow,
                     public IBasicVideo {
public:
    // A constructor has no return value, so failure is reported through phr; the caller has to
    // look at it before using the object.
    CFilterGraph(LPUNKNOWN pUnk, HRESULT* phr);
    ~CFilterGraph() override;

    static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr);

    // The macro's QueryInterface, AddRef and Release forward to the owner, which is the outer
    // object when the graph is aggregated. Interfaces of the graph itself are therefore looked up
    // in NonDelegatingQueryInterface, and a newly inherited interface has to be answered there
    // too.
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // IFilterGraph, IGraphBuilder, IFilterGraph2
    STDMETHODIMP AddFilter(IBaseFilter* pFilter, LPCWSTR pName) override;
    STDMETHODIMP RemoveFilter(IBaseFilter* pFilter) override;
    STDMETHODIMP EnumFilters(IEnumFilters** ppEnum) override;
    STDMETHODIMP FindFilterByName(LPCWSTR pName, IBaseFilter** ppFilter) override;
    // Joins exactly these two pins with nothing in between, whereas Connect may put further
    // filters into the graph to bridge them.
    STDMETHODIMP ConnectDirect(IPin* ppinOut, IPin* ppinIn, const AM_MEDIA_TYPE* pmt) override;
    STDMETHODIMP Reconnect(IPin* ppin) override;
    STDMETHODIMP Disconnect(IPin* ppin) override;
    STDMETHODIMP SetDefaultSyncSource() override;
    STDMETHODIMP Connect(IPin* ppinOut, IPin* ppinIn) override;
    STDMETHODIMP Render(IPin* ppinOut) override;
    STDMETHODIMP RenderFile(LPCWSTR lpcwstrFile, LPCWSTR lpcwstrPlayList) override;
    STDMETHODIMP AddSourceFilter(LPCWSTR lpcwstrFileName, LPCWSTR lpcwstrFilterName, IBaseFilter** ppFilter) override;
    STDMETHODIMP SetLogFile(DWORD_PTR hFile) override;
    STDMETHODIMP Abort() override;
    // The answer is in the success code: S_OK to go on, S_FALSE to stop. SUCCEEDED() is true for
    // both and cannot tell them apart.
    STDMETHODIMP ShouldOperationContinue() override;
    STDMETHODIMP AddSourceFilterForMoniker(IMoniker* pMoniker, IBindCtx* pCtx, LPCWSTR lpcwstrFilterName,
                                           IBaseFilter** ppFilter) override;
    STDMETHODIMP ReconnectEx(IPin* ppin, const AM_MEDIA_TYPE* pmt) override;
    STDMETHODIMP RenderEx(IPin* pPinOut, DWORD dwFlags, DWORD* pvContext) override;

    // IDispatch (of every automation interface)
    STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override;
    STDMETHODIMP GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) override;
    STDMETHODIMP Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                        VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

    // IMediaControl and IMediaFilter
    STDMETHODIMP Run() override;
    // IMediaControl and IMediaFilter both declare Pause and Stop with the same signature, so one
    // body answers both. Run and GetState differ in their parameters and need an overload for each
    // interface.
    STDMETHODIMP Pause() override;
    STDMETHODIMP Stop() override;
    STDMETHODIMP GetState(LONG msTimeout, OAFilterState* pfs) override;
    STDMETHODIMP RenderFile(BSTR strFilename) override;
    STDMETHODIMP AddSourceFilter(BSTR strFilename, IDispatch** ppUnk) override;
    STDMETHODIMP get_FilterCollection(IDispatch** ppUnk) override;
    STDMETHODIMP get_RegFilterCollection(IDispatch** ppUnk) override;
    STDMETHODIMP StopWhenReady() override;
    STDMETHODIMP GetClassID(CLSID* pClassID) override;
    STDMETHODIMP Run(REFERENCE_TIME tStart) override;
    STDMETHODIMP GetState(DWORD dwMilliSecsTimeout, FILTER_STATE* State) override;
    STDMETHODIMP SetSyncSource(IReferenceClock* pClock) override;
    STDMETHODIMP GetSyncSource(IReferenceClock** pClock) override;

    // IMediaEvent, IMediaEventEx, IMediaEventSink
    STDMETHODIMP GetEventHandle(OAEVENT* hEvent) override;
    // The caller owns what the parameters carry, strings or interface pointers for some codes, and
    // hands the same three values to FreeEventParams when done with them.
    STDMETHODIMP GetEvent(LONG* lEventCode, LONG_PTR* lParam1, LONG_PTR* lParam2, LONG msTimeout) override;
    STDMETHODIMP WaitForCompletion(LONG msTimeout, LONG* pEvCode) override;
    STDMETHODIMP CancelDefaultHandling(LONG lEvCode) override;
    STDMETHODIMP RestoreDefaultHandling(LONG lEvCode) override;
    STDMETHODIMP FreeEventParams(LONG lEvCode, LONG_PTR lParam1, LONG_PTR lParam2) override;
    STDMETHODIMP SetNotifyWindow(OAHWND hwnd, LONG lMsg, LONG_PTR lInstanceData) override;
    STDMETHODIMP SetNotifyFlags(LONG lNoNotifyFlags) override;
    STDMETHODIMP GetNotifyFlags(LONG* lplNoNotifyFlags) override;
    // Filters call this, often from their streaming threads, while the application may be waiting
    // for an event on another thread.
    STDMETHODIMP Notify(LONG EventCode, LONG_PTR EventParam1, LONG_PTR EventParam2) override;

    // IMediaSeeking. Time formats: media time, or one that every renderer
    // can use, set while stopped (CSeekingTimeFormat with the hooks below).
    STDMETHODIMP GetCapabilities(DWORD* pCapabilities) override;
    STDMETHODIMP SetTimeFormat(const GUID* pFormat) override;
    STDMETHODIMP GetDuration(LONGLONG* pDuration) override;
    STDMETHODIMP GetStopPosition(LONGLONG* pStop) override;
    STDMETHODIMP GetCurrentPosition(LONGLONG* pCurrent) override;
    STDMETHODIMP SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop, DWORD dwStopFlags) override;
    STDMETHODIMP GetPositions(LONGLONG* pCurrent, LONGLONG* pStop) override;
    STDMETHODIMP GetAvailable(LONGLONG* pEarliest, LONGLONG* pLatest) override;
    STDMETHODIMP SetRate(double dRate) override;
    STDMETHODIMP GetRate(double* pdRate) override;
    STDMETHODIMP GetPreroll(LONGLONG* pllPreroll) override;

    // IMediaPosition
    STDMETHODIMP get_Duration(REFTIME* plength) override;
    // REFTIME is a double in seconds despite the parameter's prefix, while media time in
    // IMediaSeeking counts 100 ns units: 1.5 here equals 15,000,000 there.
    STDMETHODIMP put_CurrentPosition(REFTIME llTime) override;
    STDMETHODIMP get_CurrentPosition(REFTIME* pllTime) override;
    STDMETHODIMP get_StopTime(REFTIME* pllTime) override;
    STDMETHODIMP put_StopTime(REFTIME llTime) override;
    STDMETHODIMP get_PrerollTime(REFTIME* pllTime) override;
    STDMETHODIMP put_PrerollTime(REFTIME llTime) override;
    STDMETHODIMP put_Rate(double dRate) override;
    STDMETHODIMP get_Rate(double* pdRate) override;
    STDMETHODIMP CanSeekForward(LONG* pCanSeekForward) override;
    STDMETHODIMP CanSeekBackward(LONG* pCanSeekBackward) override;

// VideoMembers.inc is expanded through these two macros into declarations; an entry (Left, LONG)
// under PLAT_VW_GET would become get_Left(LONG* v). Because of override, an entry that matches no
// virtual in the base interfaces fails to compile. Undefining them afterwards leaves the names
// free for another expansion of the same list.
#define PLAT_VW_SET(name, type) STDMETHODIMP put_##name(type v) override;
#define PLAT_VW_GET(name, type) STDMETHODIMP get_##name(type* v) override;
#include "VideoMembers.inc"
#undef PLAT_VW_SET
#undef PLAT_VW_GET
    STDMETHODIMP SetWindowForeground(LONG Focus) override;
    STDMETHODIMP NotifyOwnerMessage(OAHWND hwnd, LONG uMsg, LONG_PTR wParam, LONG_PTR lParam) override;
    STDMETHODIMP SetWindowPosition(LONG Left, LONG Top, LONG Width, LONG Height) override;
    STDMETHODIMP GetWindowPosition(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight) override;
    STDMETHODIMP GetMinIdealImageSize(LONG* pWidth, LONG* pHeight) override;
    STDMETHODIMP GetMaxIdealImageSize(LONG* pWidth, LONG* pHeight) override;
    STDMETHODIMP GetRestorePosition(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight) override;
    STDMETHODIMP HideCursor(LONG HideCursor) override;
    STDMETHODIMP IsCursorHidden(LONG* CursorHidden) override;
    STDMETHODIMP SetSourcePosition(LONG Left, LONG Top, LONG Width, LONG Height) override;
    STDMETHODIMP GetSourcePosition(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight) override;
    STDMETHODIMP SetDefaultSourcePosition() override;
    STDMETHODIMP SetDestinationPosition(LONG Left, LONG Top, LONG Width, LONG Height) override;
    STDMETHODIMP GetDestinationPosition(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight) override;
    STDMETHODIMP SetDefaultDestinationPosition() override;
    STDMETHODIMP GetVideoSize(LONG* pWidth, LONG* pHeight) override;
    STDMETHODIMP GetVideoPaletteEntries(LONG StartIndex, LONG Entries, LONG* pRetrieved, LONG* pPalette) override;
    STDMETHODIMP GetCurrentImage(LONG* pBufferSize, LONG* pDIBImage) override;
    // S_OK means yes and S_FALSE no, here and in IsUsingDefaultDestination, so callers compare
    // with S_OK.
    STDMETHODIMP IsUsingDefaultSource() override;
    STDMETHODIMP IsUsingDefaultDestination() override;

protected:
    GUID CurrentTimeFormat() override { return m_timeFormat; }
    HRESULT IsOtherFormatSupported(const GUID& format) override;
    HRESULT ConvertOtherFormat(LONGLONG* pTarget, const GUID& targetFormat, LONGLONG source,
                               const GUID& sourceFormat) override;

private:
    // The pointer is a raw one: erasing an entry releases nothing by itself, so any reference held
    // for it has to be released explicitly.
    struct Entry {
        IBaseFilter* filter;
        std::u16string name;
    };
    // What the parameters mean depends on the code. They are wide enough for pointers, and
    // dropping an Event from the queue frees nothing they point to.
    struct Event {
        LONG code;
        LONG_PTR param1;
        LONG_PTR param2;
    };

    int FindEntry(IBaseFilter* pFilter) const;
    bool PinInGraph(IPin* pPin);
    // Filters downstream first: renderers and writers lead, sources trail.
    std::vector<IBaseFilter*> OrderedFilters();
    // Calls the state change on each filter in order, each bounded by the
    // time-out; a filter that does not answer in time fails the change.
    HRESULT ChangeState(FILTER_STATE target, REFERENCE_TIME tStart);
    void DisconnectAll(IBaseFilter* pFilter);
    void ChooseClock();
    void CountRenderers();
    void QueueEvent(LONG code, LONG_PTR p1, LONG_PTR p2);
    std::vector<IMediaSeeking*> Seekers();
    REFERENCE_TIME StreamTimeNow();
    // The compiler cannot check that riid belongs to I; a mismatched pair would give a pointer of
    // the wrong type.
    template <class I>
    I* FindVideo(REFIID riid);

    CCritSec m_lock;
    std::vector<Entry> m_filters;
    FILTER_STATE m_state;
    // A null clock is a valid setting in DirectShow and means running unsynchronised, so this
    // pointer alone cannot tell a clock declined from one not chosen yet.
    IReferenceClock* m_pClock;
    bool m_clockChosen;
    // In 100 ns units. Stream time is the clock's time less the start time given to Run: with a
    // start of 50,000,000 and the clock at 80,000,000, the stream is at 30,000,000, or 3 seconds.
    REFERENCE_TIME m_tStart;
    REFERENCE_TIME m_pausedAt;
    LONGLONG m_startPosition;
    double m_rate;
    GUID m_timeFormat;

    // A std::condition_variable waits only on a std::mutex, so m_lock could not serve here. This
    // mutex is not recursive: code that holds it must not call anything that locks it again.
    std::mutex m_eventMutex;
    std::condition_variable m_eventArrived;
    std::deque<Event> m_events;
    // Being a set, it holds a code once however often it is inserted, so a single erase undoes
    // repeated cancelling.
    std::set<LONG> m_cancelled;
    HANDLE m_hEventHandle;
    HWND m_notifyWindow;
    UINT m_notifyMessage;
    LONG_PTR m_notifyInstance;
    LONG m_notifyFlags;
    int m_renderers;
    int m_completed;
    // A set, so a second report carrying the same value adds no entry.
    std::set<LONG_PTR> m_completedBy;

    // The type is only declared here, which shared_ptr allows. Any other holder of the pointer
    // keeps the object alive after the graph is gone.
    std::shared_ptr<struct PendingCalls> m_pending;
};
