/*
 * Holds a set of filters and runs them as one stream: it connects their pins, switches them
 * between stopped, paused and running, gathers their events and merges their seeking. AddFilter
 * takes a reference to each filter; Run, Pause and Stop drive them through ChangeState, renderers
 * first. m_lock guards the filter list, clock and state, and nested calls take it again, so it has
 * to be recursive. m_eventMutex guards the event queue and completion counts; where both are held,
 * m_lock comes first. Window and video calls go to the first filter that has the interface.
 */
#include "FilterGraph.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "../WideText.h"
#include "SourceTable.h"
#include "SystemClock.h"
#include "plat/user.h"

using namespace platdshow;

namespace {

// In milliseconds, shared by all graphs of the process. It is atomic because it may be set while a
// graph is waiting; a wait that has begun keeps the limit it read.
std::atomic<DWORD> gStateTimeout{10000};

// The enumerator of the graph's filters (a snapshot, each AddRef'd).
class CEnumGraphFilters : public IEnumFilters {
public:
    // The vector brings borrowed pointers; the references added here are the ones the destructor
    // gives back. The count starts at 1, so the creator owns the enumerator without an AddRef.
    explicit CEnumGraphFilters(std::vector<IBaseFilter*> filters) : m_filters(std::move(filters)), m_pos(0), m_cRef(1)
    {
        for (IBaseFilter* f : m_filters)
            f->AddRef();
    }
    virtual ~CEnumGraphFilters()
    {
        for (IBaseFilter* f : m_filters)
            f->Release();
    }
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        CheckPointer(ppv, E_POINTER);
        if (riid == IID_IUnknown || riid == IID_IEnumFilters) {
            *ppv = static_cast<IEnumFilters*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++m_cRef); }
    STDMETHODIMP_(ULONG) Release() override
    {
        // The count is kept in a local because m_cRef is gone once the object has deleted itself.
        LONG c = --m_cRef;
        if (c == 0)
            delete this;
        return ULONG(c);
    }
    STDMETHODIMP Next(ULONG cFilters, IBaseFilter** ppFilter, ULONG* pcFetched) override
    {
        CheckPointer(ppFilter, E_POINTER);
        ULONG n = 0;
        // Each pointer handed out carries a reference for the caller to release. With 3 filters
        // left and cFilters 5, three are stored, the fetched count is 3 and the result is S_FALSE.
        while (n < cFilters && m_pos < m_filters.size()) {
            ppFilter[n] = m_filters[m_pos++];
            ppFilter[n]->AddRef();
            n++;
        }
        if (pcFetched != nullptr)
            *pcFetched = n;
        return n == cFilters ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG cFilters) override
    {
        // Skipping too far parks the position at the end. Landing exactly on the end is still a
        // success: from position 1, skipping 2 of 3 filters gives S_OK.
        if (m_pos + cFilters > m_filters.size()) {
            m_pos = m_filters.size();
            return S_FALSE;
        }
        m_pos += cFilters;
        return S_OK;
    }
    STDMETHODIMP Reset() override
    {
        m_pos = 0;
        return S_OK;
    }
    STDMETHODIMP Clone(IEnumFilters** ppEnum) override
    {
        CheckPointer(ppEnum, E_POINTER);
        // Copying m_filters copies bare pointers; the constructor adds the clone's own references,
        // so the two enumerators can be released in either order.
        auto* p = new (std::nothrow) CEnumGraphFilters(m_filters);
        if (p == nullptr)
            return E_OUTOFMEMORY;
        p->m_pos = m_pos;
        *ppEnum = p;
        return S_OK;
    }

private:
    std::vector<IBaseFilter*> m_filters;
    size_t m_pos;
    std::atomic<LONG> m_cRef;
};

// Pins of a filter, each AddRef'd (the caller releases them).
std::vector<IPin*> PinsOf(IBaseFilter* pFilter)
{
    std::vector<IPin*> pins;
    IEnumPins* pEnum = nullptr;
    // A filter that cannot list its pins is treated as having none; callers see an empty vector
    // and no error.
    if (FAILED(pFilter->EnumPins(&pEnum)) || pEnum == nullptr)
        return pins;
    IPin* pPin = nullptr;
    ULONG fetched = 0;
    // Next hands over a reference with each pin, and it moves into the vector. ReleaseAll has to
    // follow, or the pins leak.
    while (pEnum->Next(1, &pPin, &fetched) == S_OK && fetched == 1)
        pins.push_back(pPin);
    pEnum->Release();
    return pins;
}

void ReleaseAll(std::vector<IPin*>& pins)
{
    for (IPin* p : pins)
        p->Release();
    pins.clear();
}

PIN_DIRECTION DirectionOf(IPin* pPin)
{
    // A pin that fails to report its direction counts as an input, so it is not mistaken for an
    // output.
    PIN_DIRECTION dir = PINDIR_INPUT;
    pPin->QueryDirection(&dir);
    return dir;
}

IBaseFilter* FilterOfPin(IPin* pPin)
{
    PIN_INFO info{};
    if (FAILED(pPin->QueryPinInfo(&info)))
        return nullptr;
    // QueryPinInfo adds a reference to the filter. It is dropped here, so the returned pointer is
    // only borrowed; callers compare it with the entries of m_filters, which hold references of
    // their own.
    if (info.pFilter != nullptr)
        info.pFilter->Release();
    return info.pFilter;
}

} // namespace

// The state changes still running on their own threads. A filter that hangs
// keeps its thread; the graph waits for it at most once more when released.
struct PendingCalls {
    std::mutex mutex;
    std::condition_variable done;
    // Raised before a thread starts and lowered after its filter call has returned, so 0 means
    // that no thread is still inside a filter. The graph and its threads share the struct, so a
    // late thread can still lock it when the graph is gone.
    int running = 0;
};

extern "C" PLATDSHOW_API void PlatDShowSetStateChangeTimeout(DWORD dwMilliseconds)
{
    gStateTimeout = dwMilliseconds;
}

// The event is manual-reset and starts unsignalled: it stays set while events are queued and is
// reset by the calls that empty the queue. Unless SetSyncSource or SetDefaultSyncSource comes
// first, the clock is chosen at the first pause.
CFilterGraph::CFilterGraph(LPUNKNOWN pUnk, HRESULT*)
    : CUnknown(NAME("Filter graph"), pUnk), m_state(State_Stopped), m_pClock(nullptr), m_clockChosen(false),
      m_tStart(0), m_pausedAt(0), m_startPosition(0), m_rate(1.0), m_timeFormat(TIME_FORMAT_MEDIA_TIME),
      m_hEventHandle(CreateEvent(nullptr, TRUE, FALSE, nullptr)), m_notifyWindow(nullptr), m_notifyMessage(0),
      m_notifyInstance(0), m_notifyFlags(0), m_renderers(0), m_completed(0),
      m_pending(std::make_shared<PendingCalls>())
{
}

CFilterGraph::~CFilterGraph()
{
    // Filters have to be stopped before they are pulled apart. On a stopped graph this does
    // nothing, yet a thread from an earlier timeout may still be running, hence the wait below.
    Stop();
    {
        // Give a filter that hung once more the same time to finish.
        std::unique_lock<std::mutex> lock(m_pending->mutex);
        // With no thread left over the condition holds at once and nothing is delayed. After the
        // limit the teardown goes on; a thread still stuck keeps its own reference to its filter.
        m_pending->done.wait_for(lock, std::chrono::milliseconds(gStateTimeout.load()),
                                 [this] { return m_pending->running == 0; });
    }
    std::vector<Entry> filters;
    {
        CAutoLock lock(&m_lock);
        filters.swap(m_filters);
    }
    // Connections are broken in a pass of their own, while the graph still holds its references.
    // Releasing in the same loop could destroy a filter that a later one is still connected to.
    for (Entry& e : filters)
        DisconnectAll(e.filter);
    for (Entry& e : filters) {
        // The clock and the graph pointer are taken back before the reference goes, since the
        // filter may live on in other hands.
        e.filter->SetSyncSource(nullptr);
        e.filter->JoinFilterGraph(nullptr, nullptr);
        e.filter->Release();
    }
    if (m_pClock != nullptr)
        m_pClock->Release();
    if (m_hEventHandle != nullptr)
        CloseHandle(m_hEventHandle);
}

CUnknown* CFilterGraph::CreateInstance(LPUNKNOWN pUnk, HRESULT* phr)
{
    // The constructor leaves phr alone, so it is written only when allocation fails; the caller
    // has to start it with a success value.
    CUnknown* p = new (std::nothrow) CFilterGraph(pUnk, phr);
    if (p == nullptr && phr != nullptr)
        *phr = E_OUTOFMEMORY;
    return p;
}

HRESULT CFilterGraph::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    // The cast goes by way of IFilterGraph2, as in AddFilter, so a filter told of its graph and a
    // client asking for IFilterGraph get the same pointer.
    if (riid == IID_IFilterGraph)
        return GetInterface(static_cast<IFilterGraph*>(static_cast<IFilterGraph2*>(this)), ppv);
    if (riid == IID_IGraphBuilder)
        return GetInterface(static_cast<IGraphBuilder*>(this), ppv);
    if (riid == IID_IFilterGraph2)
        return GetInterface(static_cast<IFilterGraph2*>(this), ppv);
    if (riid == IID_IMediaControl)
        return GetInterface(static_cast<IMediaControl*>(this), ppv);
    if (riid == IID_IMediaEvent)
        return GetInterface(static_cast<IMediaEvent*>(this), ppv);
    if (riid == IID_IMediaEventEx)
        return GetInterface(static_cast<IMediaEventEx*>(this), ppv);
    if (riid == IID_IMediaEventSink)
        return GetInterface(static_cast<IMediaEventSink*>(this), ppv);
    if (riid == IID_IMediaSeeking)
        return GetInterface(static_cast<IMediaSeeking*>(this), ppv);
    if (riid == IID_IMediaPosition)
        return GetInterface(static_cast<IMediaPosition*>(this), ppv);
    if (riid == IID_IMediaFilter)
        return GetInterface(static_cast<IMediaFilter*>(this), ppv);
    if (riid == IID_IPersist)
        return GetInterface(static_cast<IPersist*>(this), ppv);
    if (riid == IID_IVideoWindow)
        return GetInterface(static_cast<IVideoWindow*>(this), ppv);
    if (riid == IID_IBasicVideo)
        return GetInterface(static_cast<IBasicVideo*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

int CFilterGraph::FindEntry(IBaseFilter* pFilter) const
{
    // Compares bare pointers, so a filter has to be asked for by the pointer given to AddFilter.
    // Null gives -1, since AddFilter refuses null. The index holds only while m_lock is held.
    for (size_t i = 0; i < m_filters.size(); ++i) {
        if (m_filters[i].filter == pFilter)
            return int(i);
    }
    return -1;
}

bool CFilterGraph::PinInGraph(IPin* pPin)
{
    IBaseFilter* pFilter = FilterOfPin(pPin);
    return pFilter != nullptr && FindEntry(pFilter) >= 0;
}

// ---- IFilterGraph ----

STDMETHODIMP CFilterGraph::AddFilter(IBaseFilter* pFilter, LPCWSTR pName)
{
    CheckPointer(pFilter, E_POINTER);
    CAutoLock lock(&m_lock);
    if (FindEntry(pFilter) >= 0)
        return VFW_E_DUPLICATE_NAME;
    std::u16string base = (pName != nullptr && pName[0] != 0) ? std::u16string(pName) : std::u16string(u"Filter");
    // Six characters are held back: five for a suffix such as " 0001" and one for the terminator.
    // The cut is made even if no number turns out to be needed.
    if (base.size() > MAX_FILTER_NAME - 6)
        base.resize(MAX_FILTER_NAME - 6);
    std::u16string name = base;
    HRESULT result = S_OK;
    // With "Filter" and "Filter 0001" present, round 1 turns "Filter" into "Filter 0001", round 2
    // makes "Filter 0002" and round 3 finds it free. VFW_S_DUPLICATE_NAME is a success code, so
    // callers must not compare with S_OK.
    for (int n = 1; n < 10000; ++n) {
        bool taken = false;
        for (const Entry& e : m_filters)
            taken = taken || e.name == name;
        if (!taken)
            break;
        // A name in use gets a number: "Name 0001".
        char digits[8];
        snprintf(digits, sizeof(digits), " %04d", n);
        name = base + Utf8ToWide(digits);
        result = VFW_S_DUPLICATE_NAME;
    }
    // The filter is told first and listed only if it accepts, so a refusal leaves nothing to undo.
    // It receives the final name, which may differ from pName.
    HRESULT hr = pFilter->JoinFilterGraph(static_cast<IFilterGraph*>(static_cast<IFilterGraph2*>(this)), name.c_str());
    if (FAILED(hr))
        return hr;
    pFilter->AddRef();
    m_filters.push_back({pFilter, name});
    // Without a clock so far, the filter gets one later from ChooseClock or SetSyncSource.
    if (m_pClock != nullptr)
        pFilter->SetSyncSource(m_pClock);
    return result;
}

void CFilterGraph::DisconnectAll(IBaseFilter* pFilter)
{
    // Each pin keeps its own side of a connection, so both ends are disconnected. The peer has to
    // be fetched before pPin lets go, as ConnectedTo could not name it afterwards.
    std::vector<IPin*> pins = PinsOf(pFilter);
    for (IPin* pPin : pins) {
        IPin* pPeer = nullptr;
        if (SUCCEEDED(pPin->ConnectedTo(&pPeer)) && pPeer != nullptr) {
            pPeer->Disconnect();
            pPeer->Release();
        }
        pPin->Disconnect();
    }
    ReleaseAll(pins);
}

STDMETHODIMP CFilterGraph::RemoveFilter(IBaseFilter* pFilter)
{
    CheckPointer(pFilter, E_POINTER);
    CAutoLock lock(&m_lock);
    int i = FindEntry(pFilter);
    if (i < 0)
        return VFW_E_NOT_FOUND;
    if (m_state != State_Stopped) {
        // A filter leaves a running graph stopped.
        pFilter->Stop();
    }
    // The graph's Release has to come last because it may destroy the filter; the calls before it
    // still use pFilter.
    DisconnectAll(pFilter);
    m_filters.erase(m_filters.begin() + i);
    pFilter->SetSyncSource(nullptr);
    pFilter->JoinFilterGraph(nullptr, nullptr);
    pFilter->Release();
    return S_OK;
}

STDMETHODIMP CFilterGraph::EnumFilters(IEnumFilters** ppEnum)
{
    CheckPointer(ppEnum, E_POINTER);
    CAutoLock lock(&m_lock);
    // Filters added or removed later do not disturb a walk in progress, and a removed filter lives
    // until the enumerator is released. The lock keeps these borrowed pointers valid until the
    // constructor has added its references.
    std::vector<IBaseFilter*> filters;
    for (const Entry& e : m_filters)
        filters.push_back(e.filter);
    *ppEnum = new (std::nothrow) CEnumGraphFilters(std::move(filters));
    return *ppEnum == nullptr ? E_OUTOFMEMORY : S_OK;
}

STDMETHODIMP CFilterGraph::FindFilterByName(LPCWSTR pName, IBaseFilter** ppFilter)
{
    CheckPointer(ppFilter, E_POINTER);
    *ppFilter = nullptr;
    CheckPointer(pName, E_POINTER);
    CAutoLock lock(&m_lock);
    for (const Entry& e : m_filters) {
        // An exact, case-sensitive match with the name AddFilter settled on, so a shortened or
        // numbered name has to be asked for in that form.
        if (e.name == pName) {
            *ppFilter = e.filter;
            e.filter->AddRef();
            return S_OK;
        }
    }
    return VFW_E_NOT_FOUND;
}

STDMETHODIMP CFilterGraph::ConnectDirect(IPin* ppinOut, IPin* ppinIn, const AM_MEDIA_TYPE* pmt)
{
    CheckPointer(ppinOut, E_POINTER);
    CheckPointer(ppinIn, E_POINTER);
    CAutoLock lock(&m_lock);
    // A pin whose filter cannot be determined counts as outside the graph. A null pmt leaves the
    // choice of media type to the pins.
    if (!PinInGraph(ppinOut) || !PinInGraph(ppinIn))
        return VFW_E_NOT_IN_GRAPH;
    if (DirectionOf(ppinOut) != PINDIR_OUTPUT || DirectionOf(ppinIn) != PINDIR_INPUT)
        return VFW_E_INVALID_DIRECTION;
    return ppinOut->Connect(ppinIn, pmt);
}

STDMETHODIMP CFilterGraph::Reconnect(IPin* ppin) { return ReconnectEx(ppin, nullptr); }

STDMETHODIMP CFilterGraph::ReconnectEx(IPin* ppin, const AM_MEDIA_TYPE* pmt)
{
    CheckPointer(ppin, E_POINTER);
    CAutoLock lock(&m_lock);
    if (m_state != State_Stopped)
        return VFW_E_NOT_STOPPED;
    if (!PinInGraph(ppin))
        return VFW_E_NOT_IN_GRAPH;
    IPin* pPeer = nullptr;
    if (FAILED(ppin->ConnectedTo(&pPeer)) || pPeer == nullptr)
        return VFW_E_NOT_CONNECTED;
    // ppin may be either end, but Connect is called on the output pin, so the two are sorted by
    // direction. pOut and pIn add no references; the one to release is pPeer.
    IPin* pOut = DirectionOf(ppin) == PINDIR_OUTPUT ? ppin : pPeer;
    IPin* pIn = pOut == ppin ? pPeer : ppin;
    CMediaType oldType;
    AM_MEDIA_TYPE current{};
    // The type is saved before the pins part, as it cannot be asked for afterwards. CMediaType
    // makes its own copy of the format block, so the block in current is freed here.
    if (SUCCEEDED(pOut->ConnectionMediaType(&current))) {
        oldType = current;
        FreeMediaType(current);
    }
    pOut->Disconnect();
    pIn->Disconnect();
    HRESULT hr = pOut->Connect(pIn, pmt);
    // The caller still gets the failure of the new connection, even when the old one is restored.
    if (FAILED(hr) && oldType.IsValid()) {
        // Put the old connection back rather than leave the pins apart.
        pOut->Connect(pIn, &oldType);
    }
    pPeer->Release();
    return hr;
}

STDMETHODIMP CFilterGraph::Disconnect(IPin* ppin)
{
    CheckPointer(ppin, E_POINTER);
    return ppin->Disconnect();
}

STDMETHODIMP CFilterGraph::SetDefaultSyncSource()
{
    CAutoLock lock(&m_lock);
    // ChooseClock returns early while m_clockChosen is set and overwrites m_pClock without
    // releasing it, so both are cleared first. A clock given to SetSyncSource is dropped here too.
    m_clockChosen = false;
    if (m_pClock != nullptr) {
        m_pClock->Release();
        m_pClock = nullptr;
    }
    ChooseClock();
    return S_OK;
}

void CFilterGraph::ChooseClock()
{
    if (m_clockChosen)
        return;
    // Set even when no clock is found: the choice is made once, and filters added later do not
    // change it.
    m_clockChosen = true;
    IReferenceClock* pClock = nullptr;
    // A renderer's clock first (the audio renderer), then the system clock.
    for (const Entry& e : m_filters) {
        std::vector<IPin*> pins = PinsOf(e.filter);
        bool hasOutput = false;
        for (IPin* p : pins)
            hasOutput = hasOutput || DirectionOf(p) == PINDIR_OUTPUT;
        ReleaseAll(pins);
        // The first filter without output pins that has a clock wins, in the order of adding. The
        // reference from QueryInterface passes on to m_pClock.
        if (!hasOutput &&
            SUCCEEDED(e.filter->QueryInterface(IID_IReferenceClock, reinterpret_cast<void**>(&pClock))))
            break;
        pClock = nullptr;
    }
    // If the system clock cannot be created either, m_pClock stays null, and Run and StreamTimeNow
    // read CSystemClock::Now directly.
    if (pClock == nullptr && FAILED(PlatCreateSystemClock(&pClock)))
        pClock = nullptr;
    m_pClock = pClock;
    for (const Entry& e : m_filters)
        e.filter->SetSyncSource(m_pClock);
}

STDMETHODIMP CFilterGraph::Connect(IPin* ppinOut, IPin* ppinIn)
{
    // Only direct connections: the graph never inserts filters.
    HRESULT hr = ConnectDirect(ppinOut, ppinIn, nullptr);
    return hr;
}

STDMETHODIMP CFilterGraph::Render(IPin*) { return E_NOTIMPL; }

STDMETHODIMP CFilterGraph::RenderFile(LPCWSTR, LPCWSTR) { return E_NOTIMPL; }

STDMETHODIMP CFilterGraph::AddSourceFilter(LPCWSTR lpcwstrFileName, LPCWSTR lpcwstrFilterName,
                                           IBaseFilter** ppFilter)
{
    CheckPointer(ppFilter, E_POINTER);
    *ppFilter = nullptr;
    CheckPointer(lpcwstrFileName, E_POINTER);
    CLSID clsid;
    HRESULT hr = PlatFindSourceFilter(lpcwstrFileName, &clsid);
    if (FAILED(hr))
        return hr;
    IBaseFilter* pFilter = nullptr;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reinterpret_cast<void**>(&pFilter));
    if (FAILED(hr))
        return VFW_E_CANNOT_LOAD_SOURCE_FILTER;
    IFileSourceFilter* pSource = nullptr;
    hr = pFilter->QueryInterface(IID_IFileSourceFilter, reinterpret_cast<void**>(&pSource));
    if (FAILED(hr)) {
        pFilter->Release();
        return VFW_E_CANNOT_LOAD_SOURCE_FILTER;
    }
    // The filter joins before its file is loaded. If Load fails, RemoveFilter gives up the graph's
    // reference and the Release below the one from creation. On success that second reference
    // becomes the caller's, and VFW_S_DUPLICATE_NAME is passed on.
    hr = AddFilter(pFilter, lpcwstrFilterName != nullptr ? lpcwstrFilterName : lpcwstrFileName);
    if (SUCCEEDED(hr)) {
        HRESULT hrLoad = pSource->Load(lpcwstrFileName, nullptr);
        if (FAILED(hrLoad)) {
            RemoveFilter(pFilter);
            hr = hrLoad;
        }
    }
    pSource->Release();
    if (FAILED(hr)) {
        pFilter->Release();
        return hr;
    }
    *ppFilter = pFilter;
    return hr;
}

STDMETHODIMP CFilterGraph::SetLogFile(DWORD_PTR) { return S_OK; }

STDMETHODIMP CFilterGraph::Abort() { return S_OK; }

STDMETHODIMP CFilterGraph::ShouldOperationContinue() { return S_OK; }

STDMETHODIMP CFilterGraph::AddSourceFilterForMoniker(IMoniker* pMoniker, IBindCtx* pCtx, LPCWSTR lpcwstrFilterName,
                                                     IBaseFilter** ppFilter)
{
    CheckPointer(pMoniker, E_POINTER);
    CheckPointer(ppFilter, E_POINTER);
    *ppFilter = nullptr;
    IBaseFilter* pFilter = nullptr;
    HRESULT hr = pMoniker->BindToObject(pCtx, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&pFilter));
    if (FAILED(hr))
        return hr;
    // On success the reference from BindToObject goes to the caller; the graph holds another of
    // its own.
    hr = AddFilter(pFilter, lpcwstrFilterName);
    if (FAILED(hr)) {
        pFilter->Release();
        return hr;
    }
    *ppFilter = pFilter;
    return hr;
}

STDMETHODIMP CFilterGraph::RenderEx(IPin*, DWORD, DWORD*) { return E_NOTIMPL; }

// ---- IDispatch ----

STDMETHODIMP CFilterGraph::GetTypeInfoCount(UINT* pctinfo)
{
    // Zero tells automation clients that there is no type information, in keeping with E_NOTIMPL
    // from the three methods below.
    CheckPointer(pctinfo, E_POINTER);
    *pctinfo = 0;
    return S_OK;
}

STDMETHODIMP CFilterGraph::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

STDMETHODIMP CFilterGraph::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

STDMETHODIMP CFilterGraph::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)
{
    return E_NOTIMPL;
}

// ---- state ----

std::vector<IBaseFilter*> CFilterGraph::OrderedFilters()
{
    // Downstream of each filter: the filters its connected outputs feed.
    const size_t n = m_filters.size();
    // Holds positions in m_filters, not pointers. The caller has to hold m_lock, both for these
    // positions and for the borrowed pointers that are returned.
    std::vector<std::vector<size_t>> downstream(n);
    for (size_t i = 0; i < n; ++i) {
        std::vector<IPin*> pins = PinsOf(m_filters[i].filter);
        for (IPin* p : pins) {
            if (DirectionOf(p) != PINDIR_OUTPUT)
                continue;
            IPin* pPeer = nullptr;
            if (SUCCEEDED(p->ConnectedTo(&pPeer)) && pPeer != nullptr) {
                // A peer outside the graph gives -1 and does not affect the order. A filter
                // connected to itself is left out, since it would wait for itself and never be
                // ready.
                int j = FindEntry(FilterOfPin(pPeer));
                if (j >= 0 && size_t(j) != i)
                    downstream[i].push_back(size_t(j));
                pPeer->Release();
            }
        }
        ReleaseAll(pins);
    }
    std::vector<IBaseFilter*> order;
    std::vector<bool> placed(n, false);
    // A filter is placed once the filters it feeds are placed. With source 0 feeding decoder 1
    // feeding renderer 2, round 0 places 2, round 1 places 1 and round 2 places 0. The round limit
    // ends the search when connections form a loop.
    for (size_t round = 0; order.size() < n && round <= n; ++round) {
        for (size_t i = 0; i < n; ++i) {
            if (placed[i])
                continue;
            bool ready = true;
            for (size_t j : downstream[i])
                ready = ready && placed[j];
            if (ready) {
                placed[i] = true;
                order.push_back(m_filters[i].filter);
            }
        }
    }
    // Filters held back by a loop are appended in list order, so a state change still reaches
    // them.
    for (size_t i = 0; i < n; ++i) {
        if (!placed[i])
            order.push_back(m_filters[i].filter);
    }
    return order;
}

HRESULT CFilterGraph::ChangeState(FILTER_STATE target, REFERENCE_TIME tStart)
{
    HRESULT result = S_OK;
    // Receivers are switched before the filters that feed them, so a filter that starts to deliver
    // finds them already called.
    for (IBaseFilter* pFilter : OrderedFilters()) {
        // Each call runs on a thread of its own so that a filter that does
        // not return cannot hold the graph.
        struct Call {
            std::mutex mutex;
            std::condition_variable done;
            bool finished = false;
            HRESULT hr = E_FAIL;
        };
        // Shared with the thread because the loop moves on after a timeout, while the thread still
        // needs valid memory for its result.
        auto call = std::make_shared<Call>();
        auto pending = m_pending;
        {
            std::lock_guard<std::mutex> lock(pending->mutex);
            pending->running++;
        }
        // The thread needs its own reference: after a timeout the filter may be removed from the
        // graph while the call is still running.
        pFilter->AddRef();
        std::thread([call, pending, pFilter, target, tStart] {
            // Filters may create objects while they change state.
            HRESULT hrInit = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            // The thread that asked for the change holds m_lock meanwhile, so a filter calling a
            // graph method that needs it waits until the change ends or times out. Notify takes
            // only m_eventMutex and is not held up by this.
            HRESULT hr = target == State_Stopped  ? pFilter->Stop()
                         : target == State_Paused ? pFilter->Pause()
                                                  : pFilter->Run(tStart);
            // Released before CoUninitialize, since this may be the last reference and the
            // filter's destructor may use COM.
            pFilter->Release();
            if (SUCCEEDED(hrInit))
                CoUninitialize();
            {
                std::lock_guard<std::mutex> lock(call->mutex);
                call->hr = hr;
                call->finished = true;
            }
            call->done.notify_all();
            {
                std::lock_guard<std::mutex> lock(pending->mutex);
                pending->running--;
            }
            pending->done.notify_all();
        }).detach();
        // While waiting, messages sent to this thread are handled, so that a
        // filter whose state change talks to a window of this thread goes on.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(gStateTimeout.load());
        bool finished = false;
        HRESULT hr = S_OK;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(call->mutex);
                call->done.wait_for(lock, std::chrono::milliseconds(10), [&call] { return call->finished; });
                finished = call->finished;
                hr = call->hr;
            }
            if (finished || std::chrono::steady_clock::now() >= deadline)
                break;
            MSG msg;
            // PeekMessageA delivers sent messages even with PM_NOREMOVE, while posted ones stay
            // queued for the application's own loop.
            PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
        }
        if (!finished) {
            // The first error is the one reported, and the remaining filters are still switched,
            // so one failure does not leave them in the old state.
            if (SUCCEEDED(result))
                result = VFW_E_TIMEOUT;
            continue;
        }
        if (FAILED(hr) && SUCCEEDED(result))
            result = hr;
    }
    return result;
}

void CFilterGraph::CountRenderers()
{
    int renderers = 0;
    for (const Entry& e : m_filters) {
        std::vector<IPin*> pins = PinsOf(e.filter);
        bool hasOutput = false;
        bool hasInput = false;
        for (IPin* p : pins) {
            if (DirectionOf(p) == PINDIR_OUTPUT)
                hasOutput = true;
            else
                hasInput = true;
        }
        ReleaseAll(pins);
        // Unlike in ChooseClock, a filter without pins does not count: it would never report
        // completion, and Notify would wait for it in vain.
        if (hasInput && !hasOutput)
            renderers++;
    }
    // Taken only after the pin walk, so no filter code runs under this mutex. The earlier reports
    // are dropped together with the old count.
    std::lock_guard<std::mutex> lock(m_eventMutex);
    m_renderers = renderers;
    m_completed = 0;
    m_completedBy.clear();
}

REFERENCE_TIME CFilterGraph::StreamTimeNow()
{
    if (m_state == State_Stopped)
        return 0;
    if (m_state == State_Paused)
        return m_pausedAt;
    // Preset so that a missing clock, or one that fails without writing, still gives a time. Run
    // reads the time in the same way; the difference means something only because both use the
    // same source.
    REFERENCE_TIME now = CSystemClock::Now();
    if (m_pClock != nullptr)
        m_pClock->GetTime(&now);
    return now - m_tStart;
}

STDMETHODIMP CFilterGraph::Run()
{
    CAutoLock lock(&m_lock);
    if (m_state == State_Running)
        return S_OK;
    HRESULT hr = S_OK;
    // Filters pass through paused on the way to running, so the clock choice and the renderer
    // count happen in Pause alone. If that fails, Run ends with the graph marked as paused.
    if (m_state == State_Stopped) {
        hr = Pause();
        if (FAILED(hr))
            return hr;
    }
    // Resuming at clock time 50 s with 3 s already played sets m_tStart to 47 s, so at clock time
    // 52 s StreamTimeNow gives 5 s.
    REFERENCE_TIME now = CSystemClock::Now();
    if (m_pClock != nullptr)
        m_pClock->GetTime(&now);
    // Stream time goes on from where the pause left it (0 after a stop).
    m_tStart = now - m_pausedAt;
    hr = ChangeState(State_Running, m_tStart);
    // Recorded even if a filter failed or timed out; otherwise a later Stop could return early
    // without reaching the filters that did start.
    m_state = State_Running;
    return FAILED(hr) ? hr : S_OK;
}

STDMETHODIMP CFilterGraph::Pause()
{
    CAutoLock lock(&m_lock);
    if (m_state == State_Paused)
        return S_OK;
    if (m_state == State_Stopped) {
        // Both steps come before the filters are called. A renderer may report EC_COMPLETE during
        // the change, and counting afterwards would wipe that report.
        ChooseClock();
        CountRenderers();
        m_pausedAt = 0;
    } else {
        // Has to be read while m_state still says running; once it says paused, StreamTimeNow
        // would return the old m_pausedAt.
        m_pausedAt = StreamTimeNow();
    }
    HRESULT hr = ChangeState(State_Paused, 0);
    m_state = State_Paused;
    return FAILED(hr) ? hr : S_OK;
}

STDMETHODIMP CFilterGraph::Stop()
{
    CAutoLock lock(&m_lock);
    if (m_state == State_Stopped)
        return S_OK;
    HRESULT hr = ChangeState(State_Stopped, 0);
    m_state = State_Stopped;
    // m_startPosition is kept, so after a stop the position reported in media time goes back to
    // the last seek target.
    m_pausedAt = 0;
    return hr;
}

STDMETHODIMP CFilterGraph::StopWhenReady()
{
    CAutoLock lock(&m_lock);
    if (m_state == State_Stopped)
        return S_FALSE;
    return Stop();
}

STDMETHODIMP CFilterGraph::GetState(LONG msTimeout, OAFilterState* pfs)
{
    CheckPointer(pfs, E_POINTER);
    FILTER_STATE fs = State_Stopped;
    HRESULT hr = GetState(DWORD(msTimeout < 0 ? 0 : msTimeout), &fs);
    *pfs = OAFilterState(fs);
    return hr;
}

STDMETHODIMP CFilterGraph::GetState(DWORD dwMilliSecsTimeout, FILTER_STATE* State)
{
    CheckPointer(State, E_POINTER);
    // Filters are referenced under the lock but asked outside it, since each may wait for the
    // whole timeout and would block other calls. The state returned is the graph's own; the
    // filters only affect the result code.
    std::vector<IBaseFilter*> filters;
    {
        CAutoLock lock(&m_lock);
        *State = m_state;
        for (const Entry& e : m_filters) {
            e.filter->AddRef();
            filters.push_back(e.filter);
        }
    }
    HRESULT result = S_OK;
    for (IBaseFilter* f : filters) {
        FILTER_STATE fs;
        HRESULT hr = f->GetState(dwMilliSecsTimeout, &fs);
        // A failure outranks a change still under way: the intermediate code is a success code, so
        // a later failure replaces it, but it does not replace a failure.
        if (hr == VFW_S_STATE_INTERMEDIATE && result == S_OK)
            result = VFW_S_STATE_INTERMEDIATE;
        else if (FAILED(hr) && SUCCEEDED(result))
            result = hr;
        f->Release();
    }
    return result;
}

STDMETHODIMP CFilterGraph::RenderFile(BSTR) { return E_NOTIMPL; }

STDMETHODIMP CFilterGraph::AddSourceFilter(BSTR, IDispatch**) { return E_NOTIMPL; }

STDMETHODIMP CFilterGraph::get_FilterCollection(IDispatch**) { return E_NOTIMPL; }

STDMETHODIMP CFilterGraph::get_RegFilterCollection(IDispatch**) { return E_NOTIMPL; }

STDMETHODIMP CFilterGraph::GetClassID(CLSID* pClassID)
{
    CheckPointer(pClassID, E_POINTER);
    *pClassID = CLSID_FilterGraph;
    return S_OK;
}

// The start time given is not used; Run() works out its own from the clock and the paused stream
// time.
STDMETHODIMP CFilterGraph::Run(REFERENCE_TIME) { return Run(); }

STDMETHODIMP CFilterGraph::SetSyncSource(IReferenceClock* pClock)
{
    CAutoLock lock(&m_lock);
    if (m_state != State_Stopped)
        return VFW_E_NOT_STOPPED;
    // AddRef comes before Release so that passing in the clock already held cannot destroy it.
    if (pClock != nullptr)
        pClock->AddRef();
    if (m_pClock != nullptr)
        m_pClock->Release();
    m_pClock = pClock;
    // Null counts as a choice too: ChooseClock then leaves the graph without a clock until
    // SetDefaultSyncSource is called.
    m_clockChosen = true;
    for (const Entry& e : m_filters)
        e.filter->SetSyncSource(m_pClock);
    return S_OK;
}

STDMETHODIMP CFilterGraph::GetSyncSource(IReferenceClock** pClock)
{
    CheckPointer(pClock, E_POINTER);
    CAutoLock lock(&m_lock);
    *pClock = m_pClock;
    // A graph without a clock gives null with S_OK, so callers have to test the pointer.
    if (m_pClock != nullptr)
        m_pClock->AddRef();
    return S_OK;
}

// ---- events ----

void CFilterGraph::QueueEvent(LONG code, LONG_PTR p1, LONG_PTR p2)
{
    HWND hwnd = nullptr;
    UINT msg = 0;
    LONG_PTR instance = 0;
    {
        // The handle is set under the same mutex as the push. Otherwise a reader could empty the
        // queue in between and leave it signalled with nothing to read. The mutex is not
        // recursive, so callers must have released it.
        std::lock_guard<std::mutex> lock(m_eventMutex);
        // The event is dropped here, not kept for later.
        if (m_notifyFlags & AM_MEDIAEVENT_NONOTIFY)
            return;
        m_events.push_back({code, p1, p2});
        SetEvent(m_hEventHandle);
        hwnd = m_notifyWindow;
        msg = m_notifyMessage;
        instance = m_notifyInstance;
    }
    m_eventArrived.notify_all();
    // Posted, not sent, so the reporting thread does not wait for the window's thread. There is
    // one message for each event.
    if (hwnd != nullptr)
        PostMessage(hwnd, msg, 0, instance);
}

STDMETHODIMP CFilterGraph::Notify(LONG EventCode, LONG_PTR EventParam1, LONG_PTR EventParam2)
{
    if (EventCode == EC_COMPLETE) {
        bool all = false;
        {
            std::lock_guard<std::mutex> lock(m_eventMutex);
            // After CancelDefaultHandling(EC_COMPLETE) each report skips this block and is queued
            // unchanged, with its EventParam2.
            if (m_cancelled.count(EC_COMPLETE) == 0) {
                // One completion when every renderer has reported; a
                // renderer that reports twice counts once.
                if (EventParam2 != 0 && !m_completedBy.insert(EventParam2).second)
                    return S_OK;
                // With 2 renderers the first report makes the count 1 and is swallowed; the second
                // makes it 2 and is queued with EventParam2 cleared. A report with EventParam2
                // zero cannot be matched to an earlier one and counts each time.
                m_completed++;
                all = m_completed >= m_renderers;
                if (!all)
                    return S_OK;
                EventParam2 = 0;
            }
        }
        (void)all;
    } else if (EventCode == EC_REPAINT || EventCode == EC_NEED_RESTART || EventCode == EC_CLOCK_CHANGED) {
        std::lock_guard<std::mutex> lock(m_eventMutex);
        // Unless cancelled, these codes end here and do not reach the queue.
        if (m_cancelled.count(EventCode) == 0)
            return S_OK;
    }
    QueueEvent(EventCode, EventParam1, EventParam2);
    return S_OK;
}

STDMETHODIMP CFilterGraph::GetEventHandle(OAEVENT* hEvent)
{
    // The handle stays the graph's property. Callers may wait on it but must not close it, since
    // the destructor does.
    CheckPointer(hEvent, E_POINTER);
    *hEvent = reinterpret_cast<OAEVENT>(m_hEventHandle);
    return S_OK;
}

STDMETHODIMP CFilterGraph::GetEvent(LONG* lEventCode, LONG_PTR* lParam1, LONG_PTR* lParam2, LONG msTimeout)
{
    CheckPointer(lEventCode, E_POINTER);
    CheckPointer(lParam1, E_POINTER);
    CheckPointer(lParam2, E_POINTER);
    std::unique_lock<std::mutex> lock(m_eventMutex);
    // Rechecked at each wake-up, as the wait may end without cause or another reader may have
    // taken the event. A negative timeout waits without limit; 0 only looks.
    auto ready = [this] { return !m_events.empty(); };
    if (msTimeout < 0)
        m_eventArrived.wait(lock, ready);
    else
        m_eventArrived.wait_for(lock, std::chrono::milliseconds(msTimeout), ready);
    if (m_events.empty()) {
        *lEventCode = 0;
        *lParam1 = 0;
        *lParam2 = 0;
        return E_ABORT;
    }
    Event e = m_events.front();
    m_events.pop_front();
    // Reset only when the last event is gone, so a client waiting on the handle is woken again for
    // the rest.
    if (m_events.empty())
        ResetEvent(m_hEventHandle);
    *lEventCode = e.code;
    *lParam1 = e.param1;
    *lParam2 = e.param2;
    return S_OK;
}

STDMETHODIMP CFilterGraph::WaitForCompletion(LONG msTimeout, LONG* pEvCode)
{
    CheckPointer(pEvCode, E_POINTER);
    *pEvCode = 0;
    std::unique_lock<std::mutex> lock(m_eventMutex);
    // Finds the first event that ends playback; events before it stay queued for GetEvent. The
    // search is repeated after the wait, and the mutex is held from there to the erase, so the
    // iterator stays valid.
    auto find = [this] {
        for (auto it = m_events.begin(); it != m_events.end(); ++it) {
            if (it->code == EC_COMPLETE || it->code == EC_ERRORABORT || it->code == EC_USERABORT)
                return it;
        }
        return m_events.end();
    };
    auto ready = [&] { return find() != m_events.end(); };
    if (msTimeout < 0)
        m_eventArrived.wait(lock, ready);
    else
        m_eventArrived.wait_for(lock, std::chrono::milliseconds(msTimeout), ready);
    auto it = find();
    if (it == m_events.end())
        return E_ABORT;
    *pEvCode = it->code;
    m_events.erase(it);
    if (m_events.empty())
        ResetEvent(m_hEventHandle);
    return S_OK;
}

STDMETHODIMP CFilterGraph::CancelDefaultHandling(LONG lEvCode)
{
    std::lock_guard<std::mutex> lock(m_eventMutex);
    // Notify looks up only EC_COMPLETE, EC_REPAINT, EC_NEED_RESTART and EC_CLOCK_CHANGED; other
    // codes can be stored here without effect.
    m_cancelled.insert(lEvCode);
    return S_OK;
}

STDMETHODIMP CFilterGraph::RestoreDefaultHandling(LONG lEvCode)
{
    std::lock_guard<std::mutex> lock(m_eventMutex);
    m_cancelled.erase(lEvCode);
    return S_OK;
}

STDMETHODIMP CFilterGraph::FreeEventParams(LONG, LONG_PTR, LONG_PTR) { return S_OK; }

STDMETHODIMP CFilterGraph::SetNotifyWindow(OAHWND hwnd, LONG lMsg, LONG_PTR lInstanceData)
{
    size_t pending = 0;
    {
        std::lock_guard<std::mutex> lock(m_eventMutex);
        m_notifyWindow = reinterpret_cast<HWND>(hwnd);
        m_notifyMessage = UINT(lMsg);
        m_notifyInstance = lInstanceData;
        // Counted under the mutex and posted outside it: 3 waiting events give 3 messages, as if
        // QueueEvent had just announced them. A null window ends the messages.
        pending = hwnd != 0 ? m_events.size() : 0;
    }
    // Events already waiting are announced too.
    for (size_t i = 0; i < pending; ++i)
        PostMessage(reinterpret_cast<HWND>(hwnd), UINT(lMsg), 0, lInstanceData);
    return S_OK;
}

STDMETHODIMP CFilterGraph::SetNotifyFlags(LONG lNoNotifyFlags)
{
    if (lNoNotifyFlags != 0 && lNoNotifyFlags != AM_MEDIAEVENT_NONOTIFY)
        return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(m_eventMutex);
    m_notifyFlags = lNoNotifyFlags;
    // Turning notification off also discards what is queued, and the handle is reset to match.
    // Turning it on again brings nothing back.
    if (lNoNotifyFlags != 0) {
        m_events.clear();
        ResetEvent(m_hEventHandle);
    }
    return S_OK;
}

STDMETHODIMP CFilterGraph::GetNotifyFlags(LONG* lplNoNotifyFlags)
{
    CheckPointer(lplNoNotifyFlags, E_POINTER);
    std::lock_guard<std::mutex> lock(m_eventMutex);
    *lplNoNotifyFlags = m_notifyFlags;
    return S_OK;
}

// ---- seeking ----

std::vector<IMediaSeeking*> CFilterGraph::Seekers()
{
    // The renderers' seeking (they pass it upstream); without renderers
    // any filter that seeks.
    std::vector<IMediaSeeking*> sinks;
    // Pointers in both lists carry a reference from QueryInterface. Those in the returned list
    // pass to the caller, who gives them back with ReleaseSeekers; the list not used is released
    // here.
    std::vector<IMediaSeeking*> others;
    for (const Entry& e : m_filters) {
        IMediaSeeking* pMS = nullptr;
        if (FAILED(e.filter->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&pMS))))
            continue;
        std::vector<IPin*> pins = PinsOf(e.filter);
        bool hasOutput = false;
        for (IPin* p : pins)
            hasOutput = hasOutput || DirectionOf(p) == PINDIR_OUTPUT;
        ReleaseAll(pins);
        (hasOutput ? others : sinks).push_back(pMS);
    }
    if (sinks.empty())
        return others;
    for (IMediaSeeking* p : others)
        p->Release();
    return sinks;
}

namespace {
void ReleaseSeekers(std::vector<IMediaSeeking*>& seekers)
{
    for (IMediaSeeking* p : seekers)
        p->Release();
    seekers.clear();
}
} // namespace

STDMETHODIMP CFilterGraph::GetCapabilities(DWORD* pCapabilities)
{
    CheckPointer(pCapabilities, E_POINTER);
    CAutoLock lock(&m_lock);
    std::vector<IMediaSeeking*> seekers = Seekers();
    // All bits set is the neutral start for the AND below: capabilities 7 and 3 leave 3. A seeker
    // that cannot answer makes the result 0, which is reported as E_NOTIMPL.
    DWORD caps = seekers.empty() ? 0 : 0xFFFFFFFF;
    for (IMediaSeeking* p : seekers) {
        DWORD c = 0;
        if (SUCCEEDED(p->GetCapabilities(&c)))
            caps &= c;
        else
            caps = 0;
    }
    ReleaseSeekers(seekers);
    *pCapabilities = caps;
    return caps == 0 ? E_NOTIMPL : S_OK;
}

HRESULT CFilterGraph::IsOtherFormatSupported(const GUID& format)
{
    CAutoLock lock(&m_lock);
    std::vector<IMediaSeeking*> seekers = Seekers();
    // One seeker that declines is enough for S_FALSE, and so is having no seekers.
    HRESULT hr = seekers.empty() ? S_FALSE : S_OK;
    for (IMediaSeeking* p : seekers) {
        if (p->IsFormatSupported(&format) != S_OK)
            hr = S_FALSE;
    }
    ReleaseSeekers(seekers);
    return hr;
}

STDMETHODIMP CFilterGraph::SetTimeFormat(const GUID* pFormat)
{
    CheckPointer(pFormat, E_POINTER);
    CAutoLock lock(&m_lock);
    // Setting the current format again is allowed in any state.
    if (m_state != State_Stopped && *pFormat != m_timeFormat)
        return VFW_E_WRONG_STATE;
    std::vector<IMediaSeeking*> seekers = Seekers();
    HRESULT hr = S_OK;
    // The seekers are asked before one is changed, so an unsupported format leaves them as they
    // were. Media time is accepted unasked, even without seekers, as the graph computes that
    // position itself.
    if (*pFormat != TIME_FORMAT_MEDIA_TIME) {
        if (seekers.empty())
            hr = E_FAIL;
        for (IMediaSeeking* p : seekers) {
            if (SUCCEEDED(hr) && p->IsFormatSupported(pFormat) != S_OK)
                hr = E_FAIL;
        }
    }
    if (SUCCEEDED(hr)) {
        for (IMediaSeeking* p : seekers)
            p->SetTimeFormat(pFormat);
        m_timeFormat = *pFormat;
    }
    ReleaseSeekers(seekers);
    return hr;
}

STDMETHODIMP CFilterGraph::GetDuration(LONGLONG* pDuration)
{
    CheckPointer(pDuration, E_POINTER);
    CAutoLock lock(&m_lock);
    std::vector<IMediaSeeking*> seekers = Seekers();
    HRESULT hr = E_NOTIMPL;
    LONGLONG longest = 0;
    for (IMediaSeeking* p : seekers) {
        LONGLONG d = 0;
        // Seekers that fail are passed over and the longest answer wins: 90 s and 95 s give 95 s.
        // The caller's value is written only if one succeeds.
        if (SUCCEEDED(p->GetDuration(&d))) {
            hr = S_OK;
            if (d > longest)
                longest = d;
        }
    }
    ReleaseSeekers(seekers);
    if (SUCCEEDED(hr))
        *pDuration = longest;
    return hr;
}

STDMETHODIMP CFilterGraph::GetStopPosition(LONGLONG* pStop)
{
    CheckPointer(pStop, E_POINTER);
    CAutoLock lock(&m_lock);
    std::vector<IMediaSeeking*> seekers = Seekers();
    HRESULT hr = E_NOTIMPL;
    for (IMediaSeeking* p : seekers) {
        // The first seeker that answers decides, in the order the filters were added.
        if (SUCCEEDED(p->GetStopPosition(pStop))) {
            hr = S_OK;
            break;
        }
    }
    ReleaseSeekers(seekers);
    return hr;
}

STDMETHODIMP CFilterGraph::GetCurrentPosition(LONGLONG* pCurrent)
{
    CheckPointer(pCurrent, E_POINTER);
    CAutoLock lock(&m_lock);
    // Clock time is no use for a position in another format, so the first seeker is asked instead.
    if (m_timeFormat != TIME_FORMAT_MEDIA_TIME) {
        std::vector<IMediaSeeking*> seekers = Seekers();
        HRESULT hr = seekers.empty() ? E_NOTIMPL : seekers.front()->GetCurrentPosition(pCurrent);
        ReleaseSeekers(seekers);
        return hr;
    }
    // Where the last seek left off plus the stream time since, up to the
    // stop position.
    LONGLONG position = m_startPosition + LONGLONG(double(StreamTimeNow()) * m_rate);
    // After a seek to 10 s, 4 s of stream time at rate 2.0 give 10 + 8 = 18 s; a stop position of
    // 15 s cuts that to 15 s. A stop of 0 or a failed query sets no limit.
    LONGLONG stop = 0;
    std::vector<IMediaSeeking*> seekers = Seekers();
    if (!seekers.empty() && SUCCEEDED(seekers.front()->GetStopPosition(&stop)) && stop > 0 && position > stop)
        position = stop;
    ReleaseSeekers(seekers);
    *pCurrent = position;
    return S_OK;
}

HRESULT CFilterGraph::ConvertOtherFormat(LONGLONG* pTarget, const GUID& targetFormat, LONGLONG source,
                                         const GUID& sourceFormat)
{
    // Equal formats need no seeker, so this works in an empty graph too.
    if (targetFormat == sourceFormat) {
        *pTarget = source;
        return S_OK;
    }
    CAutoLock lock(&m_lock);
    std::vector<IMediaSeeking*> seekers = Seekers();
    HRESULT hr = seekers.empty() ? E_NOTIMPL
                                 : seekers.front()->ConvertTimeFormat(pTarget, &targetFormat, source, &sourceFormat);
    ReleaseSeekers(seekers);
    return hr;
}

STDMETHODIMP CFilterGraph::SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop, DWORD dwStopFlags)
{
    CAutoLock lock(&m_lock);
    const DWORD currentMode = dwCurrentFlags & AM_SEEKING_PositioningBitsMask;
    // A null position is accepted only with the mode that leaves it alone; the code below reads
    // the pointer in the other modes.
    if (currentMode != AM_SEEKING_NoPositioning && pCurrent == nullptr)
        return E_POINTER;
    if ((dwStopFlags & AM_SEEKING_PositioningBitsMask) != AM_SEEKING_NoPositioning && pStop == nullptr)
        return E_POINTER;
    std::vector<IMediaSeeking*> seekers = Seekers();
    if (seekers.empty())
        return E_NOTIMPL;
    const FILTER_STATE before = m_state;
    // Pausing freezes the stream time, so a relative seek is worked out from a position that
    // stands still.
    if (before == State_Running)
        Pause();
    // Every renderer gets the same seek; relative positions are resolved
    // once against the graph's position.
    LONGLONG current = 0;
    if (currentMode == AM_SEEKING_RelativePositioning) {
        LONGLONG now = 0;
        GetCurrentPosition(&now);
        // At 10 s, an offset of -3 s becomes the absolute position 7 s. Only the mode bits are
        // replaced; flags such as AM_SEEKING_ReturnTime stay.
        current = now + *pCurrent;
        dwCurrentFlags = (dwCurrentFlags & ~DWORD(AM_SEEKING_PositioningBitsMask)) | AM_SEEKING_AbsolutePositioning;
    } else if (currentMode != AM_SEEKING_NoPositioning) {
        current = *pCurrent;
    }
    HRESULT hr = E_NOTIMPL;
    for (IMediaSeeking* p : seekers) {
        // Fresh copies for each seeker, since SetPositions may write to its arguments and the next
        // one needs the original values.
        LONGLONG c = current;
        LONGLONG s = pStop != nullptr ? *pStop : 0;
        HRESULT hrOne = p->SetPositions(currentMode != AM_SEEKING_NoPositioning ? &c : nullptr, dwCurrentFlags,
                                        pStop != nullptr ? &s : nullptr, dwStopFlags);
        if (SUCCEEDED(hrOne) && FAILED(hr))
            hr = hrOne;
        else if (FAILED(hrOne) && SUCCEEDED(hr))
            hr = hrOne;
    }
    ReleaseSeekers(seekers);
    if (SUCCEEDED(hr)) {
        if (currentMode != AM_SEEKING_NoPositioning && m_timeFormat == TIME_FORMAT_MEDIA_TIME) {
            m_startPosition = current;
            // Stream time starts again at 0 from the seek target, so GetCurrentPosition gives
            // m_startPosition at first, and the next Run sets m_tStart to the clock time of that
            // moment.
            m_pausedAt = 0;
            if ((dwCurrentFlags & AM_SEEKING_ReturnTime) != 0)
                *pCurrent = current;
        }
        // A seek starts the stream anew: completions count again.
        std::lock_guard<std::mutex> elock(m_eventMutex);
        m_completed = 0;
        m_completedBy.clear();
    }
    // Done even when the seek failed, so a refused seek only interrupts playback. A graph that was
    // paused or stopped stays so.
    if (before == State_Running)
        Run();
    return hr;
}

STDMETHODIMP CFilterGraph::GetPositions(LONGLONG* pCurrent, LONGLONG* pStop)
{
    HRESULT hr = S_OK;
    if (pCurrent != nullptr)
        hr = GetCurrentPosition(pCurrent);
    if (SUCCEEDED(hr) && pStop != nullptr)
        hr = GetStopPosition(pStop);
    return hr;
}

STDMETHODIMP CFilterGraph::GetAvailable(LONGLONG* pEarliest, LONGLONG* pLatest)
{
    if (pEarliest != nullptr)
        *pEarliest = 0;
    // The range starts at 0 and ends at the duration, so asking for the latest position can fail
    // just as GetDuration does.
    if (pLatest != nullptr)
        return GetDuration(pLatest);
    return S_OK;
}

STDMETHODIMP CFilterGraph::SetRate(double dRate)
{
    if (dRate <= 0)
        return E_INVALIDARG;
    CAutoLock lock(&m_lock);
    std::vector<IMediaSeeking*> seekers = Seekers();
    HRESULT hr = seekers.empty() ? E_NOTIMPL : S_OK;
    for (IMediaSeeking* p : seekers) {
        HRESULT hrOne = p->SetRate(dRate);
        if (FAILED(hrOne) && SUCCEEDED(hr))
            hr = hrOne;
    }
    ReleaseSeekers(seekers);
    // GetCurrentPosition multiplies by m_rate, so it changes only if no seeker refused the rate.
    if (SUCCEEDED(hr))
        m_rate = dRate;
    return hr;
}

STDMETHODIMP CFilterGraph::GetRate(double* pdRate)
{
    CheckPointer(pdRate, E_POINTER);
    *pdRate = m_rate;
    return S_OK;
}

STDMETHODIMP CFilterGraph::GetPreroll(LONGLONG* pllPreroll)
{
    CheckPointer(pllPreroll, E_POINTER);
    *pllPreroll = 0;
    return S_OK;
}

// ---- IMediaPosition, in seconds ----

STDMETHODIMP CFilterGraph::get_Duration(REFTIME* plength)
{
    CheckPointer(plength, E_POINTER);
    LONGLONG d = 0;
    HRESULT hr = GetDuration(&d);
    // UNITS is 10,000,000 ticks to the second, so 25,000,000 becomes 2.5.
    if (SUCCEEDED(hr))
        *plength = double(d) / UNITS;
    return hr;
}

STDMETHODIMP CFilterGraph::put_CurrentPosition(REFTIME llTime)
{
    // The reverse conversion: 2.5 s becomes 25,000,000, and the cast cuts off fractions of a tick.
    // The null stop with no positioning leaves the stop position alone.
    LONGLONG t = LONGLONG(llTime * UNITS);
    return SetPositions(&t, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
}

STDMETHODIMP CFilterGraph::get_CurrentPosition(REFTIME* pllTime)
{
    CheckPointer(pllTime, E_POINTER);
    LONGLONG t = 0;
    HRESULT hr = GetCurrentPosition(&t);
    if (SUCCEEDED(hr))
        *pllTime = double(t) / UNITS;
    return hr;
}

STDMETHODIMP CFilterGraph::get_StopTime(REFTIME* pllTime)
{
    CheckPointer(pllTime, E_POINTER);
    LONGLONG t = 0;
    HRESULT hr = GetStopPosition(&t);
    if (SUCCEEDED(hr))
        *pllTime = double(t) / UNITS;
    return hr;
}

STDMETHODIMP CFilterGraph::put_StopTime(REFTIME llTime)
{
    // Only the stop moves; m_startPosition stays as it is. A running graph is still paused and
    // resumed around the call.
    LONGLONG t = LONGLONG(llTime * UNITS);
    return SetPositions(nullptr, AM_SEEKING_NoPositioning, &t, AM_SEEKING_AbsolutePositioning);
}

STDMETHODIMP CFilterGraph::get_PrerollTime(REFTIME* pllTime)
{
    CheckPointer(pllTime, E_POINTER);
    *pllTime = 0;
    return S_OK;
}

STDMETHODIMP CFilterGraph::put_PrerollTime(REFTIME) { return S_OK; }

STDMETHODIMP CFilterGraph::put_Rate(double dRate) { return SetRate(dRate); }

STDMETHODIMP CFilterGraph::get_Rate(double* pdRate) { return GetRate(pdRate); }

STDMETHODIMP CFilterGraph::CanSeekForward(LONG* pCanSeekForward)
{
    CheckPointer(pCanSeekForward, E_POINTER);
    DWORD caps = 0;
    // The result needs no test: without usable seekers caps is 0, and the answer becomes OAFALSE.
    GetCapabilities(&caps);
    *pCanSeekForward = (caps & AM_SEEKING_CanSeekForwards) ? OATRUE : OAFALSE;
    return S_OK;
}

STDMETHODIMP CFilterGraph::CanSeekBackward(LONG* pCanSeekBackward)
{
    CheckPointer(pCanSeekBackward, E_POINTER);
    DWORD caps = 0;
    GetCapabilities(&caps);
    *pCanSeekBackward = (caps & AM_SEEKING_CanSeekBackwards) ? OATRUE : OAFALSE;
    return S_OK;
}

// ---- IVideoWindow and IBasicVideo: the renderer that has them ----

template <class I>
I* CFilterGraph::FindVideo(REFIID riid)
{
    // The lock covers only the search. The reference from QueryInterface keeps the object alive
    // for the call made afterwards, and the caller releases it. If several filters have the
    // interface, the one added first is used.
    CAutoLock lock(&m_lock);
    for (const Entry& e : m_filters) {
        I* p = nullptr;
        if (SUCCEEDED(e.filter->QueryInterface(riid, reinterpret_cast<void**>(&p))))
            return p;
    }
    return nullptr;
}

#define PLAT_FORWARD(I, call)                  \
    I* p = FindVideo<I>(IID_##I);              \
    if (p == nullptr)                          \
        return E_NOINTERFACE;                  \
    HRESULT hr = p->call;                      \
    p->Release();                              \
    return hr

// These macros have to be defined before VideoMembers.inc is included, which then becomes method
// definitions: PLAT_VW_SET(X, LONG) would define put_X(LONG v).
#define PLAT_VW_SET(name, type) \
    STDMETHODIMP CFilterGraph::put_##name(type v) { PLAT_FORWARD(IVideoWindow, put_##name(v)); }
#define PLAT_VW_GET(name, type) \
    STDMETHODIMP CFilterGraph::get_##name(type* v) { PLAT_FORWARD(IVideoWindow, get_##name(v)); }
#define PLAT_BV_SET(name, type) \
    STDMETHODIMP CFilterGraph::put_##name(type v) { PLAT_FORWARD(IBasicVideo, put_##name(v)); }
#define PLAT_BV_GET(name, type) \
    STDMETHODIMP CFilterGraph::get_##name(type* v) { PLAT_FORWARD(IBasicVideo, get_##name(v)); }
#include "VideoMembers.inc"
#undef PLAT_VW_SET
#undef PLAT_VW_GET
#undef PLAT_BV_SET
#undef PLAT_BV_GET

// Methods that do not have the put or get form with one argument are written out from here on.
STDMETHODIMP CFilterGraph::SetWindowForeground(LONG Focus) { PLAT_FORWARD(IVideoWindow, SetWindowForeground(Focus)); }
STDMETHODIMP CFilterGraph::NotifyOwnerMessage(OAHWND hwnd, LONG uMsg, LONG_PTR wParam, LONG_PTR lParam)
{
    PLAT_FORWARD(IVideoWindow, NotifyOwnerMessage(hwnd, uMsg, wParam, lParam));
}
STDMETHODIMP CFilterGraph::SetWindowPosition(LONG Left, LONG Top, LONG Width, LONG Height)
{
    PLAT_FORWARD(IVideoWindow, SetWindowPosition(Left, Top, Width, Height));
}
STDMETHODIMP CFilterGraph::GetWindowPosition(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight)
{
    PLAT_FORWARD(IVideoWindow, GetWindowPosition(pLeft, pTop, pWidth, pHeight));
}
STDMETHODIMP CFilterGraph::GetMinIdealImageSize(LONG* pWidth, LONG* pHeight)
{
    PLAT_FORWARD(IVideoWindow, GetMinIdealImageSize(pWidth, pHeight));
}
STDMETHODIMP CFilterGraph::GetMaxIdealImageSize(LONG* pWidth, LONG* pHeight)
{
    PLAT_FORWARD(IVideoWindow, GetMaxIdealImageSize(pWidth, pHeight));
}
STDMETHODIMP CFilterGraph::GetRestorePosition(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight)
{
    PLAT_FORWARD(IVideoWindow, GetRestorePosition(pLeft, pTop, pWidth, pHeight));
}
STDMETHODIMP CFilterGraph::HideCursor(LONG hide) { PLAT_FORWARD(IVideoWindow, HideCursor(hide)); }
STDMETHODIMP CFilterGraph::IsCursorHidden(LONG* CursorHidden) { PLAT_FORWARD(IVideoWindow, IsCursorHidden(CursorHidden)); }
// From here on calls go to IBasicVideo. It is searched for separately, so it may come from another
// filter than IVideoWindow does.
STDMETHODIMP CFilterGraph::SetSourcePosition(LONG Left, LONG Top, LONG Width, LONG Height)
{
    PLAT_FORWARD(IBasicVideo, SetSourcePosition(Left, Top, Width, Height));
}
STDMETHODIMP CFilterGraph::GetSourcePosition(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight)
{
    PLAT_FORWARD(IBasicVideo, GetSourcePosition(pLeft, pTop, pWidth, pHeight));
}
STDMETHODIMP CFilterGraph::SetDefaultSourcePosition() { PLAT_FORWARD(IBasicVideo, SetDefaultSourcePosition()); }
STDMETHODIMP CFilterGraph::SetDestinationPosition(LONG Left, LONG Top, LONG Width, LONG Height)
{
    PLAT_FORWARD(IBasicVideo, SetDestinationPosition(Left, Top, Width, Height));
}
STDMETHODIMP CFilterGraph::GetDestinationPosition(LONG* pLeft, LONG* pTop, LONG* pWidth, LONG* pHeight)
{
    PLAT_FORWARD(IBasicVideo, GetDestinationPosition(pLeft, pTop, pWidth, pHeight));
}
STDMETHODIMP CFilterGraph::SetDefaultDestinationPosition()
{
    PLAT_FORWARD(IBasicVideo, SetDefaultDestinationPosition());
}
STDMETHODIMP CFilterGraph::GetVideoSize(LONG* pWidth, LONG* pHeight)
{
    PLAT_FORWARD(IBasicVideo, GetVideoSize(pWidth, pHeight));
}
STDMETHODIMP CFilterGraph::GetVideoPaletteEntries(LONG StartIndex, LONG Entries, LONG* pRetrieved, LONG* pPalette)
{
    PLAT_FORWARD(IBasicVideo, GetVideoPaletteEntries(StartIndex, Entries, pRetrieved, pPalette));
}
STDMETHODIMP CFilterGraph::GetCurrentImage(LONG* pBufferSize, LONG* pDIBImage)
{
    PLAT_FORWARD(IBasicVideo, GetCurrentImage(pBufferSize, pDIBImage));
}
// The answer is the HRESULT itself, so it has to come back unchanged. E_NOINTERFACE means there
// was no filter to ask, not a no.
STDMETHODIMP CFilterGraph::IsUsingDefaultSource() { PLAT_FORWARD(IBasicVideo, IsUsingDefaultSource()); }
STDMETHODIMP CFilterGraph::IsUsingDefaultDestination() { PLAT_FORWARD(IBasicVideo, IsUsingDefaultDestination()); }
