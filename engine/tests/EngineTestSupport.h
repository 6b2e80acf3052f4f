// Shared set-up of the engine tests: a temporary registry, the headless
// display, COM, and the small test filters of the platform's graph tests
// made creatable by class id.
#pragma once

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "plat/afx.h" // before the base classes: both name ASSERT
#include "../../platform/dshow/tests/TestFilters.h"
#include "TempFolder.h"
#include "plat/user.h"
#include "zkengine/CodecProbers.h"

namespace enginetest {

// Pumps the thread's messages until the predicate holds or time runs out.
template <class F> bool PumpUntil(F&& done, DWORD ms = 5000)
{
    DWORD start = GetTickCount();
    while (!done()) {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        if (GetTickCount() - start > ms)
            return false;
        Sleep(5);
    }
    return true;
}

// The filters in the graph; -1 when they cannot be listed.
inline int FiltersIn(IGraphBuilder* graph)
{
    IEnumFilters* filters = nullptr;
    if (graph == nullptr || FAILED(graph->EnumFilters(&filters)))
        return -1;
    int count = 0;
    IBaseFilter* filter = nullptr;
    while (filters->Next(1, &filter, nullptr) == S_OK) {
        ++count;
        filter->Release();
    }
    filters->Release();
    return count;
}

inline std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The filters created last by class id, for the tests to look at.
inline CTestSource* gLastSource = nullptr;
inline CTestSink* gLastSink = nullptr;
inline CTestTransform* gLastTransform = nullptr;
inline CTestRenderer* gLastRenderer = nullptr;

template <class T> HRESULT Hand(T* filter, HRESULT hr, REFIID riid, void** ppv)
{
    if (filter == nullptr)
        return E_OUTOFMEMORY;
    filter->AddRef();
    if (SUCCEEDED(hr))
        hr = filter->QueryInterface(riid, ppv);
    filter->Release();
    return hr;
}

inline HRESULT CreateSource(IUnknown*, REFIID riid, void** ppv)
{
    HRESULT hr = S_OK;
    CTestSource* source = new (std::nothrow) CTestSource(&hr);
    if (source != nullptr && source->Stream() != nullptr)
        source->Stream()->types = {AudioType(8000), AudioType(16000)};
    gLastSource = source;
    return Hand(source, hr, riid, ppv);
}

inline HRESULT CreateSink(IUnknown*, REFIID riid, void** ppv)
{
    HRESULT hr = S_OK;
    CTestSink* sink = new (std::nothrow) CTestSink(&hr);
    gLastSink = sink;
    return Hand(sink, hr, riid, ppv);
}

inline HRESULT CreateTransform(IUnknown*, REFIID riid, void** ppv)
{
    HRESULT hr = S_OK;
    CTestTransform* transform = new (std::nothrow) CTestTransform(&hr);
    gLastTransform = transform;
    return Hand(transform, hr, riid, ppv);
}

inline HRESULT CreateRenderer(IUnknown*, REFIID riid, void** ppv)
{
    HRESULT hr = S_OK;
    CTestRenderer* renderer = new (std::nothrow) CTestRenderer(&hr);
    gLastRenderer = renderer;
    return Hand(renderer, hr, riid, ppv);
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(mRegistry.Dir().empty());
        setenv("ZK_REGISTRY_ROOT", mRegistry.Dir().c_str(), 1);
        setenv("ZK_HEADLESS", "1", 1);
        // The codec cache of any catalogue the test builds.
        StCodecProbeGuard::SetCacheFile((mRegistry.Dir() + "/codecs.ini").c_str());
        CoInitialize(nullptr);
        PlatRegisterBuiltinClass(CLSID_ZkTestSource, CreateSource);
        PlatRegisterBuiltinClass(CLSID_ZkTestSink, CreateSink);
        PlatRegisterBuiltinClass(CLSID_ZkTestTransform, CreateTransform);
        PlatRegisterBuiltinClass(CLSID_ZkTestRenderer, CreateRenderer);
        mBaseline = CBaseObject::ObjectsActive();
    }
    void TearDown() override
    {
        // Every filter and pin the test made is gone.
        EXPECT_EQ(CBaseObject::ObjectsActive(), mBaseline);
        PlatUnregisterBuiltinClass(CLSID_ZkTestSource);
        PlatUnregisterBuiltinClass(CLSID_ZkTestSink);
        PlatUnregisterBuiltinClass(CLSID_ZkTestTransform);
        PlatUnregisterBuiltinClass(CLSID_ZkTestRenderer);
        CoUninitialize();
        StCodecProbeGuard::SetCacheFile(nullptr);
        unsetenv("ZK_REGISTRY_ROOT");
    }

    TempFolder mRegistry;
    LONG mBaseline = 0;
};

} // namespace enginetest
