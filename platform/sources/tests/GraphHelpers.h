// A filter graph for the tests and the helpers that build chains in it.
#pragma once

#include <string>

#include "MediaFiles.h"
#include "TestSink.h"

// Owns a filter graph with its control, event and seeking interfaces, and offers the steps a test
// needs to fill and run it. A test adds a source, filters and sinks, connects them with FindPin
// and ConnectPins, then calls Play and reads the sinks. Filters and pins come back with a
// reference that the caller releases, in addition to those the graph holds. Lookups that fail give
// null, and ConnectPins turns a missing pin into E_FAIL.
struct TestGraph {
    TestGraph()
    {
        PlatSourcesRegisterClasses();
        CoInitialize(nullptr);
        CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                         reinterpret_cast<void**>(&graph));
        // Without a graph the other pointers stay null, which is why the destructor tests each
        // one.
        if (graph != nullptr) {
            graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
            graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events));
            graph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking));
        }
    }
    ~TestGraph()
    {
        if (control != nullptr) {
            // Streaming ends before any interface goes, and the interfaces go before
            // CoUninitialize.
            control->Stop();
            control->Release();
        }
        if (events != nullptr)
            events->Release();
        if (seeking != nullptr)
            seeking->Release();
        if (graph != nullptr)
            graph->Release();
        CoUninitialize();
    }

    IBaseFilter* Source(const std::string& path)
    {
        // Starts as null so that a failed call which leaves it alone returns null.
        IBaseFilter* source = nullptr;
        graph->AddSourceFilter(mediafiles::Wide(path).c_str(), u"File", &source);
        return source;
    }

    IBaseFilter* Add(REFCLSID clsid, const WCHAR* name)
    {
        IBaseFilter* filter = nullptr;
        if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                    reinterpret_cast<void**>(&filter))))
            return nullptr;
        if (FAILED(graph->AddFilter(filter, name))) {
            // The graph did not take the filter, so this is the reference to give back.
            filter->Release();
            return nullptr;
        }
        return filter;
    }

    TestSink* Sink(const GUID& major, const WCHAR* name, const GUID& subtype = GUID_NULL)
    {
        HRESULT hr = S_OK;
        TestSink* sink = new TestSink(&hr, major, subtype);
        // Takes the reference that the caller later gives back with Release. It comes before
        // AddFilter so that the sink is already held when the graph starts using it.
        sink->NonDelegatingAddRef();
        graph->AddFilter(sink, name);
        return sink;
    }

    // Waits for the end; the event code (EC_COMPLETE, EC_ERRORABORT) or 0.
    long Play(long timeoutMs = 20000)
    {
        // Run may return S_FALSE while the graph is still changing state; that is a success and
        // goes on to the wait.
        if (FAILED(control->Run()))
            return 0;
        LONG code = 0;
        events->WaitForCompletion(timeoutMs, &code);
        return code;
    }

    IGraphBuilder* graph = nullptr;
    IMediaControl* control = nullptr;
    IMediaEvent* events = nullptr;
    IMediaSeeking* seeking = nullptr;
};

// The first pin of the direction whose name is name, or whose first type
// has the major type (name null).
inline IPin* FindPin(IBaseFilter* filter, PIN_DIRECTION dir, const WCHAR* name, const GUID* major = nullptr)
{
    IEnumPins* pins = nullptr;
    if (filter == nullptr || FAILED(filter->EnumPins(&pins)))
        return nullptr;
    IPin* pin = nullptr;
    IPin* found = nullptr;
    while (found == nullptr && pins->Next(1, &pin, nullptr) == S_OK) {
        PIN_INFO info{};
        pin->QueryPinInfo(&info);
        // QueryPinInfo adds a reference to the owning filter, which would leak for each pin
        // visited.
        if (info.pFilter != nullptr)
            info.pFilter->Release();
        bool match = info.dir == dir;
        if (match && name != nullptr)
            match = std::u16string(info.achName) == name;
        // With both a name and a major type given, a pin has to satisfy both.
        if (match && major != nullptr) {
            IEnumMediaTypes* types = nullptr;
            AM_MEDIA_TYPE* mt = nullptr;
            // Set back to false so that a pin that offers no types does not match.
            match = false;
            if (SUCCEEDED(pin->EnumMediaTypes(&types))) {
                if (types->Next(1, &mt, nullptr) == S_OK) {
                    match = mt->majortype == *major;
                    DeleteMediaType(mt);
                }
                types->Release();
            }
        }
        // A match keeps its reference for the caller and ends the loop; other pins are released at
        // once.
        if (match)
            found = pin;
        else
            pin->Release();
    }
    pins->Release();
    return found;
}

// The caller frees the result with DeleteMediaType. Null covers a null pin, a failed enumeration
// and an empty list.
inline AM_MEDIA_TYPE* FirstType(IPin* pin)
{
    IEnumMediaTypes* types = nullptr;
    AM_MEDIA_TYPE* mt = nullptr;
    if (pin != nullptr && SUCCEEDED(pin->EnumMediaTypes(&types))) {
        if (types->Next(1, &mt, nullptr) != S_OK)
            mt = nullptr;
        types->Release();
    }
    return mt;
}

inline HRESULT ConnectPins(TestGraph& g, IBaseFilter* up, const WCHAR* outName, const GUID* outMajor,
                           IBaseFilter* down, const WCHAR* inName)
{
    IPin* out = FindPin(up, PINDIR_OUTPUT, outName, outMajor);
    IPin* in = FindPin(down, PINDIR_INPUT, inName);
    // ConnectDirect puts no other filter in between, so the result speaks for these two pins
    // alone.
    HRESULT hr = out != nullptr && in != nullptr ? g.graph->ConnectDirect(out, in, nullptr) : E_FAIL;
    if (out != nullptr)
        out->Release();
    if (in != nullptr)
        in->Release();
    return hr;
}
