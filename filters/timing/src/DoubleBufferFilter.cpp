/*
 * Moves samples from the upstream thread to a thread owned by the output pin, through a queue of
 * references. Receive puts a sample in the queue and signals an event; the output's processing
 * loop takes it out and delivers it. The two pins also forward media types, allocators and flushes
 * to each other, so both neighbours can work with one type and one allocator. Two atomic flags,
 * active and end of stream, steer the loop, and Stop has to clear the first before the base class
 * waits for the thread.
 */
#include "DoubleBufferFilter.h"

#include <new>

#include "zkengine/FilterIds.h"

// Input pin

CDoubleBufferInputPin::CDoubleBufferInputPin(CDoubleBufferFilter* filter, CCritSec* lock, HRESULT* result)
    : CBaseInputPin(NAME("Double Buffer input"), filter, lock, result, u"Input"), mFilter(filter)
{
}

STDMETHODIMP CDoubleBufferInputPin::Receive(IMediaSample* sample)
{
    if (sample == nullptr)
        return E_POINTER;
    // A flush empties the queue; what arrives during it is stale.
    if (m_bFlushing)
        return S_FALSE;
    // Queue takes its own reference, so the caller may release the sample as soon as Receive
    // returns. An inactive output drops the sample, and upstream still gets S_OK.
    mFilter->Output()->Queue(sample);
    return S_OK;
}

// With the output connected, upstream is offered the downstream pin's own allocator, so it fills
// buffers that can travel through without a copy. The reference from the inner call belongs to the
// caller; SetSharedAllocator adds another for the output pin.
STDMETHODIMP CDoubleBufferInputPin::GetAllocator(IMemAllocator** allocator)
{
    CAutoLock lock(m_pLock);
    CDoubleBufferOutputPin* output = mFilter->Output();
    if (output->IsConnected() && output->ConnectedIMemInputPin() != nullptr) {
        HRESULT hr = output->ConnectedIMemInputPin()->GetAllocator(allocator);
        if (SUCCEEDED(hr))
            output->SetSharedAllocator(*allocator);
        return hr;
    }
    return CBaseInputPin::GetAllocator(allocator);
}

// Passes on downstream's wishes plus one buffer for the queue: a request for 3 becomes 4. Without
// a downstream pin there is nothing to ask for, which E_NOTIMPL says.
STDMETHODIMP CDoubleBufferInputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES* props)
{
    CDoubleBufferOutputPin* output = mFilter->Output();
    if (!output->IsConnected() || output->ConnectedIMemInputPin() == nullptr)
        return E_NOTIMPL;
    HRESULT hr = output->ConnectedIMemInputPin()->GetAllocatorRequirements(props);
    if (SUCCEEDED(hr))
        props->cBuffers += 1;
    return hr;
}

// Downstream is told first, and its refusal returns before this pin has changed anything.
STDMETHODIMP CDoubleBufferInputPin::NotifyAllocator(IMemAllocator* allocator, BOOL readOnly)
{
    if (allocator == nullptr)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    CDoubleBufferOutputPin* output = mFilter->Output();
    HRESULT hr = S_OK;
    if (output->IsConnected() && output->ConnectedIMemInputPin() != nullptr) {
        hr = output->ConnectedIMemInputPin()->NotifyAllocator(allocator, readOnly);
        if (FAILED(hr))
            return hr;
        output->SetSharedAllocator(allocator);
        // The new reference is taken before the old one is dropped, so being given the allocator
        // already held cannot destroy it.
        allocator->AddRef();
        if (m_pAllocator != nullptr)
            m_pAllocator->Release();
        m_pAllocator = allocator;
        m_bReadOnly = BYTE(readOnly);
    } else {
        hr = CBaseInputPin::NotifyAllocator(allocator, readOnly);
        if (FAILED(hr))
            return hr;
    }
    // Room for several samples to wait while upstream fills new ones.
    ALLOCATOR_PROPERTIES props{};
    hr = allocator->GetProperties(&props);
    if (FAILED(hr))
        return hr;
    // 2 buffers become 4, while 6 stay 6. A refused change is returned as the result of the whole
    // call.
    if (props.cBuffers < 4) {
        props.cBuffers = 4;
        ALLOCATOR_PROPERTIES actual{};
        return allocator->SetProperties(&props, &actual);
    }
    return S_OK;
}

STDMETHODIMP CDoubleBufferInputPin::EnumMediaTypes(IEnumMediaTypes** types)
{
    CDoubleBufferOutputPin* output = mFilter->Output();
    if (!output->IsConnected())
        return VFW_E_NOT_CONNECTED;
    return output->GetConnected()->EnumMediaTypes(types);
}

// Without an output any type passes; CompleteConnect brings the two sides together later. With
// one, the downstream pin decides.
HRESULT CDoubleBufferInputPin::CheckMediaType(const CMediaType* type)
{
    CDoubleBufferOutputPin* output = mFilter->Output();
    if (!output->IsConnected())
        return S_OK;
    return output->GetConnected()->QueryAccept(type);
}

HRESULT CDoubleBufferInputPin::CompleteConnect(IPin* peer)
{
    HRESULT hr = mFilter->OnConnected(PINDIR_INPUT);
    if (FAILED(hr))
        return hr;
    return CBaseInputPin::CompleteConnect(peer);
}

// Just marks the end. The output thread first sends what is still queued and then passes the end
// on itself, so it cannot overtake samples.
STDMETHODIMP CDoubleBufferInputPin::EndOfStream()
{
    mFilter->Output()->SetEndOfStream(true);
    return CBaseInputPin::EndOfStream();
}

STDMETHODIMP CDoubleBufferInputPin::BeginFlush()
{
    // The base class raises m_bFlushing, and it must do so before the queue is emptied, so that
    // new calls of Receive are already refused.
    HRESULT hr = CBaseInputPin::BeginFlush();
    // The flush reaches the queue and goes on downstream.
    mFilter->Output()->ReleaseQueue();
    mFilter->Output()->DeliverBeginFlush();
    return hr;
}

STDMETHODIMP CDoubleBufferInputPin::EndFlush()
{
    // Downstream leaves its flush before this pin accepts samples again; the other order would let
    // new samples reach a pin that is still flushing.
    mFilter->Output()->DeliverEndFlush();
    return CBaseInputPin::EndFlush();
}

// Output pin

CDoubleBufferOutputPin::CDoubleBufferOutputPin(CDoubleBufferFilter* filter, CCritSec* lock, HRESULT* result)
    : CSourceStream(NAME("Double Buffer output"), result, filter, lock, u"Output"), mFilter(filter)
{
}

CDoubleBufferOutputPin::~CDoubleBufferOutputPin()
{
    ReleaseQueue();
    // The seeking object is aggregated, so its ordinary Release would count on this pin. Its own
    // count is reached through GetInner.
    if (mPosition != nullptr)
        mPosition->GetInner()->Release();
}

// Seeking is created at the first request and forwards to whatever is connected upstream of the
// input pin. It is aggregated with this pin, so callers see one object.
STDMETHODIMP CDoubleBufferOutputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IMediaSeeking || riid == IID_IMediaPosition) {
        if (mPosition == nullptr) {
            HRESULT hr = S_OK;
            mPosition = new (std::nothrow) CPosPassThru(NAME("Double Buffer seeking"), GetOwner(), &hr,
                                                        mFilter->Input());
            if (mPosition == nullptr)
                return E_OUTOFMEMORY;
            mPosition->GetInner()->AddRef();
            if (FAILED(hr)) {
                // Drops the count just taken, which destroys the half-made object; the cleared
                // pointer lets a later request try again.
                mPosition->GetInner()->Release();
                mPosition = nullptr;
                return hr;
            }
        }
        return mPosition->GetInner()->QueryInterface(riid, ppv);
    }
    return CSourceStream::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CDoubleBufferOutputPin::EnumMediaTypes(IEnumMediaTypes** types)
{
    CDoubleBufferInputPin* input = mFilter->Input();
    if (!input->IsConnected())
        return VFW_E_NOT_CONNECTED;
    return input->GetConnected()->EnumMediaTypes(types);
}

HRESULT CDoubleBufferOutputPin::CheckMediaType(const CMediaType* type)
{
    CDoubleBufferInputPin* input = mFilter->Input();
    if (!input->IsConnected())
        return S_OK;
    return input->GetConnected()->QueryAccept(type);
}

HRESULT CDoubleBufferOutputPin::CompleteConnect(IPin* peer)
{
    HRESULT hr = mFilter->OnConnected(PINDIR_OUTPUT);
    if (FAILED(hr))
        return hr;
    return CSourceStream::CompleteConnect(peer);
}

// Asks for the same buffers as the input's allocator has. The values start at 1 and are raised to
// 1 again after the query, because an allocator not yet configured can report zeros.
HRESULT CDoubleBufferOutputPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props)
{
    ALLOCATOR_PROPERTIES request{};
    request.cBuffers = 1;
    request.cbBuffer = 1;
    CDoubleBufferInputPin* input = mFilter->Input();
    if (input->IsConnected() && input->PeekAllocator() != nullptr)
        input->PeekAllocator()->GetProperties(&request);
    if (request.cBuffers < 1)
        request.cBuffers = 1;
    if (request.cbBuffer < 1)
        request.cbBuffer = 1;
    ALLOCATOR_PROPERTIES actual{};
    HRESULT hr = allocator->SetProperties(&request, &actual);
    if (FAILED(hr))
        return hr;
    // SetProperties may succeed and still grant less: 4 buffers asked and 3 granted ends in
    // E_FAIL.
    if (actual.cBuffers < request.cBuffers || actual.cbBuffer < request.cbBuffer || actual.cbAlign < request.cbAlign)
        return E_FAIL;
    if (props != nullptr)
        *props = actual;
    return S_OK;
}

void CDoubleBufferOutputPin::SetSharedAllocator(IMemAllocator* allocator)
{
    // An allocator already held returns early, so repeated negotiation does not pile up
    // references.
    if (allocator == m_pAllocator)
        return;
    if (allocator != nullptr)
        allocator->AddRef();
    if (m_pAllocator != nullptr)
        m_pAllocator->Release();
    m_pAllocator = allocator;
}

// The exchange gives the previous state, so a repeated call does nothing. On clearing, the flag
// falls first, the queue is emptied next and the thread is woken last, so it finds both already
// settled.
void CDoubleBufferOutputPin::SetActive(bool active)
{
    if (mActive.exchange(active) == active)
        return;
    if (!active) {
        ReleaseQueue();
        mArrived.Set();
    }
}

void CDoubleBufferOutputPin::SetEndOfStream(bool end)
{
    if (mEndOfStream.exchange(end) == end)
        return;
    mArrived.Set();
}

bool CDoubleBufferOutputPin::Queue(IMediaSample* sample)
{
    if (!mActive)
        return false;
    {
        CAutoLock lock(&mQueueLock);
        // Checked again under the lock: a stop that empties the queue
        // never leaves a sample behind.
        if (!mActive)
            return false;
        sample->AddRef();
        mQueue.push_back(sample);
    }
    // Signalled after the lock is released, so the woken thread can take it at once. Several
    // signals may merge into one wake-up, which loses nothing because NextSample looks at the
    // queue before it waits.
    mArrived.Set();
    return true;
}

// The samples are swapped out under the lock and released outside it, since a final Release runs
// allocator code that should not execute while the queue is locked.
void CDoubleBufferOutputPin::ReleaseQueue()
{
    std::deque<IMediaSample*> dropped;
    {
        CAutoLock lock(&mQueueLock);
        dropped.swap(mQueue);
    }
    for (IMediaSample* sample : dropped)
        sample->Release();
}

size_t CDoubleBufferOutputPin::QueuedCount()
{
    CAutoLock lock(&mQueueLock);
    return mQueue.size();
}

// Blocks until there is a sample, the end of the stream or a stop. The queue is looked at before
// the end flag, so queued samples still go out after EndOfStream.
IMediaSample* CDoubleBufferOutputPin::NextSample()
{
    for (;;) {
        {
            CAutoLock lock(&mQueueLock);
            if (!mQueue.empty())
                break;
        }
        if (!mActive)
            return nullptr;
        // Leaves the loop instead of returning null: a sample may have been queued between the
        // look at the queue and this test, and the second look below finds it.
        if (mEndOfStream)
            break;
        // A timeout is harmless, as the loop simply tests everything again.
        mArrived.Wait(600);
    }
    if (!mActive)
        return nullptr;
    CAutoLock lock(&mQueueLock);
    // The lock was free for a moment, so a flush or stop may have emptied the queue since the loop
    // saw a sample.
    if (mQueue.empty())
        return nullptr;
    IMediaSample* sample = mQueue.front();
    mQueue.pop_front();
    return sample;
}

HRESULT CDoubleBufferOutputPin::DoBufferProcessingLoop()
{
    SetActive(true);
    // A flag left from the previous run would end this one as soon as the queue ran empty.
    mEndOfStream = false;
    for (;;) {
        Command command;
        if (CheckRequest(&command)) {
            if (command == CMD_RUN || command == CMD_PAUSE) {
                SetActive(command == CMD_RUN);
                Reply(NOERROR);
                continue;
            }
            // Returns without a reply: the base class thread reads the same request again and
            // answers it there.
            if (command == CMD_STOP)
                return S_FALSE;
            Reply(DWORD(E_UNEXPECTED));
            continue;
        }
        IMediaSample* sample = NextSample();
        if (sample == nullptr)
            break;
        HRESULT hr = Deliver(sample);
        sample->Release();
        // S_FALSE counts as well as an error: downstream wants no more, so the loop ends without
        // sending an end of stream.
        if (hr != S_OK)
            return S_OK;
    }
    if (mEndOfStream)
        DeliverEndOfStream();
    return S_OK;
}

// Filter

CDoubleBufferFilter::CDoubleBufferFilter(LPUNKNOWN outer, HRESULT* result)
    : CBaseFilter(NAME("Zelkora Double Buffer"), outer, &mLock, CLSID_ZelkoraDoubleBuffer)
{
    mInput = new (std::nothrow) CDoubleBufferInputPin(this, &mLock, result);
    mOutput = new (std::nothrow) CDoubleBufferOutputPin(this, &mLock, result);
    if ((mInput == nullptr || mOutput == nullptr) && result != nullptr)
        *result = E_OUTOFMEMORY;
}

CDoubleBufferFilter::~CDoubleBufferFilter()
{
    // The output goes first, because its seeking object was made with the input pin.
    delete mOutput;
    delete mInput;
}

CBasePin* CDoubleBufferFilter::GetPin(int n)
{
    if (n == 0)
        return mInput;
    if (n == 1)
        return mOutput;
    return nullptr;
}

STDMETHODIMP CDoubleBufferFilter::FindPin(LPCWSTR id, IPin** pin)
{
    if (id != nullptr && pin != nullptr) {
        // An identifier whose integer value is 1 names the output.
        long value = 0;
        const WCHAR* p = id;
        bool digits = *p != 0;
        for (; *p != 0; ++p) {
            if (*p < u'0' || *p > u'9') {
                digits = false;
                break;
            }
            value = value * 10 + (*p - u'0');
            // Keeps a long row of digits from overflowing. "01" still gives 1 and names the
            // output, while "12" and "1001" fall through to the base class.
            if (value > 1000)
                break;
        }
        if (digits && value == 1 && mOutput != nullptr) {
            *pin = mOutput;
            mOutput->AddRef();
            return S_OK;
        }
    }
    return CBaseFilter::FindPin(id, pin);
}

STDMETHODIMP CDoubleBufferFilter::Stop()
{
    // Must precede the base call, which waits for the output thread: that thread could be asleep
    // in NextSample and is woken here.
    if (mOutput != nullptr)
        mOutput->SetActive(false);
    return CBaseFilter::Stop();
}

// An output connection always renegotiates the input, an input connection just a differing output.
// That difference ends the exchange: with the input on A and the output newly on B, the input
// reconnects with B, finds both equal and stops.
HRESULT CDoubleBufferFilter::OnConnected(PIN_DIRECTION connected)
{
    if (GetFilterGraph() == nullptr)
        return VFW_E_NOT_IN_GRAPH;
    if (connected == PINDIR_OUTPUT) {
        if (mInput->IsConnected())
            return ReconnectPin(mInput, &mOutput->CurrentMediaType());
    } else if (mOutput->IsConnected() && mOutput->CurrentMediaType() != mInput->CurrentMediaType()) {
        return ReconnectPin(mOutput, &mInput->CurrentMediaType());
    }
    return S_OK;
}
