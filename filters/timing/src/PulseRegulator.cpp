/*
 * Gives video samples new time stamps on their way through, in one of two modes chosen for each
 * sample in Receive. In fixed mode Regulate lays them on a grid of equal slots and repeats or
 * drops frames to fill it; otherwise Hold keeps one sample back until the start of the next shows
 * where it ends. The frame rate links this to the connections: it can be set from outside or read
 * from the input's type, and it is written into the types offered downstream. EndOfStream sends
 * the sample still held, and StopStreaming clears the state of the run.
 */
#include "PulseRegulator.h"

#include <cmath>
#include <cstring>

#include "zkbase/FieldRemover.h"
#include "zkengine/DirectShowUtils.h"

namespace {

constexpr DWORD kInterlaced = 0x1;        // AMINTERLACE_IsInterlaced
constexpr DWORD kOneFieldPerSample = 0x2; // AMINTERLACE_1FieldPerSample
constexpr DWORD kField1First = 0x4;       // AMINTERLACE_Field1First

bool IsVideoFormat(const GUID& format) { return format == FORMAT_VideoInfo || format == FORMAT_VideoInfo2; }

// A type's average time per frame; 0 for other types.
REFERENCE_TIME FrameDuration(const CMediaType& type)
{
    if (type.FormatType() == nullptr || type.Format() == nullptr)
        return 0;
    // The length is tested before the cast, because a format block shorter than the structure
    // would be read past its end.
    if (*type.FormatType() == FORMAT_VideoInfo && type.FormatLength() >= sizeof(VIDEOINFOHEADER))
        return reinterpret_cast<const VIDEOINFOHEADER*>(type.Format())->AvgTimePerFrame;
    if (*type.FormatType() == FORMAT_VideoInfo2 && type.FormatLength() >= sizeof(VIDEOINFOHEADER2))
        return reinterpret_cast<const VIDEOINFOHEADER2*>(type.Format())->AvgTimePerFrame;
    return 0;
}

// Opens the protected sample properties to the filter and asks upstream for the extra buffer that
// a held sample occupies.
class CPulseInputPin : public CTransInPlaceInputPin {
public:
    CPulseInputPin(CTransInPlaceFilter* filter, HRESULT* result)
        : CTransInPlaceInputPin(NAME("Pulse Regulator input pin"), filter, result, u"Input")
    {
    }

    // The properties of the sample in Receive.
    const AM_SAMPLE2_PROPERTIES& SampleProps() const { return m_SampleProps; }

    STDMETHODIMP GetAllocatorRequirements(ALLOCATOR_PROPERTIES* props) override
    {
        HRESULT hr = CTransInPlaceInputPin::GetAllocatorRequirements(props);
        if (SUCCEEDED(hr))
            props->cBuffers += 1;
        return hr;
    }

    // A held sample needs a second buffer upstream.
    STDMETHODIMP NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override
    {
        HRESULT hr = CTransInPlaceInputPin::NotifyAllocator(allocator, readOnly);
        if (FAILED(hr) || allocator == nullptr)
            return hr;
        ALLOCATOR_PROPERTIES props{};
        // With a single buffer, upstream would wait for the very sample that Hold keeps until the
        // next one arrives. Larger counts are left alone, and a refused change does not fail the
        // connection.
        if (allocator->GetProperties(&props) == S_OK && props.cBuffers == 1) {
            props.cBuffers = 2;
            ALLOCATOR_PROPERTIES actual{};
            allocator->SetProperties(&props, &actual);
        }
        return hr;
    }
};

class CPulseOutputPin : public CTransInPlaceOutputPin {
public:
    CPulseOutputPin(CPulseRegulatorFilter* filter, HRESULT* result)
        : CTransInPlaceOutputPin(NAME("Pulse Regulator output pin"), filter, result, u"Output"), mPulse(filter)
    {
    }

    // Offers upstream's types with the frame duration replaced, in place of the base class's own
    // choice.
    HRESULT GetMediaType(int position, CMediaType* type) override { return mPulse->OutputType(position, type); }

private:
    CPulseRegulatorFilter* mPulse;
};

} // namespace

CPulseRegulatorFilter::CPulseRegulatorFilter(LPUNKNOWN outer, HRESULT* result)
    : CInPlaceVideoFilter(NAME("Pulse Regulator"), outer, CLSID_ZelkoraPulseRegulator, result)
{
}

CPulseRegulatorFilter::~CPulseRegulatorFilter()
{
    if (mHeld != nullptr)
        mHeld->Release();
}

HRESULT CPulseRegulatorFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    CheckPointer(ppv, E_POINTER);
    // Both identifiers receive the same pointer, so the control interface has to serve for either.
    if (riid == IID_IPulseRegulatorControl || riid == IID_IPulseRegulator)
        return GetInterface(static_cast<IPulseRegulatorControl*>(this), ppv);
    if (riid == IID_ISpecifyPropertyPages)
        return GetInterface(static_cast<ISpecifyPropertyPages*>(this), ppv);
    return CInPlaceVideoFilter::NonDelegatingQueryInterface(riid, ppv);
}

// 0 means not known: the next connection may then fill it in, or Receive takes 30 in fixed mode.
// Types already agreed on are not changed here.
STDMETHODIMP CPulseRegulatorFilter::SetFrameRate(double fps)
{
    mRate = fps;
    return S_OK;
}

STDMETHODIMP CPulseRegulatorFilter::GetFrameRate(double* fps)
{
    CheckPointer(fps, E_POINTER);
    *fps = mRate;
    return S_OK;
}

STDMETHODIMP CPulseRegulatorFilter::SetFixedFrameRate(int mode)
{
    mFixed = mode != 0 ? 1 : 0;
    return S_OK;
}

STDMETHODIMP CPulseRegulatorFilter::GetPages(CAUUID* pages)
{
    CheckPointer(pages, E_POINTER);
    // Cleared first, so a failed allocation leaves the caller an empty list. The array comes from
    // CoTaskMemAlloc because the caller frees it with CoTaskMemFree.
    pages->cElems = 0;
    pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
    if (pages->pElems == nullptr)
        return E_OUTOFMEMORY;
    pages->cElems = 1;
    pages->pElems[0] = CLSID_PulseRegulatorPropertyPage;
    return S_OK;
}

// Creates both pins at the first request, whichever is asked for. Receive casts the input to
// CPulseInputPin, so the pins must come from here and not from the base class.
CBasePin* CPulseRegulatorFilter::GetPin(int n)
{
    HRESULT hr = S_OK;
    if (m_pInput == nullptr) {
        m_pInput = new (std::nothrow) CPulseInputPin(this, &hr);
        if (m_pInput == nullptr)
            return nullptr;
    }
    if (m_pOutput == nullptr) {
        m_pOutput = new (std::nothrow) CPulseOutputPin(this, &hr);
        if (m_pOutput == nullptr) {
            // Takes the input back as well, so the pins exist as a pair or not at all and a later
            // call starts afresh.
            delete m_pInput;
            m_pInput = nullptr;
            return nullptr;
        }
    }
    if (n == 0)
        return m_pInput;
    if (n == 1)
        return m_pOutput;
    return nullptr;
}

// Looks at the format types alone; VideoInfo on one side and VideoInfo2 on the other is accepted.
HRESULT CPulseRegulatorFilter::CheckTransform(const CMediaType* in, const CMediaType* out)
{
    if (in == nullptr || out == nullptr || in->FormatType() == nullptr || out->FormatType() == nullptr)
        return E_FAIL;
    return IsVideoFormat(*in->FormatType()) && IsVideoFormat(*out->FormatType()) ? S_OK : E_FAIL;
}

HRESULT CPulseRegulatorFilter::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* properties)
{
    HRESULT hr = CInPlaceVideoFilter::DecideBufferSize(allocator, properties);
    if (FAILED(hr))
        return hr;
    // One buffer more for the repeated frames.
    ALLOCATOR_PROPERTIES props{};
    ALLOCATOR_PROPERTIES actual{};
    hr = allocator->GetProperties(&props);
    if (FAILED(hr))
        return hr;
    // Added to what the base class settled on, so 3 become 4. Regulate draws its repeats from this
    // allocator while the original may still be in use downstream.
    props.cBuffers += 1;
    return allocator->SetProperties(&props, &actual);
}

void CPulseRegulatorFilter::SetFrameDuration(CMediaType* type, double rate) const
{
    if (rate == 0 || type->FormatType() == nullptr || type->Format() == nullptr)
        return;
    // Durations count units of 100 ns: 25 frames per second give 400000, and 29.97 give 333667. A
    // rate of 0 has returned above and leaves the type as it was.
    const REFERENCE_TIME duration = std::llround(1e7 / rate);
    if (*type->FormatType() == FORMAT_VideoInfo && type->FormatLength() >= sizeof(VIDEOINFOHEADER))
        reinterpret_cast<VIDEOINFOHEADER*>(type->Format())->AvgTimePerFrame = duration;
    else if (*type->FormatType() == FORMAT_VideoInfo2 && type->FormatLength() >= sizeof(VIDEOINFOHEADER2))
        reinterpret_cast<VIDEOINFOHEADER2*>(type->Format())->AvgTimePerFrame = duration;
}

// Reads the type at this position from the upstream pin and puts the regulated duration into it.
// The end of the list, a missing upstream pin and a failed enumeration all give
// VFW_S_NO_MORE_ITEMS, which ends the caller's enumeration without an error.
HRESULT CPulseRegulatorFilter::OutputType(int position, CMediaType* type)
{
    if (position < 0)
        return E_INVALIDARG;
    CheckPointer(type, E_POINTER);
    IPin* upstream = m_pInput != nullptr ? m_pInput->GetConnected() : nullptr;
    if (upstream == nullptr)
        return VFW_S_NO_MORE_ITEMS;
    IEnumMediaTypes* types = nullptr;
    if (FAILED(upstream->EnumMediaTypes(&types)) || types == nullptr)
        return VFW_S_NO_MORE_ITEMS;
    HRESULT hr = VFW_S_NO_MORE_ITEMS;
    // Position 0 needs no skip. Skip answers S_FALSE when fewer types remain, so a position past
    // the end leaves the result at no more items.
    if (position == 0 || types->Skip(ULONG(position)) == S_OK) {
        AM_MEDIA_TYPE* found = nullptr;
        ULONG got = 0;
        if (types->Next(1, &found, &got) == S_OK && got == 1 && found != nullptr) {
            *type = *found;
            // The assignment above made a deep copy, so the enumerator's block and its format can
            // be freed before the copy is changed.
            DeleteMediaType(found);
            SetFrameDuration(type, mRate);
            hr = S_OK;
        }
    }
    types->Release();
    return hr;
}

HRESULT CPulseRegulatorFilter::CompleteConnect(PIN_DIRECTION direction, IPin*)
{
    // A rate that is already set wins over the connection. Otherwise an input duration of 400000
    // makes it 25, and a duration of 0 leaves it unknown.
    if (mRate == 0 && m_pInput->IsConnected()) {
        const REFERENCE_TIME duration = FrameDuration(m_pInput->CurrentMediaType());
        if (duration != 0)
            mRate = 1e7 / double(duration);
    }
    if (m_pGraph == nullptr)
        return VFW_E_NOT_IN_GRAPH;
    if (direction == PINDIR_OUTPUT) {
        if (m_pInput->IsConnected() && !TypesMatch())
            return ReconnectPin(m_pInput, &m_pOutput->CurrentMediaType());
        return S_OK;
    }
    if (!m_pOutput->IsConnected())
        return S_OK;
    // The output keeps its type when it is the input's apart from the
    // frame duration; else it takes the input's with the rate's duration.
    CMediaType wanted = m_pInput->CurrentMediaType();
    SetFrameDuration(&wanted, mRate);
    CMediaType current = m_pOutput->CurrentMediaType();
    // Both copies get the same duration, so the comparison ignores a difference there. With the
    // rate still 0 neither is altered, and differing durations then count.
    SetFrameDuration(&current, mRate);
    if (current == wanted)
        return S_OK;
    return ReconnectPin(m_pOutput, &wanted);
}

HRESULT CPulseRegulatorFilter::Receive(IMediaSample* sample)
{
    // The input pin filled these properties before it called the filter, so the type set on the
    // sample further down does not show up here as a type change.
    const AM_SAMPLE2_PROPERTIES* const props = &static_cast<CPulseInputPin*>(m_pInput)->SampleProps();
    const bool typeChanged = (props->dwSampleFlags & AM_SAMPLE_TYPECHANGED) != 0;
    if (mFirstSample) {
        mFirstSample = false;
        AM_MEDIA_TYPE* own = nullptr;
        // GetMediaType hands out a copy that must be freed. A first sample with a type of its own
        // keeps it; otherwise it is given the output's type, so that downstream learns the
        // regulated duration.
        if (sample->GetMediaType(&own) == S_OK && own != nullptr) {
            DeleteMediaType(own);
        } else if (mRate != 0 && m_pOutput->IsConnected()) {
            CMediaType type = m_pOutput->CurrentMediaType();
            SetFrameDuration(&type, mRate);
            sample->SetMediaType(&type);
        }
    }
    // Samples that change the format or belong to another stream go the base class's way, neither
    // held nor placed on the grid.
    if (typeChanged || props->dwStreamId != AM_STREAM_MEDIA)
        return CInPlaceVideoFilter::Receive(sample);
    double rate = mRate;
    // Regulate divides by the rate, so it must not stay 0. Storing the 30 keeps later samples on
    // the same grid and makes GetFrameRate report it.
    if (rate == 0 && mFixed != 0) {
        rate = 30;
        mRate = rate;
    }
    if (mFixed != 0)
        return Regulate(sample, rate);
    return Hold(sample);
}

// Each call after the first delivers the sample before it, so the output runs one sample late. The
// result therefore tells how the earlier sample fared, and the new one is kept even if that
// delivery failed.
HRESULT CPulseRegulatorFilter::Hold(IMediaSample* sample)
{
    if (mHeld == nullptr) {
        sample->AddRef();
        mHeld = sample;
        return S_OK;
    }
    REFERENCE_TIME start = 0, stop = 0;
    REFERENCE_TIME heldStart = 0, heldStop = 0;
    const bool timed = SUCCEEDED(sample->GetTime(&start, &stop));
    const bool heldTimed = SUCCEEDED(mHeld->GetTime(&heldStart, &heldStop));
    if (timed && heldTimed) {
        // With starts of 0 and 400000 the held sample goes out as 0 to 400000, and the gap is
        // remembered for the last sample, which has no follower. If either has no time, the held
        // one keeps its stamps.
        mDuration = start - heldStart;
        mHeld->SetTime(&heldStart, &start);
    }
    mHeld->SetDiscontinuity(FALSE);
    HRESULT hr = m_pOutput->Deliver(mHeld);
    mHeld->Release();
    sample->AddRef();
    mHeld = sample;
    return hr;
}

// Slot i runs from i to i + 1 slot lengths, and a sample serves those from mNextSlot up to its
// rounded end. At 25 frames per second with slot 1 next, a sample from 400000 to 1200000 ends at
// 3: it fills slot 1 itself and a copy fills slot 2. A following one that ends at 1300000 gives
// 3.25, rounded to 3, and is dropped.
HRESULT CPulseRegulatorFilter::Regulate(IMediaSample* sample, double rate)
{
    const double slot = 1e7 / rate;
    REFERENCE_TIME start = 0, stop = 0;
    const HRESULT timeResult = sample->GetTime(&start, &stop);
    if (FAILED(timeResult))
        return m_pOutput->Deliver(sample); // nothing to place on the time line
    // A success other than S_OK means there is a start but no stop, so one slot length is assumed.
    const double end = timeResult == S_OK ? double(stop) : double(start) + slot;
    const LONGLONG last = std::llround(end * rate * 1e-7);

    // De-interlacing of repeated frames, from the output's type.
    bool deinterlace = false;
    EColorFormat colour = kColorNone;
    int width = 0, height = 0;
    bool secondFirst = false;
    const CMediaType& outType = m_pOutput->CurrentMediaType();
    if (outType.FormatType() != nullptr && *outType.FormatType() == FORMAT_VideoInfo2 &&
        outType.FormatLength() >= sizeof(VIDEOINFOHEADER2)) {
        const auto* vih = reinterpret_cast<const VIDEOINFOHEADER2*>(outType.Format());
        // Wanted just when a sample carries both fields of an interlaced frame; with one field per
        // sample there is nothing to separate.
        deinterlace = (vih->dwInterlaceFlags & kInterlaced) != 0 && (vih->dwInterlaceFlags & kOneFieldPerSample) == 0;
        colour = UDirectShowUtils::GetColorFormat(&outType);
        // A header without a size leaves the target rectangle to supply it.
        width = vih->bmiHeader.biWidth != 0 ? int(vih->bmiHeader.biWidth) : int(vih->rcTarget.right);
        height = vih->bmiHeader.biHeight != 0 ? int(vih->bmiHeader.biHeight) : int(vih->rcTarget.bottom);
        secondFirst = (vih->dwInterlaceFlags & kField1First) == 0;
    }

    const LONG length = sample->GetActualDataLength() > 0 ? sample->GetActualDataLength() : 0;
    // A buffer of the right size is reused from sample to sample; a changed size frees it.
    if (mRepeat.size() != size_t(length)) {
        mRepeat.clear();
        mRepeat.shrink_to_fit();
    }
    // One slot is served by the sample itself, so the copy is made from two slots on: with slot 1
    // next and an end of 3 the difference is 2.
    const bool repeats = last - mNextSlot >= 2;
    if (repeats && mRepeat.empty() && length > 0) {
        mRepeat.resize(size_t(length));
    }
    BYTE* data = nullptr;
    sample->GetPointer(&data);

    HRESULT hr = S_OK;
    IMemAllocator* allocator = m_pOutput->PeekAllocator();
    for (LONGLONG i = mNextSlot; i < last; ++i) {
        REFERENCE_TIME slotStart = std::llround(double(i) * slot);
        REFERENCE_TIME slotStop = std::llround(double(i + 1) * slot);
        if (i == mNextSlot) {
            if (repeats && length > 0 && data != nullptr) {
                // Saved before the delivery, because downstream may change or reuse the sample's
                // buffer afterwards. Fields are removed in this copy alone, so the original frame
                // goes out with its picture unchanged.
                std::memcpy(mRepeat.data(), data, size_t(length));
                if (deinterlace) {
                    CFieldRemover remover;
                    remover.SetVideoFrame(mRepeat.data(), colour, width, height, secondFirst);
                    remover.Process();
                }
            }
            sample->SetTime(&slotStart, &slotStop);
            sample->SetDiscontinuity(FALSE);
            hr = m_pOutput->Deliver(sample);
        } else {
            if (allocator == nullptr) {
                hr = E_UNEXPECTED;
                break;
            }
            // GetBuffer fails on an allocator that is not committed; committing one that already
            // is does no harm.
            hr = allocator->Commit();
            if (FAILED(hr))
                break;
            IMediaSample* copy = nullptr;
            hr = allocator->GetBuffer(&copy, &slotStart, &slotStop, 0);
            if (FAILED(hr) || copy == nullptr) {
                // A success without a sample is turned into an error, so the loop never ends early
                // with a good result.
                hr = FAILED(hr) ? hr : E_OUTOFMEMORY;
                break;
            }
            BYTE* to = nullptr;
            copy->GetPointer(&to);
            // The allocator's buffers may be smaller than the frame, so the copy stops at the
            // shorter length.
            LONG n = length < copy->GetSize() ? length : copy->GetSize();
            if (n > 0 && to != nullptr && !mRepeat.empty())
                std::memcpy(to, mRepeat.data(), size_t(n));
            copy->SetActualDataLength(n);
            copy->SetSyncPoint(sample->IsSyncPoint() == S_OK);
            copy->SetPreroll(sample->IsPreroll() == S_OK);
            // Set again because the times given to GetBuffer are a hint to the allocator and need
            // not end up on the sample.
            copy->SetTime(&slotStart, &slotStop);
            copy->SetDiscontinuity(FALSE);
            hr = m_pOutput->Deliver(copy);
            copy->Release();
        }
        // S_FALSE also ends the repeats, as downstream accepts no more.
        if (hr != S_OK)
            break;
    }
    // Never back: a sample stamped before the served slots is dropped.
    if (last > mNextSlot)
        mNextSlot = last;
    return hr;
}

HRESULT CPulseRegulatorFilter::EndOfStream()
{
    // The input pin holds the receive lock.
    {
        if (mFixed == 0 && mHeld != nullptr) {
            REFERENCE_TIME start = 0, stop = 0;
            if (SUCCEEDED(mHeld->GetTime(&start, &stop))) {
                // No later start exists to end this sample, so the last measured gap is used: a
                // start of 800000 with a gap of 400000 ends at 1200000.
                stop = start + mDuration;
                mHeld->SetTime(&start, &stop);
            }
            mHeld->SetDiscontinuity(FALSE);
            m_pOutput->Deliver(mHeld);
            mHeld->Release();
            mHeld = nullptr;
        }
        // The first sample of a following stream is given the output's type again.
        mFirstSample = true;
    }
    // Passed on after the held sample, which would otherwise arrive behind the end of the stream.
    return CInPlaceVideoFilter::EndOfStream();
}

// The held sample is released without being delivered, and the slots count from 0 again for the
// next run. The rate and the mode are settings and stay.
HRESULT CPulseRegulatorFilter::StopStreaming()
{
    if (mHeld != nullptr) {
        mHeld->Release();
        mHeld = nullptr;
    }
    mDuration = 0;
    mNextSlot = 0;
    mRepeat.clear();
    mRepeat.shrink_to_fit();
    mFirstSample = true;
    return CInPlaceVideoFilter::StopStreaming();
}
