// The core interfaces of DirectShow: pins, filters, graphs, samples,
// allocators, clocks, seeking, the mapper and the device enumerator.
// Methods are in their Windows slot order.
#pragma once

#include "plat/com/objidl.h"
#include "plat/com/oleauto.h"
#include "plat/dshow/errors.h"
#include "plat/dshow/guids.h"
#include "plat/dshow/types.h"

// IPin and others below use these names in parameters before their definitions, so they must be
// known first. IBaseFilter is also used early and must be declared by an included header.
struct IEnumMediaTypes;
struct IEnumPins;
struct IEnumFilters;
struct IMediaFilter;
struct IReferenceClock;
struct IMediaSample;
struct IMemAllocator;

// Integers as wide as a pointer, so a handle survives the conversion on 64-bit builds.
typedef DWORD_PTR HEVENT;
typedef DWORD_PTR HSEMAPHORE;

struct IPin : public IUnknown {
    // Called on the output pin, which settles a media type and then calls ReceiveConnection on the
    // input pin. Calling ReceiveConnection from outside leaves the output pin unaware of the link.
    STDMETHOD(Connect)(IPin* pReceivePin, const AM_MEDIA_TYPE* pmt) = 0;
    STDMETHOD(ReceiveConnection)(IPin* pConnector, const AM_MEDIA_TYPE* pmt) = 0;
    // Releases this side only. To break a link, disconnect both pins, or one still holds a
    // reference to the other.
    STDMETHOD(Disconnect)() = 0;
    STDMETHOD(ConnectedTo)(IPin** pPin) = 0;
    // Fills the caller's structure, but its format block is allocated separately; free it with
    // FreeMediaType, not DeleteMediaType.
    STDMETHOD(ConnectionMediaType)(AM_MEDIA_TYPE* pmt) = 0;
    // The filter pointer inside PIN_INFO carries a reference that the caller must release, or the
    // filter is never destroyed.
    STDMETHOD(QueryPinInfo)(PIN_INFO* pInfo) = 0;
    STDMETHOD(QueryDirection)(PIN_DIRECTION* pPinDir) = 0;
    STDMETHOD(QueryId)(LPWSTR* Id) = 0;
    // S_FALSE is a refusal and yet passes SUCCEEDED, so compare with S_OK.
    STDMETHOD(QueryAccept)(const AM_MEDIA_TYPE* pmt) = 0;
    STDMETHOD(EnumMediaTypes)(IEnumMediaTypes** ppEnum) = 0;
    STDMETHOD(QueryInternalConnections)(IPin** apPin, ULONG* nPin) = 0;
    STDMETHOD(EndOfStream)() = 0;
    // Arrives out of order with the data, often while the streaming thread is blocked in a wait.
    // The pin must refuse samples and free that thread at once; EndFlush lets data in again.
    STDMETHOD(BeginFlush)() = 0;
    STDMETHOD(EndFlush)() = 0;
    // Later sample times count from tStart. With tStart at 50,000,000 (5 s), a sample stamped 0
    // comes from second 5 of the source.
    STDMETHOD(NewSegment)(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate) = 0;

protected:
    ~IPin() = default;
};
typedef IPin* PPIN;

struct IEnumPins : public IUnknown {
    // Returns S_FALSE when fewer pins are left than asked for: with 4 asked and 2 left, pcFetched
    // is 2. Loops must therefore test for S_OK. Each returned pin has a reference to release.
    STDMETHOD(Next)(ULONG cPins, IPin** ppPins, ULONG* pcFetched) = 0;
    STDMETHOD(Skip)(ULONG cPins) = 0;
    STDMETHOD(Reset)() = 0;
    STDMETHOD(Clone)(IEnumPins** ppEnum) = 0;

protected:
    ~IEnumPins() = default;
};

// Each type handed out is the caller's (DeleteMediaType).
struct IEnumMediaTypes : public IUnknown {
    STDMETHOD(Next)(ULONG cMediaTypes, AM_MEDIA_TYPE** ppMediaTypes, ULONG* pcFetched) = 0;
    STDMETHOD(Skip)(ULONG cMediaTypes) = 0;
    STDMETHOD(Reset)() = 0;
    STDMETHOD(Clone)(IEnumMediaTypes** ppEnum) = 0;

protected:
    ~IEnumMediaTypes() = default;
};

struct IFilterGraph : public IUnknown {
    STDMETHOD(AddFilter)(IBaseFilter* pFilter, LPCWSTR pName) = 0;
    STDMETHOD(RemoveFilter)(IBaseFilter* pFilter) = 0;
    STDMETHOD(EnumFilters)(IEnumFilters** ppEnum) = 0;
    STDMETHOD(FindFilterByName)(LPCWSTR pName, IBaseFilter** ppFilter) = 0;
    // Links exactly these two pins and inserts no filters, unlike IGraphBuilder::Connect, which
    // may add filters in between.
    STDMETHOD(ConnectDirect)(IPin* ppinOut, IPin* ppinIn, const AM_MEDIA_TYPE* pmt) = 0;
    STDMETHOD(Reconnect)(IPin* ppin) = 0;
    STDMETHOD(Disconnect)(IPin* ppin) = 0;
    STDMETHOD(SetDefaultSyncSource)() = 0;

protected:
    ~IFilterGraph() = default;
};

struct IEnumFilters : public IUnknown {
    // If the graph changes meanwhile, the enumerator goes out of step and this call fails. Reset
    // it and start over, and expect to see some filters again.
    STDMETHOD(Next)(ULONG cFilters, IBaseFilter** ppFilter, ULONG* pcFetched) = 0;
    STDMETHOD(Skip)(ULONG cFilters) = 0;
    STDMETHOD(Reset)() = 0;
    STDMETHOD(Clone)(IEnumFilters** ppEnum) = 0;

protected:
    ~IEnumFilters() = default;
};

struct IMediaFilter : public IPersist {
    STDMETHOD(Stop)() = 0;
    STDMETHOD(Pause)() = 0;
    // tStart is the clock time at which stream time 0 falls. With tStart 1,000,000, a sample
    // stamped 400,000 is due at 1,400,000 on the clock.
    STDMETHOD(Run)(REFERENCE_TIME tStart) = 0;
    // A change of state may finish later, as a renderer is paused only once it holds a sample.
    // This call waits up to the timeout and reports separately if the change is still under way.
    STDMETHOD(GetState)(DWORD dwMilliSecsTimeout, FILTER_STATE* State) = 0;
    // A null clock means running without timing, with samples handled as fast as they come.
    STDMETHOD(SetSyncSource)(IReferenceClock* pClock) = 0;
    STDMETHOD(GetSyncSource)(IReferenceClock** pClock) = 0;

protected:
    ~IMediaFilter() = default;
};

struct IBaseFilter : public IMediaFilter {
    STDMETHOD(EnumPins)(IEnumPins** ppEnum) = 0;
    STDMETHOD(FindPin)(LPCWSTR Id, IPin** ppPin) = 0;
    STDMETHOD(QueryFilterInfo)(FILTER_INFO* pInfo) = 0;
    // A null graph tells the filter that it is leaving. The filter keeps the graph pointer without
    // a reference, since the graph already holds the filter and a cycle would keep both alive.
    STDMETHOD(JoinFilterGraph)(IFilterGraph* pGraph, LPCWSTR pName) = 0;
    STDMETHOD(QueryVendorInfo)(LPWSTR* pVendorInfo) = 0;

protected:
    ~IBaseFilter() = default;
};
typedef IBaseFilter* PFILTER;

// A clock in 100-ns units. AdviseTime sets the event once at base + stream;
// AdvisePeriodic releases the semaphore at start and every period after.
struct IReferenceClock : public IUnknown {
    STDMETHOD(GetTime)(REFERENCE_TIME* pTime) = 0;
    STDMETHOD(AdviseTime)(REFERENCE_TIME baseTime, REFERENCE_TIME streamTime, HEVENT hEvent,
                          DWORD_PTR* pdwAdviseCookie) = 0;
    STDMETHOD(AdvisePeriodic)(REFERENCE_TIME startTime, REFERENCE_TIME periodTime, HSEMAPHORE hSemaphore,
                              DWORD_PTR* pdwAdviseCookie) = 0;
    // Needed to end a periodic advise, which otherwise goes on releasing its semaphore. Cancel
    // before closing the handle.
    STDMETHOD(Unadvise)(DWORD_PTR dwAdviseCookie) = 0;

protected:
    ~IReferenceClock() = default;
};

struct IMediaSample : public IUnknown {
    // The memory belongs to the sample and stays valid only while the caller holds a reference to
    // it.
    STDMETHOD(GetPointer)(BYTE** ppBuffer) = 0;
    // The capacity of the buffer; GetActualDataLength tells how much of it is filled. Both return
    // a plain LONG, not an HRESULT.
    STDMETHOD_(LONG, GetSize)() = 0;
    STDMETHOD(GetTime)(REFERENCE_TIME* pTimeStart, REFERENCE_TIME* pTimeEnd) = 0;
    STDMETHOD(SetTime)(REFERENCE_TIME* pTimeStart, REFERENCE_TIME* pTimeEnd) = 0;
    // The result is the answer: S_OK for yes, S_FALSE for no. SUCCEEDED is true for both.
    // IsPreroll and IsDiscontinuity work alike.
    STDMETHOD(IsSyncPoint)() = 0;
    STDMETHOD(SetSyncPoint)(BOOL bIsSyncPoint) = 0;
    STDMETHOD(IsPreroll)() = 0;
    STDMETHOD(SetPreroll)(BOOL bIsPreroll) = 0;
    STDMETHOD_(LONG, GetActualDataLength)() = 0;
    STDMETHOD(SetActualDataLength)(LONG length) = 0;
    // A type is present only when the format changes at this sample; otherwise the result is
    // S_FALSE with a null pointer. A returned type is freed with DeleteMediaType.
    STDMETHOD(GetMediaType)(AM_MEDIA_TYPE** ppMediaType) = 0;
    STDMETHOD(SetMediaType)(AM_MEDIA_TYPE* pMediaType) = 0;
    STDMETHOD(IsDiscontinuity)() = 0;
    STDMETHOD(SetDiscontinuity)(BOOL bDiscontinuity) = 0;
    STDMETHOD(GetMediaTime)(LONGLONG* pTimeStart, LONGLONG* pTimeEnd) = 0;
    STDMETHOD(SetMediaTime)(LONGLONG* pTimeStart, LONGLONG* pTimeEnd) = 0;

protected:
    ~IMediaSample() = default;
};
typedef IMediaSample* PMEDIASAMPLE;

struct IMediaSample2 : public IMediaSample {
    STDMETHOD(GetProperties)(DWORD cbProperties, BYTE* pbProperties) = 0;
    STDMETHOD(SetProperties)(DWORD cbProperties, const BYTE* pbProperties) = 0;

protected:
    ~IMediaSample2() = default;
};

struct IMemAllocator : public IUnknown {
    // The allocator may settle on other values than requested, so check pActual. Buffers must not
    // be outstanding, and the allocator must be decommitted.
    STDMETHOD(SetProperties)(ALLOCATOR_PROPERTIES* pRequest, ALLOCATOR_PROPERTIES* pActual) = 0;
    STDMETHOD(GetProperties)(ALLOCATOR_PROPERTIES* pProps) = 0;
    STDMETHOD(Commit)() = 0;
    // Makes threads waiting in GetBuffer return with an error, which lets a streaming thread end.
    // Memory is freed once the last sample is back.
    STDMETHOD(Decommit)() = 0;
    STDMETHOD(GetBuffer)(IMediaSample** ppBuffer, REFERENCE_TIME* pStartTime, REFERENCE_TIME* pEndTime,
                         DWORD dwFlags) = 0;
    // Called when a sample's last reference goes, not by filters directly; it puts the buffer back
    // for GetBuffer.
    STDMETHOD(ReleaseBuffer)(IMediaSample* pBuffer) = 0;

protected:
    ~IMemAllocator() = default;
};

struct IMemInputPin : public IUnknown {
    STDMETHOD(GetAllocator)(IMemAllocator** ppAllocator) = 0;
    STDMETHOD(NotifyAllocator)(IMemAllocator* pAllocator, BOOL bReadOnly) = 0;
    STDMETHOD(GetAllocatorRequirements)(ALLOCATOR_PROPERTIES* pProps) = 0;
    // S_FALSE tells the sender to stop sending although nothing failed. A receiver that keeps the
    // sample after returning must add a reference.
    STDMETHOD(Receive)(IMediaSample* pSample) = 0;
    STDMETHOD(ReceiveMultiple)(IMediaSample** pSamples, LONG nSamples, LONG* nSamplesProcessed) = 0;
    STDMETHOD(ReceiveCanBlock)() = 0;

protected:
    ~IMemInputPin() = default;
};

struct IAMovieSetup : public IUnknown {
    STDMETHOD(Register)() = 0;
    STDMETHOD(Unregister)() = 0;

protected:
    ~IAMovieSetup() = default;
};

struct IMediaSeeking : public IUnknown {
    STDMETHOD(GetCapabilities)(DWORD* pCapabilities) = 0;
    // The flags go in as a question and come out reduced to those supported; S_FALSE means that
    // only some are.
    STDMETHOD(CheckCapabilities)(DWORD* pCapabilities) = 0;
    STDMETHOD(IsFormatSupported)(const GUID* pFormat) = 0;
    STDMETHOD(QueryPreferredFormat)(GUID* pFormat) = 0;
    STDMETHOD(GetTimeFormat)(GUID* pFormat) = 0;
    STDMETHOD(IsUsingTimeFormat)(const GUID* pFormat) = 0;
    STDMETHOD(SetTimeFormat)(const GUID* pFormat) = 0;
    STDMETHOD(GetDuration)(LONGLONG* pDuration) = 0;
    STDMETHOD(GetStopPosition)(LONGLONG* pStop) = 0;
    STDMETHOD(GetCurrentPosition)(LONGLONG* pCurrent) = 0;
    // A null format GUID stands for the current time format.
    STDMETHOD(ConvertTimeFormat)(LONGLONG* pTarget, const GUID* pTargetFormat, LONGLONG Source,
                                 const GUID* pSourceFormat) = 0;
    STDMETHOD(SetPositions)(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop, DWORD dwStopFlags) = 0;
    STDMETHOD(GetPositions)(LONGLONG* pCurrent, LONGLONG* pStop) = 0;
    STDMETHOD(GetAvailable)(LONGLONG* pEarliest, LONGLONG* pLatest) = 0;
    STDMETHOD(SetRate)(double dRate) = 0;
    STDMETHOD(GetRate)(double* pdRate) = 0;
    STDMETHOD(GetPreroll)(LONGLONG* pllPreroll) = 0;

protected:
    ~IMediaSeeking() = default;
};

struct IGraphBuilder : public IFilterGraph {
    STDMETHOD(Connect)(IPin* ppinOut, IPin* ppinIn) = 0;
    STDMETHOD(Render)(IPin* ppinOut) = 0;
    STDMETHOD(RenderFile)(LPCWSTR lpcwstrFile, LPCWSTR lpcwstrPlayList) = 0;
    STDMETHOD(AddSourceFilter)(LPCWSTR lpcwstrFileName, LPCWSTR lpcwstrFilterName, IBaseFilter** ppFilter) = 0;
    STDMETHOD(SetLogFile)(DWORD_PTR hFile) = 0;
    // Asks a long Connect or Render in another thread to give up; that code polls
    // ShouldOperationContinue, which answers S_FALSE once it should stop.
    STDMETHOD(Abort)() = 0;
    STDMETHOD(ShouldOperationContinue)() = 0;

protected:
    ~IGraphBuilder() = default;
};

struct IFilterGraph2 : public IGraphBuilder {
    STDMETHOD(AddSourceFilterForMoniker)(IMoniker* pMoniker, IBindCtx* pCtx, LPCWSTR lpcwstrFilterName,
                                         IBaseFilter** ppFilter) = 0;
    STDMETHOD(ReconnectEx)(IPin* ppin, const AM_MEDIA_TYPE* pmt) = 0;
    STDMETHOD(RenderEx)(IPin* pPinOut, DWORD dwFlags, DWORD* pvContext) = 0;

protected:
    ~IFilterGraph2() = default;
};

enum QualityMessageType { Famine = 0, Flood = 1 };
struct Quality {
    QualityMessageType Type;
    // In thousandths of the normal rate: 1000 is unchanged, 500 asks for half as many samples.
    // Late is positive when samples arrive late.
    LONG Proportion;
    REFERENCE_TIME Late;
    REFERENCE_TIME TimeStamp;
};

struct IQualityControl : public IUnknown {
    // Quality is passed by value, so a change to its members or their order breaks the call
    // between separately built modules.
    STDMETHOD(Notify)(IBaseFilter* pSelf, Quality q) = 0;
    STDMETHOD(SetSink)(IQualityControl* piqc) = 0;

protected:
    ~IQualityControl() = default;
};

struct IMediaEventSink : public IUnknown {
    STDMETHOD(Notify)(LONG EventCode, LONG_PTR EventParam1, LONG_PTR EventParam2) = 0;

protected:
    ~IMediaEventSink() = default;
};

struct IFileSourceFilter : public IUnknown {
    STDMETHOD(Load)(LPCOLESTR pszFileName, const AM_MEDIA_TYPE* pmt) = 0;
    // Both results are the caller's to free: the name with CoTaskMemFree, the format block of pmt
    // with FreeMediaType.
    STDMETHOD(GetCurFile)(LPOLESTR* ppszFileName, AM_MEDIA_TYPE* pmt) = 0;

protected:
    ~IFileSourceFilter() = default;
};

struct IFileSinkFilter : public IUnknown {
    STDMETHOD(SetFileName)(LPCOLESTR pszFileName, const AM_MEDIA_TYPE* pmt) = 0;
    STDMETHOD(GetCurFile)(LPOLESTR* ppszFileName, AM_MEDIA_TYPE* pmt) = 0;

protected:
    ~IFileSinkFilter() = default;
};

enum AM_FILESINK_FLAGS { AM_FILE_OVERWRITE = 0x1 };

struct IFileSinkFilter2 : public IFileSinkFilter {
    STDMETHOD(SetMode)(DWORD dwFlags) = 0;
    STDMETHOD(GetMode)(DWORD* pdwFlags) = 0;

protected:
    ~IFileSinkFilter2() = default;
};

// Filter mapper: registered filters in the registry.
#define MERIT_DONT_CARE_FLAG 0
enum { REG_PINFLAG_DUMMY = 0 };
struct IFilterMapper2 : public IUnknown {
    STDMETHOD(CreateCategory)(REFCLSID clsidCategory, DWORD dwCategoryMerit, LPCWSTR Description) = 0;
    STDMETHOD(UnregisterFilter)(const CLSID* pclsidCategory, LPCOLESTR szInstance, REFCLSID Filter) = 0;
    STDMETHOD(RegisterFilter)(REFCLSID clsidFilter, LPCWSTR Name, IMoniker** ppMoniker,
                              const CLSID* pclsidCategory, LPCOLESTR szInstance, const REGFILTER2* prf2) = 0;
    // The type counts are in pairs of major type and subtype, so a count of 2 needs four GUIDs.
    // Filters below dwMerit are left out.
    STDMETHOD(EnumMatchingFilters)(IEnumMoniker** ppEnum, DWORD dwFlags, BOOL bExactMatch, DWORD dwMerit,
                                   BOOL bInputNeeded, DWORD cInputTypes, const GUID* pInputTypes,
                                   const REGPINMEDIUM* pMedIn, const CLSID* pPinCategoryIn, BOOL bRender,
                                   BOOL bOutputNeeded, DWORD cOutputTypes, const GUID* pOutputTypes,
                                   const REGPINMEDIUM* pMedOut, const CLSID* pPinCategoryOut) = 0;

protected:
    ~IFilterMapper2() = default;
};

#define CDEF_CLASS_DEFAULT 0x0001
#define CDEF_BYPASS_CLASS_MANAGER 0x0002
#define CDEF_DEVMON_FILTER 0x0004

struct ICreateDevEnum : public IUnknown {
    // An empty category answers S_FALSE with a null enumerator.
    STDMETHOD(CreateClassEnumerator)(REFCLSID clsidDeviceClass, IEnumMoniker** ppEnumMoniker, DWORD dwFlags) = 0;

protected:
    ~ICreateDevEnum() = default;
};

struct IAMFilterMiscFlags : public IUnknown {
    // Returns the flag bits themselves, so do not test the result as an HRESULT; 0 just means that
    // no flag applies.
    STDMETHOD_(ULONG, GetMiscFlags)() = 0;

protected:
    ~IAMFilterMiscFlags() = default;
};
#define AM_FILTER_MISC_FLAGS_IS_RENDERER 0x1
#define AM_FILTER_MISC_FLAGS_IS_SOURCE 0x2

struct IKsPropertySet : public IUnknown {
    STDMETHOD(Set)(REFGUID guidPropSet, DWORD dwPropID, LPVOID pInstanceData, DWORD cbInstanceData,
                   LPVOID pPropData, DWORD cbPropData) = 0;
    STDMETHOD(Get)(REFGUID guidPropSet, DWORD dwPropID, LPVOID pInstanceData, DWORD cbInstanceData,
                   LPVOID pPropData, DWORD cbPropData, DWORD* pcbReturned) = 0;
    // Ask here first: the result tells separately whether a property can be read and written.
    STDMETHOD(QuerySupported)(REFGUID guidPropSet, DWORD dwPropID, DWORD* pTypeSupport) = 0;

protected:
    ~IKsPropertySet() = default;
};
// Read through IKsPropertySet::Get on a pin; the data is a GUID, so the buffer needs 16 bytes.
#define AMPROPERTY_PIN_CATEGORY 0
