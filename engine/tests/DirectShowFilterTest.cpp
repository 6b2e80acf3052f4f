// The filter wrapper against the platform's graph and its test filters.
#include "EngineTestSupport.h"

#include "zkengine/DirectShowFilter.h"
#include "zkengine/DirectShowGraph.h"

using namespace enginetest;

namespace {

// An id for which creation fails in these tests, used to reach the fallback and error paths.
DEFINE_GUID(CLSID_ZkNowhere, 0x7a10c001, 0x51e2, 0x4b7d, 0x9e, 0x11, 0x3c, 0x55, 0x10, 0x00, 0x00, 0xee);

// A wrapper whose ids and flags a test sets.
class CTestWrapper : public CDirectShowFilter {
public:
    using CDirectShowFilter::CDirectShowFilter;
    void SetAlternate(GUID id) { mAlternateClassId = id; }
    // Sets the three fields together, since the DMO path needs the flag, the class id and the
    // category.
    void MakeDmo(GUID id, GUID category)
    {
        mIsDmo = true;
        mClassId = id;
        mDmoCategory = category;
    }
    // Raises one of the two compressor flags, chosen by video, and sets the names that Create
    // matches against.
    void MakeCompressor(bool video, const char* first, const char* second)
    {
        (video ? mIsVideoCompressor : mIsAudioCompressor) = true;
        mFirstMatchName = first;
        mSecondMatchName = second;
    }
    // Counts the calls in place of the real prompt, so the tests can check that an error was
    // reported and how often.
    void PromptCreateError() override { ++prompts; }
    int prompts = 0;
};

// Looks the name up in the graph and compares the result with the wrapper's filter, so a filter of
// the same name but another identity gives false.
bool InGraphAs(IGraphBuilder* graph, const char16_t* name, IBaseFilter* expected)
{
    IBaseFilter* found = nullptr;
    if (FAILED(graph->FindFilterByName(name, &found)) || found == nullptr)
        return false;
    // FindFilterByName hands out a counted reference. It is dropped before the comparison, which
    // is fine because just the address is used from here on.
    found->Release();
    return found == expected;
}

} // namespace

class DirectShowFilterTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_TRUE(mGraph.Create());
    }
    void TearDown() override
    {
        mGraph.Release();
        // Static flag: left on, it would make failing Create calls in later tests prompt.
        CDirectShowFilter::sPromptError = false;
        EngineTest::TearDown();
    }
    CDirectShowGraph mGraph;
};

TEST_F(DirectShowFilterTest, CreatedByClassIdIsAddedOnceUnderItsName)
{
    CTestWrapper wrapper(&mGraph, "Test Source");
    wrapper.SetId(CLSID_ZkTestSource);
    ASSERT_TRUE(wrapper.Create());
    IBaseFilter* filter = wrapper.GetFilter();
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(InGraphAs(mGraph.GetGraph(), u"Test Source", filter));

    // A second Create keeps the one filter.
    EXPECT_TRUE(wrapper.Create());
    EXPECT_EQ(wrapper.GetFilter(), filter);
    // The count catches a second filter that was added to the graph while the wrapper kept its
    // first pointer.
    EXPECT_EQ(FiltersIn(mGraph.GetGraph()), 1);

    wrapper.Release();
    EXPECT_EQ(wrapper.GetFilter(), nullptr);
    EXPECT_EQ(FiltersIn(mGraph.GetGraph()), 0);
    wrapper.Release(); // harmless twice
}

TEST_F(DirectShowFilterTest, RenamingOrMovingReleasesFirst)
{
    CTestWrapper wrapper(&mGraph, "Old");
    wrapper.SetId(CLSID_ZkTestSink);
    ASSERT_TRUE(wrapper.Create());
    // The name is what the filter is registered under in the graph, so a rename drops the filter
    // at once. Nothing is recreated until the next Create.
    wrapper.SetName("New");
    EXPECT_EQ(wrapper.GetFilter(), nullptr);
    EXPECT_EQ(FiltersIn(mGraph.GetGraph()), 0);
    ASSERT_TRUE(wrapper.Create());
    EXPECT_TRUE(InGraphAs(mGraph.GetGraph(), u"New", wrapper.GetFilter()));

    CDirectShowGraph other;
    ASSERT_TRUE(other.Create());
    wrapper.SetGraph(&other);
    // The old graph must be empty right after the move, before Create puts a new filter into the
    // other one.
    EXPECT_EQ(FiltersIn(mGraph.GetGraph()), 0);
    ASSERT_TRUE(wrapper.Create());
    EXPECT_EQ(FiltersIn(other.GetGraph()), 1);
    // Needed here because other is declared after wrapper and is destroyed first; the filter has
    // to leave that graph while it still exists.
    wrapper.Release();
}

TEST_F(DirectShowFilterTest, AlternateClassIdIsTriedWhenTheFirstFails)
{
    CTestWrapper none(&mGraph, "None");
    none.SetId(CLSID_ZkNowhere);
    EXPECT_FALSE(none.Create());
    EXPECT_EQ(none.GetFilter(), nullptr);
    EXPECT_EQ(none.prompts, 0); // silent while prompting is off

    CTestWrapper alternate(&mGraph, "Sink");
    alternate.SetId(CLSID_ZkNowhere);
    alternate.SetAlternate(CLSID_ZkTestSink);
    ASSERT_TRUE(alternate.Create());
    EXPECT_TRUE(InGraphAs(mGraph.GetGraph(), u"Sink", alternate.GetFilter()));

    // The same wrapper fails a second time, now with prompting on, and the count goes from 0 to 1.
    CDirectShowFilter::sPromptError = true;
    EXPECT_FALSE(none.Create());
    EXPECT_EQ(none.prompts, 1);
}

TEST_F(DirectShowFilterTest, AnAbsentDmoFailsCleanly)
{
    CTestWrapper dmo(&mGraph, "Absent DMO");
    // Neither the class id nor the category leads to an object. The failure must give exactly one
    // prompt and leave no half-added filter in the graph.
    dmo.MakeDmo(CLSID_ZkNowhere, CLSID_ZkNowhere);
    CDirectShowFilter::sPromptError = true;
    EXPECT_FALSE(dmo.Create());
    EXPECT_EQ(dmo.GetFilter(), nullptr);
    EXPECT_EQ(dmo.prompts, 1);
    EXPECT_EQ(FiltersIn(mGraph.GetGraph()), 0);
}

TEST_F(DirectShowFilterTest, CompressorWithoutMatchNamesBindsNothing)
{
    for (bool video : {true, false}) {
        CTestWrapper compressor(&mGraph, "Compressor");
        // Two empty match names must not count as matching anything; otherwise the first
        // compressor found would be bound.
        compressor.MakeCompressor(video, "", "");
        EXPECT_FALSE(compressor.Create()) << video;
        EXPECT_EQ(compressor.prompts, 0);
    }
}

TEST_F(DirectShowFilterTest, PositionCallsFailWithoutFilterOrInterface)
{
    CTestWrapper wrapper(&mGraph, "Sink");
    wrapper.SetId(CLSID_ZkTestSink);
    // A value the calls would hardly produce themselves, so the last check shows that the failing
    // getters did not write to it.
    double value = 7;
    EXPECT_FALSE(wrapper.SetPosition(1));
    EXPECT_FALSE(wrapper.GetPosition(value));
    EXPECT_FALSE(wrapper.GetPassTime(value));
    // Up to here the calls failed for want of a filter. From here there is one, and the pass time
    // still fails because this sink does not offer the interface.
    ASSERT_TRUE(wrapper.Create());
    EXPECT_FALSE(wrapper.GetPassTime(value));
    EXPECT_EQ(value, 7); // left as the caller set it
}

TEST(CompressorNameMatch, OnlyAfterABackslashOrADigit)
{
    // The character just before the first occurrence decides. In "\85MPEG Layer-3" it is the digit
    // 5, so it matches; in "Fraunhofer MPEG Layer-3" it is a space, so it does not. A name at the
    // very start has no character before it and fails, and an empty or null match never succeeds.
    struct Case {
        const char* displayName;
        const char* match;
        bool matches;
    } cases[] = {
        {"@device:cm:{33D9A760}\\MPEG Layer-3", "MPEG Layer-3", true},
        {"@device:cm:{33D9A760}\\85MPEG Layer-3", "MPEG Layer-3", true},
        {"@device:cm:{33D9A760}\\Fraunhofer MPEG Layer-3", "MPEG Layer-3", false},
        {"@device:cm:{33D9A760}\\xPCM", "PCM", false},
        {"PCM at start", "PCM", false},
        {"@device\\PCM", "", false},
        {"@device\\PCM", nullptr, false},
        // Only the first occurrence counts.
        {"@device\\aPCM\\PCM", "PCM", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesCompressorName(c.displayName, c.match), c.matches) << c.displayName;
}
