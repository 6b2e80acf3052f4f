/*
 * Passes one input stream to several outputs by delivering the same sample to each connected peer,
 * without copying its data. The pins are kept to one media type: a type proposed on one side is
 * checked against the others, and an output that connects with a new type makes the input and the
 * other outputs reconnect. The input's allocator is shared with the outputs as read-only. Each
 * successful output connection makes sure that a free output remains for the next peer.
 */
#include "InfTee.h"

#include <new>
#include <string>

// The input.

CInfTeeInput::CInfTeeInput(CInfTeeFilter* pTee, CCritSec* pLock, HRESULT* phr)
    : CBaseInputPin(NAME("Tee input"), pTee, pLock, phr, u"Input"), m_pTee(pTee)
{
}

// Connected outputs have a say in the input's type; while there are none, any type other than
// GUID_NULL passes.
HRESULT CInfTeeInput::CheckMediaType(const CMediaType* pmt)
{
    if (pmt == nullptr || *pmt->Type() == GUID_NULL)
        return S_FALSE;
    return m_pTee->OutputsAccept(pmt, nullptr) ? S_OK : S_FALSE;
}

HRESULT CInfTeeInput::GetMediaType(int, CMediaType*)
{
    return VFW_S_NO_MORE_ITEMS;
}

STDMETHODIMP CInfTeeInput::NotifyAllocator(IMemAllocator* pAllocator, BOOL bReadOnly)
{
    HRESULT hr = CBaseInputPin::NotifyAllocator(pAllocator, bReadOnly);
    if (FAILED(hr))
        return hr;
    // Outputs connected before this allocator was chosen are told of it now; one that connects
    // later picks it up in DecideAllocator.
    for (CInfTeeOutput* out : m_pTee->ConnectedOutputs())
        out->ShareAllocator(pAllocator);
    return S_OK;
}

STDMETHODIMP CInfTeeInput::Receive(IMediaSample* pSample)
{
    HRESULT hr = CBaseInputPin::Receive(pSample);
    if (hr != S_OK)
        return hr;
    std::vector<CInfTeeOutput*> outputs = m_pTee->ConnectedOutputs();
    if (outputs.empty())
        return S_OK;
    // One peer that fails does not stop the others; the stream goes on
    // while any output takes it.
    HRESULT result = S_OK;
    int delivered = 0;
    // The first real failure is kept, and it replaces an earlier S_FALSE. S_OK, E_FAIL, S_OK gives
    // S_OK because somebody took the sample; S_FALSE, E_FAIL gives E_FAIL, which tells upstream to
    // stop.
    for (CInfTeeOutput* out : outputs) {
        HRESULT one = out->Deliver(pSample);
        if (one == S_OK)
            ++delivered;
        else if (SUCCEEDED(result))
            result = one;
    }
    return delivered > 0 ? S_OK : result;
}

STDMETHODIMP CInfTeeInput::EndOfStream()
{
    for (CInfTeeOutput* out : m_pTee->ConnectedOutputs())
        out->DeliverEndOfStream();
    return S_OK;
}

STDMETHODIMP CInfTeeInput::BeginFlush()
{
    // The input starts refusing samples before the peers are flushed, so no new one slips in
    // behind the flush.
    HRESULT hr = CBaseInputPin::BeginFlush();
    for (CInfTeeOutput* out : m_pTee->ConnectedOutputs())
        out->DeliverBeginFlush();
    return hr;
}

STDMETHODIMP CInfTeeInput::EndFlush()
{
    // The reverse order of BeginFlush: the peers leave the flush before the input accepts samples
    // again, or they would refuse the first ones.
    for (CInfTeeOutput* out : m_pTee->ConnectedOutputs())
        out->DeliverEndFlush();
    return CBaseInputPin::EndFlush();
}

STDMETHODIMP CInfTeeInput::NewSegment(REFERENCE_TIME tStart, REFERENCE_TIME tStop, double dRate)
{
    CBaseInputPin::NewSegment(tStart, tStop, dRate);
    for (CInfTeeOutput* out : m_pTee->ConnectedOutputs())
        out->DeliverNewSegment(tStart, tStop, dRate);
    return S_OK;
}

HRESULT CInfTeeInput::BreakConnect()
{
    // The outputs lose the allocator they shared.
    for (CInfTeeOutput* out : m_pTee->ConnectedOutputs())
        out->ShareAllocator(nullptr);
    return CBaseInputPin::BreakConnect();
}

// The outputs.

CInfTeeOutput::CInfTeeOutput(CInfTeeFilter* pTee, CCritSec* pLock, HRESULT* phr, LPCWSTR name)
    : CBaseOutputPin(NAME("Tee output"), pTee, pLock, phr, name), m_pTee(pTee)
{
}

HRESULT CInfTeeOutput::CheckConnect(IPin* pPin)
{
    // The types and the allocator an output offers come from the input's connection, so upstream
    // has to be connected first.
    if (!m_pTee->Input()->IsConnected())
        return VFW_E_NOT_CONNECTED;
    return CBaseOutputPin::CheckConnect(pPin);
}

HRESULT CInfTeeOutput::CheckMediaType(const CMediaType* pmt)
{
    CInfTeeInput* input = m_pTee->Input();
    if (pmt == nullptr || !input->IsConnected())
        return S_FALSE;
    // The type already flowing needs no questions to upstream or the other outputs.
    if (*pmt == input->CurrentMediaType())
        return S_OK;
    // Another type: upstream must give it and every other output take it.
    if (input->GetConnected()->QueryAccept(pmt) != S_OK)
        return S_FALSE;
    return m_pTee->OutputsAccept(pmt, this) ? S_OK : S_FALSE;
}

HRESULT CInfTeeOutput::GetMediaType(int iPosition, CMediaType* pMediaType)
{
    CheckPointer(pMediaType, E_POINTER);
    CInfTeeInput* input = m_pTee->Input();
    if (iPosition < 0)
        return E_INVALIDARG;
    if (!input->IsConnected())
        return VFW_S_NO_MORE_ITEMS;
    if (iPosition == 0) {
        *pMediaType = input->CurrentMediaType();
        return S_OK;
    }
    IEnumMediaTypes* types = nullptr;
    if (FAILED(input->GetConnected()->EnumMediaTypes(&types)) || types == nullptr)
        return VFW_S_NO_MORE_ITEMS;
    HRESULT hr = VFW_S_NO_MORE_ITEMS;
    AM_MEDIA_TYPE* mt = nullptr;
    // Position 0 was the current type, so upstream's list is shifted by one: position 3 skips 2
    // entries and returns the third. The current type may therefore turn up twice.
    if (types->Skip(ULONG(iPosition - 1)) == S_OK && types->Next(1, &mt, nullptr) == S_OK && mt != nullptr) {
        *pMediaType = *mt;
        // The assignment made its own copy, so the enumerator's type and its format block are
        // freed here.
        DeleteMediaType(mt);
        hr = S_OK;
    }
    types->Release();
    return hr;
}

HRESULT CInfTeeOutput::CompleteConnect(IPin* pReceivePin)
{
    CInfTeeInput* input = m_pTee->Input();
    // CheckMediaType let a different type through only after upstream and the other outputs agreed
    // to it. The input is reconnected first, since the other outputs check their type against the
    // input's. This pin is left out of the loop because its own connection is still being
    // completed.
    if (m_mt != input->CurrentMediaType()) {
        // The input follows the new type, then the other outputs.
        CMediaType type = m_mt;
        HRESULT hr = m_pTee->ReconnectPin(input, &type);
        if (FAILED(hr))
            return hr;
        for (CInfTeeOutput* out : m_pTee->ConnectedOutputs())
            if (out != this && out->CurrentMediaType() != type)
                m_pTee->ReconnectPin(out, &type);
    }
    HRESULT hr = CBaseOutputPin::CompleteConnect(pReceivePin);
    // Only a completed connection can use up the last free output, so a failed one adds no pin.
    if (SUCCEEDED(hr))
        m_pTee->KeepOneFree();
    return hr;
}

HRESULT CInfTeeOutput::DecideAllocator(IMemInputPin* pPin, IMemAllocator** ppAlloc)
{
    *ppAlloc = nullptr;
    // There is no allocator until upstream has announced one to the input, and then the connection
    // is refused instead of creating a separate one.
    IMemAllocator* shared = m_pTee->Input()->PeekAllocator();
    if (shared == nullptr)
        return VFW_E_NO_ALLOCATOR;
    // TRUE declares the buffers read-only: the other peers see the same memory, so a peer that
    // changed it would spoil their data.
    HRESULT hr = pPin->NotifyAllocator(shared, TRUE);
    if (FAILED(hr))
        return hr;
    // The caller receives its own reference through ppAlloc.
    shared->AddRef();
    *ppAlloc = shared;
    return S_OK;
}

HRESULT CInfTeeOutput::ShareAllocator(IMemAllocator* pAllocator)
{
    // Null reaches this point when the input disconnects; the pin then drops its reference, and
    // there is nothing to announce to the peer.
    SetAllocator(pAllocator);
    if (pAllocator == nullptr || m_pInputPin == nullptr)
        return S_OK;
    return m_pInputPin->NotifyAllocator(pAllocator, TRUE);
}

HRESULT CInfTeeOutput::BreakConnect()
{
    return CBaseOutputPin::BreakConnect();
}

// The filter.

CInfTeeFilter::CInfTeeFilter(LPUNKNOWN pUnk, HRESULT* phr) : CBaseFilter(NAME("Infinite tee"), pUnk, &m_lock, CLSID_InfTee)
{
    HRESULT hr = S_OK;
    m_input.reset(new (std::nothrow) CInfTeeInput(this, &m_lock, &hr));
    if (m_input == nullptr)
        hr = E_OUTOFMEMORY;
    // The first output is made here, so a new tee has two pins.
    if (SUCCEEDED(hr))
        KeepOneFree();
    if (phr != nullptr && FAILED(hr))
        *phr = hr;
}

CInfTeeFilter::~CInfTeeFilter() = default;

CUnknown* CInfTeeFilter::CreateInstance(LPUNKNOWN pUnk, HRESULT* phr)
{
    CUnknown* p = new (std::nothrow) CInfTeeFilter(pUnk, phr);
    if (p == nullptr && phr != nullptr)
        *phr = E_OUTOFMEMORY;
    return p;
}

int CInfTeeFilter::GetPinCount()
{
    return 1 + int(m_outputs.size());
}

CBasePin* CInfTeeFilter::GetPin(int n)
{
    if (n == 0)
        return m_input.get();
    // Outputs are numbered from 1 because pin 0 is the input: with 3 outputs, n may be 1 to 3, and
    // pin 3 is element 2.
    if (n > 0 && size_t(n) <= m_outputs.size())
        return m_outputs[size_t(n - 1)].get();
    return nullptr;
}

// The list is a snapshot of borrowed pointers; m_outputs still owns the pins.
std::vector<CInfTeeOutput*> CInfTeeFilter::ConnectedOutputs()
{
    std::vector<CInfTeeOutput*> connected;
    for (const auto& out : m_outputs)
        if (out->IsConnected())
            connected.push_back(out.get());
    return connected;
}

// An output already using this type is not asked, nor is the one in except, whose own connection
// raised the question. With no connected outputs the answer is true.
bool CInfTeeFilter::OutputsAccept(const CMediaType* pmt, CInfTeeOutput* except)
{
    for (CInfTeeOutput* out : ConnectedOutputs())
        if (out != except && out->CurrentMediaType() != *pmt && out->GetConnected()->QueryAccept(pmt) != S_OK)
            return false;
    return true;
}

void CInfTeeFilter::KeepOneFree()
{
    // One unconnected output is enough, so a pin freed by a disconnect is used again before
    // another is made.
    for (const auto& out : m_outputs)
        if (!out->IsConnected())
            return;
    HRESULT hr = S_OK;
    std::u16string name = u"Output";
    // The number is the count after adding: with two outputs, both connected, the new pin is
    // "Output3".
    for (char c : std::to_string(m_outputs.size() + 1))
        name += char16_t(c);
    CInfTeeOutput* pin = new (std::nothrow) CInfTeeOutput(this, &m_lock, &hr, name.c_str());
    if (pin == nullptr)
        return;
    m_outputs.emplace_back(pin);
    // The new version tells existing pin enumerators that their list is out of date.
    IncrementPinVersion();
}
