/*
 * Checks the editing of a list of time slices over an input: adding, splitting, removing,
 * trimming, linking and moving edges, and saving the list. Most tests lay out a few spans, run an
 * operation and compare the whole list as one text, so a side effect on a neighbour shows up as
 * well. Two wider tests then run a table of single operations and a long random sequence against
 * one shared check of order, bounds and links. Operations can delete slices, so pointers and
 * indexes taken before an edit may no longer fit after it.
 */
#include "MediaTestSupport.h"

#include "zkmedia/SliceVideo.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sstream>

using zkmediatest::CRecorder;
using zkmediatest::LoadBytes;
using zkmediatest::SavedBytes;

namespace {

// A slicing document of a 60-second input.
class SliceVideoTest : public ::testing::Test {
protected:
    // Lookup and trimming do nothing while the input length is 0, so the length has to be there
    // before a test edits the slices.
    void SetUp() override { mVideo.GetVideoInput().SetDuration(60); }

    // Slices [start, end] made by the document, in order, with their links.
    void Make(std::initializer_list<std::pair<double, double>> spans)
    {
        // Slices are added in the order given and behind those already there, so the spans have to
        // be passed in rising time. Each one is unlinked, and the document takes it over; no test
        // deletes it unless RemoveSlice has handed it back.
        for (const auto& span : spans) {
            CSliceDuration* slice = new CSliceDuration();
            slice->SetMax(60);
            slice->SetEnd(span.second);
            slice->SetStart(span.first);
            slice->SetLinkNext(false);
            mVideo.AddSlice(slice);
        }
    }
    CSliceDuration* At(int index) { return mVideo.GetSliceAt(index); }

    // "[0,20]L [20,60]": each slice, L when linked to the next.
    std::string Spans()
    {
        // The stream prints six significant digits, so 20.2 appears as "20.2" although the double
        // is not exact. Tiny differences between edges are invisible here; ExpectInvariant
        // compares the numbers themselves.
        std::ostringstream text;
        for (int i = 0; i < mVideo.GetSliceCount(); ++i) {
            CSliceDuration* slice = At(i);
            text << (i ? " " : "") << "[" << slice->GetStart() << "," << slice->GetEnd() << "]"
                 << (slice->GetLinkNext() ? "L" : "");
        }
        return text.str();
    }

    CSliceVideo mVideo;
};

TEST_F(SliceVideoTest, AddingAtATimeMakesTheWholeInputThenSplitsIt)
{
    // In an empty document the first add makes one slice over the whole input. Later adds split
    // the slice at that time and link the two halves.
    mVideo.AddSliceAtTime(0);
    ASSERT_EQ(mVideo.GetSliceCount(), 1);
    EXPECT_EQ(At(0)->GetMax(), 60);
    EXPECT_EQ(Spans(), "[0,60]");
    mVideo.AddSliceAtTime(20);
    EXPECT_EQ(Spans(), "[0,20]L [20,60]");
    // Parts of 0.1 second or less are not made.
    mVideo.AddSliceAtTime(20.05);
    // 20.05 would leave a left part of 0.05 s, 59.95 and 19.95 a right part of 0.05 s, so all
    // three are ignored. 20.2 leaves 0.2 s and splits.
    mVideo.AddSliceAtTime(59.95);
    mVideo.AddSliceAtTime(19.95);
    EXPECT_EQ(Spans(), "[0,20]L [20,60]");
    mVideo.AddSliceAtTime(20.2);
    EXPECT_EQ(Spans(), "[0,20]L [20,20.2]L [20.2,60]");
}

TEST_F(SliceVideoTest, AddingInAGapFillsItUpToTheNextSlice)
{
    Make({{0, 10}, {30, 40}});
    // 20 lies between the slices, so a new one runs from there to the next start at 30, without a
    // link to either side.
    mVideo.AddSliceAtTime(20);
    EXPECT_EQ(Spans(), "[0,10] [20,30] [30,40]");
    // 29.95 now falls inside [20,30] and would leave 0.05 s, so nothing changes. 50 lies behind
    // the last slice and is filled up to the input's end.
    mVideo.AddSliceAtTime(29.95);
    mVideo.AddSliceAtTime(50);
    EXPECT_EQ(Spans(), "[0,10] [20,30] [30,40] [50,60]");
    // Before the first slice a time below 0 counts as 0: no empty slice.
    CSliceVideo other;
    other.GetVideoInput().SetDuration(60);
    other.AddSliceAtTime(0);
    other.AddSliceAtTime(-5);
    EXPECT_EQ(other.GetSliceCount(), 1);
}

TEST_F(SliceVideoTest, WithoutAnInputLengthNothingIsFoundOrTrimmed)
{
    Make({{0, 10}, {20, 30}});
    mVideo.GetVideoInput().SetDuration(0);
    // The slice [0,10] does cover 5, yet with an input length of 0 the lookup finds nothing, and
    // the trims and the removal leave the list as it is.
    EXPECT_EQ(mVideo.GetSlice(5), nullptr);
    mVideo.TrimLeft(5);
    mVideo.TrimRight(25);
    mVideo.RemoveSliceAtTime(5);
    EXPECT_EQ(Spans(), "[0,10] [20,30]");
}

TEST_F(SliceVideoTest, TheSliceAtABoundaryIsTheOneStartingThere)
{
    Make({{0, 20}, {20, 60}});
    // Both slices touch 20 and the later one wins. At 60 no slice starts, so the one ending there
    // is found.
    EXPECT_EQ(mVideo.GetSlice(20), At(1));
    EXPECT_EQ(mVideo.GetSlice(60), At(1));
    CSliceVideo gap;
    gap.GetVideoInput().SetDuration(60);
    CSliceDuration* first = new CSliceDuration();
    first->SetEnd(20);
    gap.AddSlice(first);
    CSliceDuration* second = new CSliceDuration();
    second->SetEnd(60);
    second->SetStart(25);
    gap.AddSlice(second);
    // With a gap behind it, a slice still owns its end time. Inside the gap GetSlice gives null,
    // and the neighbours have to be asked for with GetSliceBefore and GetSliceAfter.
    EXPECT_EQ(gap.GetSlice(20), first);
    EXPECT_EQ(gap.GetSlice(22), nullptr);
    EXPECT_EQ(gap.GetSliceBefore(22), first);
    EXPECT_EQ(gap.GetSliceAfter(22), second);
    EXPECT_EQ(gap.GetPrevious(first), nullptr);
    EXPECT_EQ(gap.GetNext(first), second);
    EXPECT_EQ(gap.GetNext(second), nullptr);
}

TEST_F(SliceVideoTest, MovingAStartDeletesTheSlicesItCoversAndMovesALinkedNeighbour)
{
    Make({{0, 10}, {20, 30}, {40, 50}});
    // Moving the start from 40 to 15 passes over [20,30], which is deleted. [0,10] is not linked
    // and keeps its end, so a gap from 10 to 15 remains.
    EXPECT_TRUE(mVideo.SetStart(At(2), 15));
    EXPECT_EQ(Spans(), "[0,10] [15,50]");

    mVideo.Clean();
    CSliceVideo linked;
    linked.GetVideoInput().SetDuration(60);
    // Starts over with a fresh 60-second document, so the link set below is the one difference
    // from the first run.
    mVideo = linked;
    Make({{0, 10}, {20, 30}, {40, 50}});
    // Set on the slice itself, which changes the flag and moves no edge. Once [20,30] is deleted,
    // the link joins [0,10] to the moved slice, and its end follows from 10 to 15.
    At(0)->SetLinkNext(true);
    EXPECT_TRUE(mVideo.SetStart(At(2), 15));
    EXPECT_EQ(Spans(), "[0,15]L [15,50]");
    // A start equal to the slice's own end would leave it empty, so the move is refused and the
    // list stays unchanged, as with a null slice.
    EXPECT_FALSE(mVideo.SetStart(At(1), 50));
    EXPECT_FALSE(mVideo.SetStart(nullptr, 1));
    EXPECT_EQ(Spans(), "[0,15]L [15,50]");
}

TEST_F(SliceVideoTest, MovingAnEndDeletesTheSlicesItCoversAndMovesTheNextStart)
{
    Make({{0, 10}, {20, 30}, {40, 50}});
    // [20,30] lies wholly before 45 and is deleted; [40,50] is cut to start at 45. This happens
    // without a link, because slices may not overlap.
    EXPECT_TRUE(mVideo.SetEnd(At(0), 45));
    EXPECT_EQ(Spans(), "[0,45] [45,50]");
    EXPECT_FALSE(mVideo.SetEnd(At(1), 45));
    // Past the input's end: the end stops at it and every later slice goes.
    EXPECT_TRUE(mVideo.SetEnd(At(0), 70));
    EXPECT_EQ(Spans(), "[0,60]");
}

TEST_F(SliceVideoTest, LinkingMovesTheBoundaryWhetherTheLinkIsSetOrCleared)
{
    Make({{0, 10}, {20, 30}});
    // The given slice's own edge moves to its neighbour: here its start goes from 20 to 10.
    // Passing false leaves the two unlinked but still closes the gap.
    EXPECT_TRUE(mVideo.SetLinkPrevious(At(1), false));
    EXPECT_EQ(Spans(), "[0,10] [10,30]");
    // The first slice has no previous one and the last no next one, so both calls return false.
    EXPECT_FALSE(mVideo.SetLinkPrevious(At(0), true));
    EXPECT_FALSE(mVideo.SetLinkNext(At(1), true));
    Make({{40, 50}});
    // In this direction the end of the given slice moves, from 30 to the next start at 40.
    EXPECT_TRUE(mVideo.SetLinkNext(At(1), true));
    EXPECT_EQ(Spans(), "[0,10] [10,40]L [40,50]");
}

TEST_F(SliceVideoTest, RemovingAtATimeUnlinksThePreviousSlice)
{
    mVideo.AddSliceAtTime(0);
    mVideo.AddSliceAtTime(20);
    // Attached after the two adds, so that the codes hold the removal alone.
    CRecorder recorder(mVideo.GetSlices());
    // The previous slice was linked to the removed one. Its link is cleared, as no slice follows
    // it, which is why no L appears.
    mVideo.RemoveSliceAtTime(25);
    EXPECT_EQ(Spans(), "[0,20]");
    EXPECT_EQ(recorder.Codes(), std::vector<LONG>{CPersistList::kItemRemoved});
    mVideo.RemoveSliceAtTime(30);
    EXPECT_EQ(Spans(), "[0,20]");
}

TEST_F(SliceVideoTest, TrimmingCutsBothEnds)
{
    Make({{0, 20}, {30, 40}});
    mVideo.TrimLeft(5);
    EXPECT_EQ(Spans(), "[5,20] [30,40]");
    mVideo.TrimRight(35);
    EXPECT_EQ(Spans(), "[5,20] [30,35]");
    // [5,20] ends before 25 and is deleted. The time lies in a gap, so the next slice is stretched
    // back from 30 to 25.
    mVideo.TrimLeft(25);
    EXPECT_EQ(Spans(), "[25,35]");
}

TEST_F(SliceVideoTest, ResetLeavesOneSliceOverTheRestOfTheInput)
{
    Make({{5, 20}, {20, 40}, {45, 50}});
    // The first slice's start is kept and the end goes to the input's length. With a length of 0
    // the one slice left is [0,0].
    mVideo.Reset();
    EXPECT_EQ(Spans(), "[5,60]");
    mVideo.GetVideoInput().SetDuration(0);
    Make({{30, 40}});
    mVideo.Reset();
    EXPECT_EQ(Spans(), "[0,0]");
}

TEST_F(SliceVideoTest, RemovingAroundASliceDeletesOnlyWhatTheRangeNames)
{
    Make({{0, 5}, {10, 15}, {20, 25}, {30, 35}, {40, 45}});
    // Both named slices are left out of the range, so two direct neighbours have nothing between
    // them to delete.
    mVideo.RemoveBetween(At(1), At(2));
    EXPECT_EQ(mVideo.GetSliceCount(), 5);
    mVideo.RemoveBetween(At(0), At(3));
    EXPECT_EQ(Spans(), "[0,5] [30,35] [40,45]");
    // Taken as a pointer because its index changes from 2 to 0 when the slices before it go.
    CSliceDuration* last = At(2);
    mVideo.RemoveBefore(last);
    EXPECT_EQ(Spans(), "[40,45]");
    CSliceDuration outside;
    // A slice that is not in the document marks no range, so nothing is deleted.
    mVideo.RemoveAfter(&outside);
    mVideo.RemoveBefore(&outside);
    EXPECT_EQ(mVideo.GetSliceCount(), 1);
    // RemoveSlice hands the slice back.
    mVideo.RemoveSlice(last);
    EXPECT_EQ(mVideo.GetSliceCount(), 0);
    EXPECT_EQ(last->GetStart(), 40);
    // After RemoveSlice the document no longer owns the slice, so it has to be deleted here.
    delete last;
}

TEST_F(SliceVideoTest, ASavedDocumentLoadsBackItsSlicesInPlaceOfTheOldOnes)
{
    mVideo.AddSliceAtTime(0);
    mVideo.AddSliceAtTime(10);
    mVideo.AddSliceAtTime(30);
    At(1)->SetLinkNext(false);
    CSliceVideo loaded;
    loaded.GetVideoInput().SetDuration(60);
    // A slice from before the load. A count of 3 afterwards shows it was replaced, and the first
    // recorded code shows the old one goes before the new ones arrive.
    loaded.AddSliceAtTime(0);
    CRecorder recorder(loaded.GetSlices());
    LoadBytes(loaded, SavedBytes(mVideo));
    ASSERT_EQ(loaded.GetSliceCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(loaded.GetSliceAt(i)->GetStart(), At(i)->GetStart()) << i;
        EXPECT_EQ(loaded.GetSliceAt(i)->GetEnd(), At(i)->GetEnd()) << i;
        EXPECT_EQ(loaded.GetSliceAt(i)->GetLinkNext(), At(i)->GetLinkNext()) << i;
    }
    EXPECT_EQ(recorder.Codes().front(), CPersistList::kItemRemoved);
}

// The time operations leave the slices in time order without overlaps,
// inside the input, each linked slice ending where the next one starts.
void ExpectInvariant(CSliceVideo& video, const std::string& where)
{
    const double length = video.GetVideoInput().GetDuration();
    for (int i = 0; i < video.GetSliceCount(); ++i) {
        CSliceDuration* slice = video.GetSliceAt(i);
        EXPECT_GE(slice->GetStart(), 0) << where;
        // Equality is allowed, since a reset without an input length leaves [0,0].
        EXPECT_LE(slice->GetStart(), slice->GetEnd()) << where;
        EXPECT_LE(slice->GetEnd(), length) << where;
        // Relies on GetSliceAt giving null for an index past the last slice.
        CSliceDuration* next = video.GetSliceAt(i + 1);
        if (next == nullptr)
            continue;
        EXPECT_LE(slice->GetEnd(), next->GetStart()) << where << " slice " << i;
        if (slice->GetLinkNext()) {
            // Compared exactly, without a tolerance: a linked edge has to be the same double on
            // both sides.
            EXPECT_EQ(slice->GetEnd(), next->GetStart()) << where << " slice " << i;
        }
    }
}

// One edit and the name that identifies it in a failure message.
struct SOperationCase {
    const char* name;
    std::function<void(CSliceVideo&)> act;
};

TEST_F(SliceVideoTest, EveryTimeOperationKeepsTheSlicesApart)
{
    // Each case starts from [0,10]L [10,20] [30,40]L [40,50].
    const std::vector<SOperationCase> cases = {
        {"add in a gap", [](CSliceVideo& v) { v.AddSliceAtTime(25); }},
        {"add after the last", [](CSliceVideo& v) { v.AddSliceAtTime(55); }},
        {"split", [](CSliceVideo& v) { v.AddSliceAtTime(35); }},
        {"split at a link", [](CSliceVideo& v) { v.AddSliceAtTime(10); }},
        {"remove linked", [](CSliceVideo& v) { v.RemoveSliceAtTime(15); }},
        {"remove first", [](CSliceVideo& v) { v.RemoveSliceAtTime(5); }},
        {"trim left in a gap", [](CSliceVideo& v) { v.TrimLeft(25); }},
        {"trim left inside", [](CSliceVideo& v) { v.TrimLeft(12); }},
        {"trim right in a gap", [](CSliceVideo& v) { v.TrimRight(25); }},
        {"trim right inside", [](CSliceVideo& v) { v.TrimRight(45); }},
        {"start back over two", [](CSliceVideo& v) { v.SetStart(v.GetSliceAt(3), 5); }},
        {"start forward", [](CSliceVideo& v) { v.SetStart(v.GetSliceAt(1), 15); }},
        {"start before 0", [](CSliceVideo& v) { v.SetStart(v.GetSliceAt(2), -4); }},
        {"end forward over two", [](CSliceVideo& v) { v.SetEnd(v.GetSliceAt(0), 45); }},
        {"end back", [](CSliceVideo& v) { v.SetEnd(v.GetSliceAt(2), 33); }},
        {"end past the input", [](CSliceVideo& v) { v.SetEnd(v.GetSliceAt(1), 90); }},
        {"link previous", [](CSliceVideo& v) { v.SetLinkPrevious(v.GetSliceAt(2), true); }},
        {"unlink next", [](CSliceVideo& v) { v.SetLinkNext(v.GetSliceAt(0), false); }},
        {"reset", [](CSliceVideo& v) { v.Reset(); }},
        {"reset, start moved", [](CSliceVideo& v) { v.TrimLeft(3); v.Reset(); }},
    };
    for (const SOperationCase& c : cases) {
        // Each case gets a document of its own, so no case depends on the one before it.
        CSliceVideo video;
        video.GetVideoInput().SetDuration(60);
        video.AddSliceAtTime(0);
        video.AddSliceAtTime(10);
        video.AddSliceAtTime(20);
        video.AddSliceAtTime(30);
        video.AddSliceAtTime(40);
        video.AddSliceAtTime(50);
        // The adds give six linked slices of 10 s. Removing [20,30] and [50,60] also unlinks the
        // slices before them, which leaves the four in the comment above.
        video.RemoveSliceAtTime(25);
        video.RemoveSliceAtTime(55);
        ExpectInvariant(video, std::string("set-up for ") + c.name);
        ASSERT_EQ(video.GetSliceCount(), 4) << c.name;
        c.act(video);
        ExpectInvariant(video, c.name);
    }
}

TEST_F(SliceVideoTest, ALongRunOfRandomEditsKeepsTheSlicesApart)
{
    // The fixed seed repeats the same run with the same standard library. The distributions may
    // give other numbers in another library.
    std::mt19937 random(20261227);
    std::uniform_int_distribution<int> operation(0, 9);
    // Times on a 0.05 s grid from -1 to 61, so boundaries meet exactly.
    std::uniform_int_distribution<int> tick(-20, 1220);
    mVideo.AddSliceAtTime(0);
    for (int step = 0; step < 3000; ++step) {
        const double t = tick(random) * 0.05;
        const int count = mVideo.GetSliceCount();
        // Drawn anew at each step, because the edit before it may have deleted any slice.
        CSliceDuration* slice = count ? At(std::uniform_int_distribution<int>(0, count - 1)(random)) : nullptr;
        const int op = operation(random);
        switch (op) {
        case 0:
        case 1:
            mVideo.AddSliceAtTime(t);
            break;
        case 2:
            mVideo.RemoveSliceAtTime(t);
            break;
        case 3:
            mVideo.TrimLeft(t);
            break;
        case 4:
            mVideo.TrimRight(t);
            break;
        case 5:
            mVideo.SetStart(slice, t);
            break;
        case 6:
            mVideo.SetEnd(slice, t);
            break;
        case 7:
            if (slice)
                mVideo.SetLinkPrevious(slice, t > 30);
            break;
        case 8:
            if (slice)
                mVideo.SetLinkNext(slice, t > 30);
            break;
        default:
            // A reset leaves one slice, so it is tried just at steps divisible by 50; otherwise
            // this operation changes nothing and the list can grow.
            if (step % 50 == 0)
                mVideo.Reset();
            break;
        }
        // An edit may remove the last slice; adding one again keeps the later steps from working
        // on an empty list.
        if (mVideo.GetSliceCount() == 0)
            mVideo.AddSliceAtTime(t);
        std::ostringstream where;
        where << "step " << step << " op " << op << " t " << t << ": " << Spans();
        ExpectInvariant(mVideo, where.str());
        // The checks do not stop the test by themselves. Leaving at the first bad step keeps its
        // message from being buried under those of the steps after it.
        if (HasFailure())
            return;
    }
}

} // namespace
