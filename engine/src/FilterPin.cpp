/*
 * Finds DirectShow pins on a filter, holds a reference to the chosen one, and connects,
 * disconnects and inspects it. CFilterPin looks up its pin lazily in GetPin, by tag, index or
 * media type, and the FindPinBy functions do the search. A connection is recorded on both sides
 * through mPeer, so the two objects must be linked and unlinked together. The free functions at
 * the end take a CFilterPin, fetch its pin and scan the media types it enumerates for video and
 * audio details.
 */
#include "zkengine/FilterPin.h"

#include <cstdlib>
#include <cstring>

#include "plat/streams.h"
#include "zkbase/StringBuffer.h"
#include "zkengine/DirectShowFilter.h"
#include "zkengine/DirectShowGraph.h"

namespace {

// Calls f(type) for each type the pin enumerates until f answers true;
// every type is freed here.
template <class F> bool ForEachEnumeratedType(IPin* pin, F&& f)
{
    if (pin == nullptr)
        return false;
    IEnumMediaTypes* types = nullptr;
    if (FAILED(pin->EnumMediaTypes(&types)) || types == nullptr)
        return false;
    bool found = false;
    AM_MEDIA_TYPE* type = nullptr;
    // Next is asked for one item, so S_OK means exactly one type arrived; the end of the list
    // gives S_FALSE and ends the loop.
    while (!found && types->Next(1, &type, nullptr) == S_OK) {
        if (type == nullptr)
            break;
        // The type and its format block are freed right after f returns, so f must copy out values
        // and keep no pointers into it.
        found = f(*type);
        DeleteMediaType(type);
        type = nullptr;
    }
    types->Release();
    return found;
}

// The pin's format block as a T, or null when the block is too short.
template <class T> const T* FormatAs(const AM_MEDIA_TYPE& type)
{
    // For example, a 16-byte block read as the 18-byte WAVEFORMATEX gives null, so no caller reads
    // past the end of the block.
    if (type.pbFormat == nullptr || type.cbFormat < sizeof(T))
        return nullptr;
    return reinterpret_cast<const T*>(type.pbFormat);
}

// The bitmap header sits at a different offset in each of the two video format structures, so
// formattype must pick the cast. The result points into the type's own block and lives only as
// long as the type.
const BITMAPINFOHEADER* VideoHeader(const AM_MEDIA_TYPE& type)
{
    if (type.formattype == FORMAT_VideoInfo) {
        const VIDEOINFOHEADER* info = FormatAs<VIDEOINFOHEADER>(type);
        return info != nullptr ? &info->bmiHeader : nullptr;
    }
    if (type.formattype == FORMAT_VideoInfo2) {
        const VIDEOINFOHEADER2* info = FormatAs<VIDEOINFOHEADER2>(type);
        return info != nullptr ? &info->bmiHeader : nullptr;
    }
    return nullptr;
}

const WAVEFORMATEX* WaveFormat(const AM_MEDIA_TYPE& type)
{
    if (type.formattype != FORMAT_WaveFormatEx)
        return nullptr;
    return FormatAs<WAVEFORMATEX>(type);
}

// Returns the first pin that take accepts, with the reference from the enumerator passed on to the
// caller, who must release it. Rejected pins are released here. Pins after the match are not
// fetched.
template <class F> IPin* FindPin(IBaseFilter* filter, F&& take)
{
    if (filter == nullptr)
        return nullptr;
    IEnumPins* pins = nullptr;
    if (FAILED(filter->EnumPins(&pins)) || pins == nullptr)
        return nullptr;
    IPin* pin = nullptr;
    IPin* result = nullptr;
    while (result == nullptr && pins->Next(1, &pin, nullptr) == S_OK) {
        if (pin == nullptr)
            break;
        if (take(pin))
            result = pin;
        else
            pin->Release();
        pin = nullptr;
    }
    pins->Release();
    return result;
}

// A pin whose direction can't be read matches neither input nor output, so a search skips it.
bool IsDirection(IPin* pin, bool input)
{
    PIN_DIRECTION direction = PINDIR_INPUT;
    if (FAILED(pin->QueryDirection(&direction)))
        return false;
    return (direction == PINDIR_INPUT) == input;
}

} // namespace

// With no index, both types GUID_NULL and tag search off, GetPin settles on the first unconnected
// pin of the wanted direction.
CFilterPin::CFilterPin(CDirectShowFilter* filter, const char* tag, bool input)
    : mFilter(filter),
      mTag(tag ? tag : ""),
      mInput(input),
      mPin(nullptr),
      mPeer(nullptr),
      mMajorType(GUID_NULL),
      mSubType(GUID_NULL),
      mSearchByTag(false),
      mDynamic(false),
      mIndex(-1)
{
}

// Disconnecting reaches the graph through mFilter, so a filter given to this object must still
// exist at this point.
CFilterPin::~CFilterPin()
{
    Release();
}

void CFilterPin::SetMediaType(GUID major, GUID subtype)
{
    // Dropping the held pin first makes the next GetPin search with the new types instead of
    // returning the old match.
    Release();
    mMajorType = major;
    mSubType = subtype;
}

void CFilterPin::SearchTag(const char* tag, bool on)
{
    mTag = tag ? tag : "";
    mSearchByTag = on;
}

// Takes over the caller's reference without adding one; the pin held before is released.
void CFilterPin::SetPin(IPin* pin)
{
    if (pin == mPin) {
        // Already held: the caller's reference is one too many.
        if (pin != nullptr)
            pin->Release();
        return;
    }
    if (mPin != nullptr)
        mPin->Release();
    mPin = pin;
}

CDirectShowGraph* CFilterPin::GetGraph() const
{
    return mFilter != nullptr ? mFilter->GetGraph() : nullptr;
}

// The returned pointer is borrowed: this object keeps the reference, so callers must not release
// it. Null means that no pin matched, and the next call searches again.
IPin* CFilterPin::GetPin()
{
    if (mPin != nullptr) {
        // A dynamic pin is looked up afresh on each call while it has no peer; once connected, the
        // held pin stays put.
        if (!(mDynamic && mPeer == nullptr))
            return mPin;
        mPin->Release();
        mPin = nullptr;
    }
    IBaseFilter* filter = mFilter != nullptr ? mFilter->GetFilter() : nullptr;
    // Tag search wins over an index, and an index wins over media types.
    if (mSearchByTag)
        mPin = FindPinByTag(filter, mInput, mTag);
    else if (mIndex != -1)
        mPin = FindPinByIndex(filter, mInput, mIndex);
    else
        mPin = FindPinByMediaType(filter, mInput, mMajorType, mSubType);
    return mPin;
}

// Both sides drop their old connections before the attempt, so a failed call leaves neither with
// its former peer. The mPeer links are set only on success.
bool CFilterPin::Connect(CFilterPin* other, const AM_MEDIA_TYPE* type)
{
    CDirectShowGraph* graph = GetGraph();
    if (graph == nullptr || other == nullptr)
        return false;
    Disconnect();
    other->Disconnect();
    bool connected = graph->ConnectPins(this, other, type);
    if (connected) {
        mPeer = other;
        other->mPeer = this;
    }
    return connected;
}

void CFilterPin::Disconnect()
{
    CDirectShowGraph* graph = GetGraph();
    if (graph == nullptr || mPeer == nullptr)
        return;
    // The peer is kept in a local because mPeer is cleared below, and the peer's own link is
    // cleared too so that it doesn't point back here.
    CFilterPin* peer = mPeer;
    if (peer->mPeer != nullptr) {
        graph->DisconnectPin(peer);
        peer->mPeer = nullptr;
    }
    mPeer = nullptr;
    graph->DisconnectPin(this);
}

void CFilterPin::Release()
{
    // The connection is undone while the pin reference is still held.
    Disconnect();
    if (mPin != nullptr) {
        mPin->Release();
        mPin = nullptr;
    }
}

// A connected pin is judged by its one agreed connection type, an unconnected one by the types it
// enumerates until f answers true.
template <class F> bool CFilterPin::AnyType(F&& f)
{
    IPin* pin = GetPin();
    if (pin == nullptr)
        return false;
    if (mPeer != nullptr) {
        AM_MEDIA_TYPE type{};
        if (FAILED(pin->ConnectionMediaType(&type)))
            return false;
        bool found = f(type);
        // The structure is on the stack, so only what it owns is freed; DeleteMediaType would also
        // try to free the structure itself.
        FreeMediaType(type);
        return found;
    }
    return ForEachEnumeratedType(pin, f);
}

bool CFilterPin::HasSubType(const GUID& subtype)
{
    return AnyType([&](const AM_MEDIA_TYPE& type) { return type.subtype == subtype; });
}

bool CFilterPin::HasFormatType(const GUID& format)
{
    return AnyType([&](const AM_MEDIA_TYPE& type) { return type.formattype == format; });
}

// The lambda accepts at once, so an unconnected pin reports its first enumerated type. On false
// the three outputs are left untouched.
bool CFilterPin::GetTypes(GUID& major, GUID& subtype, GUID& format)
{
    return AnyType([&](const AM_MEDIA_TYPE& type) {
        major = type.majortype;
        subtype = type.subtype;
        format = type.formattype;
        return true;
    });
}

IPin* FindPinByMediaType(IBaseFilter* filter, bool input, const GUID& major, const GUID& subtype)
{
    return FindPin(filter,
                   [&](IPin* pin) { return IsDirection(pin, input) && PinOffersMediaType(pin, major, subtype); });
}

IPin* FindPinByTag(IBaseFilter* filter, bool input, const char* tag)
{
    const char* wanted = tag != nullptr ? tag : "";
    return FindPin(filter, [&](IPin* pin) {
        PIN_INFO info{};
        if (SUCCEEDED(pin->QueryPinInfo(&info))) {
            // QueryPinInfo hands back a counted reference to the owning filter, which would leak
            // if it weren't released.
            if (info.pFilter != nullptr)
                info.pFilter->Release();
            bool direction = (info.dir == PINDIR_INPUT) == input;
            if (direction && std::strstr(UStringBuffer::ToMultiByte(info.achName), wanted) != nullptr)
                return true;
        }
        // When the name gives no match, the pin's id string is tried; it is allocated by the
        // callee and must go back through CoTaskMemFree.
        LPWSTR id = nullptr;
        if (FAILED(pin->QueryId(&id)) || id == nullptr)
            return false;
        bool found = std::strstr(UStringBuffer::ToMultiByte(id), wanted) != nullptr;
        CoTaskMemFree(id);
        return found;
    });
}

IPin* FindPinByIndex(IBaseFilter* filter, bool input, int index)
{
    if (index < 0)
        return nullptr;
    int seen = 0;
    // The counter moves only for pins of the wanted direction, because && stops early. With pins
    // in, out, in and index 1 for input, the third pin is chosen.
    return FindPin(filter, [&](IPin* pin) { return IsDirection(pin, input) && seen++ == index; });
}

// GUID_NULL acts as a wildcard for either GUID. A match through the type list can be handed over
// in out, and the caller must then free it with DeleteMediaType.
bool PinOffersMediaType(IPin* pin, const GUID& major, const GUID& subtype, AM_MEDIA_TYPE** out)
{
    if (pin == nullptr)
        return false;
    // With both GUIDs open, any unconnected pin qualifies; no type is examined and out is not
    // written.
    if (major == GUID_NULL && subtype == GUID_NULL) {
        IPin* peer = nullptr;
        HRESULT hr = pin->ConnectedTo(&peer);
        if (peer != nullptr)
            peer->Release();
        return hr == VFW_E_NOT_CONNECTED;
    }
    IEnumMediaTypes* types = nullptr;
    if (FAILED(pin->EnumMediaTypes(&types)) || types == nullptr)
        return false;
    bool found = false;
    AM_MEDIA_TYPE* type = nullptr;
    while (!found && types->Next(1, &type, nullptr) == S_OK && type != nullptr) {
        IPin* peer = nullptr;
        HRESULT connected = pin->ConnectedTo(&peer);
        if (peer != nullptr)
            peer->Release();
        // A connected pin is never offered as a match. The type just fetched is freed here because
        // the break skips the freeing below.
        if (connected != VFW_E_NOT_CONNECTED) {
            DeleteMediaType(type);
            break;
        }
        // Being listed is not enough: the pin must also accept the type when asked.
        if (pin->QueryAccept(type) == S_OK) {
            found = (major == GUID_NULL && type->subtype == subtype) ||
                    (type->majortype == major && (type->subtype == subtype || subtype == GUID_NULL));
        }
        if (found && out != nullptr)
            *out = type;
        else
            DeleteMediaType(type);
        type = nullptr;
    }
    types->Release();
    return found;
}

// One enumerated type with a listed RGB or YUV layout is enough. The enumerated types are used
// even when the pin is connected, unlike in AnyType.
bool HasUncompressedVideoType(CFilterPin* pin)
{
    IPin* p = pin != nullptr ? pin->GetPin() : nullptr;
    return ForEachEnumeratedType(p, [](const AM_MEDIA_TYPE& type) {
        const BITMAPINFOHEADER* header = VideoHeader(type);
        if (header == nullptr)
            return false;
        DWORD c = header->biCompression;
        return c == BI_RGB || c == BI_BITFIELDS || c == MAKEFOURCC('Y', 'U', 'Y', '2') ||
               c == MAKEFOURCC('Y', 'V', 'Y', 'U') || c == MAKEFOURCC('U', 'Y', 'V', 'Y') ||
               c == MAKEFOURCC('Y', 'V', '1', '2');
    });
}

bool HasPcmAudioType(CFilterPin* pin)
{
    IPin* p = pin != nullptr ? pin->GetPin() : nullptr;
    return ForEachEnumeratedType(p, [](const AM_MEDIA_TYPE& type) {
        return type.formattype == FORMAT_WaveFormatEx && type.subtype == MEDIASUBTYPE_PCM;
    });
}

// Takes the first enumerated type with a readable video header and ignores the rest. The outputs
// stay unchanged when there is none.
bool GetVideoTypeInfo(CFilterPin* pin, unsigned short& width, unsigned short& height, double& frameRate,
                      double& aspect)
{
    IPin* p = pin != nullptr ? pin->GetPin() : nullptr;
    return ForEachEnumeratedType(p, [&](const AM_MEDIA_TYPE& type) {
        const BITMAPINFOHEADER* header = VideoHeader(type);
        if (header == nullptr)
            return false;
        width = static_cast<unsigned short>(header->biWidth);
        // A negative biHeight marks a top-down image, so -480 is reported as 480.
        height = static_cast<unsigned short>(std::abs(header->biHeight));
        REFERENCE_TIME perFrame;
        if (type.formattype == FORMAT_VideoInfo) {
            // FormatAs can't give null here, since VideoHeader has already passed the same size
            // check for this type.
            const VIDEOINFOHEADER* info = FormatAs<VIDEOINFOHEADER>(type);
            perFrame = info->AvgTimePerFrame;
            aspect = height != 0 ? double(width) / double(height) : 0;
        } else {
            const VIDEOINFOHEADER2* info = FormatAs<VIDEOINFOHEADER2>(type);
            perFrame = info->AvgTimePerFrame;
            // This format carries its own picture aspect ratio, so 16 and 9 give about 1.78
            // whatever the pixel size.
            aspect = info->dwPictAspectRatioY != 0
                         ? double(info->dwPictAspectRatioX) / double(info->dwPictAspectRatioY)
                         : 0;
        }
        // A type that names no frame time gives no rate.
        if (perFrame == 333667)
            frameRate = 29.97;
        else
            frameRate = perFrame != 0 ? 10000000.0 / double(perFrame) : 0;
        return true;
    });
}

// The incoming bits value is the floor to beat, so callers must initialise it. Starting at 0 with
// types of 8, 16 and 16 bits, the first 16-bit one is kept. True means a wave format was seen,
// even if none beat the floor.
bool GetBestPcmFormat(CFilterPin* pin, unsigned long& sampleRate, unsigned short& channels, unsigned short& bits)
{
    IPin* p = pin != nullptr ? pin->GetPin() : nullptr;
    bool any = false;
    ForEachEnumeratedType(p, [&](const AM_MEDIA_TYPE& type) {
        const WAVEFORMATEX* wave = WaveFormat(type);
        if (wave != nullptr) {
            any = true;
            if (wave->wBitsPerSample > bits) {
                sampleRate = wave->nSamplesPerSec;
                channels = wave->nChannels;
                bits = wave->wBitsPerSample;
            }
        }
        // Answering false keeps the scan going through all the types.
        return false;
    });
    return any;
}

bool GetFirstAudioFormat(CFilterPin* pin, unsigned long& sampleRate, unsigned short& channels)
{
    IPin* p = pin != nullptr ? pin->GetPin() : nullptr;
    bool first = true;
    // Only the first enumerated type counts: if it has no wave format, the later ones are turned
    // down and the result is false.
    return ForEachEnumeratedType(p, [&](const AM_MEDIA_TYPE& type) {
        if (!first)
            return false;
        first = false;
        const WAVEFORMATEX* wave = WaveFormat(type);
        if (wave == nullptr)
            return false;
        sampleRate = wave->nSamplesPerSec;
        channels = wave->nChannels;
        return true;
    });
}

// Raises bits to the largest sample size found and never lowers it, so the caller's starting value
// matters here too.
bool GetHighestBitsPerSample(CFilterPin* pin, unsigned short& bits)
{
    IPin* p = pin != nullptr ? pin->GetPin() : nullptr;
    bool any = false;
    ForEachEnumeratedType(p, [&](const AM_MEDIA_TYPE& type) {
        const WAVEFORMATEX* wave = WaveFormat(type);
        if (wave != nullptr) {
            any = true;
            if (wave->wBitsPerSample > bits)
                bits = wave->wBitsPerSample;
        }
        return false;
    });
    return any;
}
