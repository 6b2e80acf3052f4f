// A fixture with the filter modules registered, the tests' ALSA devices and
// one graph, for the chains and probes that place the system's own filters.
#pragma once

#include "RegistrationTool.h"
#include "EngineTestSupport.h"

#include "../../platform/dshow/tests/AlsaTestDevices.h"
#include "zkengine/DirectShowFilter.h"
#include "zkengine/DirectShowGraph.h"

namespace enginetest {

inline int FiltersInGraph(CDirectShowGraph& graph)
{
    IEnumFilters* filters = nullptr;
    if (graph.GetGraph() == nullptr || FAILED(graph.GetGraph()->EnumFilters(&filters)))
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

class ModuleTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_EQ(zktest::RegisterModule("libzkaudiofmt.so"), 0u);
        ASSERT_EQ(zktest::RegisterModule("libzksinks.so"), 0u);
        ASSERT_EQ(zktest::RegisterModule("libzktiming.so"), 0u);
        ASSERT_EQ(zktest::RegisterModule("libzkvideofx.so"), 0u);
        CDirectShowFilter::sPromptError = false;
        ASSERT_TRUE(mGraph.Create());
    }
    void TearDown() override
    {
        mGraph.Release();
        CoFreeUnusedLibraries();
        CDirectShowFilter::sPromptError = false;
        EngineTest::TearDown();
    }
    TempFolder mAlsaFolder{"zkengine-alsa"};
    AlsaTestDevices mDevices{mAlsaFolder, 2.0};
    CDirectShowGraph mGraph;
};

} // namespace enginetest
