// Fixtures with the filter modules registered and one graph, for the chains
// and probes that place the system's own filters, and the small chains and
// counts their tests share.
#pragma once

#include <initializer_list>
#include <vector>

#include "RegistrationTool.h"
#include "EngineTestSupport.h"

#include "../../platform/dshow/tests/AlsaTestDevices.h"
#include "zkengine/DirectShowFilter.h"
#include "zkengine/DirectShowGraph.h"
#include "zkengine/FilterPin.h"
#include "zkengine/OutputFilters.h"
#include "zkengine/OwnFilterWrappers.h"

namespace enginetest {

// The modules of the system's own filters.
inline const std::vector<const char*> kFilterModules = {"libzkaudiofmt.so", "libzksinks.so", "libzktiming.so",
                                                        "libzkvideofx.so"};

// Registers each module in the test's registry; names the first that fails.
inline ::testing::AssertionResult RegisterModules(const std::vector<const char*>& modules = kFilterModules)
{
    for (const char* module : modules)
        if (DWORD status = zktest::RegisterModule(module); status != 0u)
            return ::testing::AssertionFailure() << module << " failed to register: " << status;
    return ::testing::AssertionSuccess();
}

inline int FiltersInGraph(CDirectShowGraph& graph)
{
    return FiltersIn(graph.GetGraph());
}

// Plays the graph to its end; false when it does not complete in 20 s.
inline bool RunToCompletion(CDirectShowGraph& graph)
{
    IMediaEvent* events = nullptr;
    if (FAILED(graph.GetGraph()->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events))))
        return false;
    LONG code = 0;
    bool complete = graph.Play() && events->WaitForCompletion(20000, &code) == S_OK && code == EC_COMPLETE;
    events->Release();
    graph.Stop();
    return complete;
}

// A writing chain: the audio pin into the Wav Mux and the File Writer.
class WavOutputChain : public CFileOutputFilters {
public:
    explicit WavOutputChain(CDirectShowGraph* graph) : CFileOutputFilters(graph) {}
    bool BuildFilters() override
    {
        mMultiplexer = new CWavMuxWrapper(mGraph, "Wav Mux");
        mSink = new CSystemFileWriterWrapper(mGraph, "File Writer");
        return true;
    }
    bool Connect(CFilterPin*, CFilterPin* audioPin) override
    {
        return audioPin != nullptr && audioPin->Connect(mMultiplexer->GetAudioInputPin(), nullptr) &&
               mMultiplexer->GetOutputPin()->Connect(mSink->GetInputPin(), nullptr);
    }
};

// The given modules (by default all the filter modules) registered and one
// graph created.
class ModuleGraphTest : public EngineTest {
protected:
    ModuleGraphTest() = default;
    explicit ModuleGraphTest(std::initializer_list<const char*> modules) : mModules(modules) {}
    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_TRUE(RegisterModules(mModules));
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
    std::vector<const char*> mModules = kFilterModules;
    CDirectShowGraph mGraph;
};

// The same with the tests' ALSA devices.
class ModuleTest : public ModuleGraphTest {
protected:
    using ModuleGraphTest::ModuleGraphTest;
    TempFolder mAlsaFolder{"zkengine-alsa"};
    AlsaTestDevices mDevices{mAlsaFolder, 2.0};
};

} // namespace enginetest
