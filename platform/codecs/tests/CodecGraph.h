// A graph for codec tests: a tone source, the codec under test, and a sink
// that keeps every sample (bytes, times, media times) for a file of its own.
#pragma once

#include "plat/codecs.h"
#include "plat/streams.h"

#include "CodecFilters.h"
#include "TempFolder.h"
#include "ToneSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <vector>

// The fixture: a graph in a temporary registry with a tone source and a sink.
class CodecGraphTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(mRegistry.Dir().empty());
        // Both variables are set before the first COM call, and the last argument replaces values
        // left by an earlier test.
        setenv("ZK_REGISTRY_ROOT", mRegistry.Dir().c_str(), 1);
        setenv("ZK_HEADLESS", "1", 1);
        CoInitialize(nullptr);
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   reinterpret_cast<void**>(&graph)),
                  S_OK);
        graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
        graph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&events));
        HRESULT hr = S_OK;
        source = new CToneSource(&hr);
        // A new filter starts with a count of zero. This reference belongs to the fixture, apart
        // from the graph's own, so the filter survives RemoveFilter until TearDown.
        source->AddRef();
        sink = new CCodecSink(&hr);
        sink->AddRef();
        ASSERT_EQ(graph->AddFilter(source, u"Tone"), S_OK);
        ASSERT_EQ(graph->AddFilter(sink, u"Sink"), S_OK);
    }
    void TearDown() override
    {
        // Stopped first so that no streaming thread still delivers samples while the filters are
        // being released.
        if (control)
            control->Stop();
        for (IUnknown* p : {static_cast<IUnknown*>(events), static_cast<IUnknown*>(control)})
            if (p)
                p->Release();
        for (IBaseFilter* f : added)
            f->Release();
        if (graph)
            graph->Release();
        if (source)
            source->Release();
        if (sink)
            sink->Release();
        // Comes last, after the interfaces above have been released.
        CoUninitialize();
    }

    // Creates a compressor from the audio compressor category by name.
    IBaseFilter* Compressor(const char16_t* friendlyName)
    {
        ICreateDevEnum* devices = nullptr;
        if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                    reinterpret_cast<void**>(&devices))))
            return nullptr;
        IEnumMoniker* monikers = nullptr;
        IBaseFilter* found = nullptr;
        // Compared with S_OK because an empty category returns S_FALSE, a success code, with no
        // enumerator.
        if (devices->CreateClassEnumerator(CLSID_AudioCompressorCategory, &monikers, 0) == S_OK) {
            IMoniker* m = nullptr;
            while (!found && monikers->Next(1, &m, nullptr) == S_OK) {
                IPropertyBag* bag = nullptr;
                if (SUCCEEDED(m->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag)))) {
                    VARIANT v;
                    VariantInit(&v);
                    if (SUCCEEDED(bag->Read(u"FriendlyName", &v, nullptr)) &&
                        std::u16string(v.bstrVal) == friendlyName)
                        m->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&found));
                    VariantClear(&v);
                    bag->Release();
                }
                m->Release();
            }
            monikers->Release();
        }
        devices->Release();
        if (found) {
            // The reference from BindToObject passes to this list. Callers must not release the
            // result, and it stays valid until TearDown even if the filter leaves the graph.
            added.push_back(found);
            graph->AddFilter(found, friendlyName);
        }
        return found;
    }
    IPin* Pin(IBaseFilter* filter, PIN_DIRECTION dir, int index = 0)
    {
        IEnumPins* pins = nullptr;
        filter->EnumPins(&pins);
        IPin* p = nullptr;
        IPin* result = nullptr;
        while (!result && pins->Next(1, &p, nullptr) == S_OK) {
            PIN_DIRECTION d;
            p->QueryDirection(&d);
            // The index goes down only on pins of the wanted direction, so index 1 means the
            // second such pin, wherever the others stand.
            if (d == dir && index-- == 0) {
                result = p;
                break;
            }
            p->Release();
        }
        pins->Release();
        // The result is a borrowed pointer, valid while the filter keeps the pin, which lets calls
        // be nested without a release. It is null when no pin matches.
        if (result)
            result->Release(); // the filter holds it
        return result;
    }
    // Runs the graph to the end.
    bool RunToEnd()
    {
        if (FAILED(control->Run()))
            return false;
        LONG code = 0;
        // Waits up to 30 seconds. An aborted run also returns S_OK here, so the event code must be
        // checked too, and the graph is stopped whatever the outcome.
        HRESULT hr = events->WaitForCompletion(30000, &code);
        control->Stop();
        return hr == S_OK && code == EC_COMPLETE;
    }

    TempFolder mRegistry{"zkcodecsreg"};
    TempFolder temp{"zkcodecs"};
    IGraphBuilder* graph = nullptr;
    IMediaControl* control = nullptr;
    IMediaEventEx* events = nullptr;
    CToneSource* source = nullptr;
    CCodecSink* sink = nullptr;
    // Holds one reference per filter, which TearDown gives back.
    std::vector<IBaseFilter*> added;
};
