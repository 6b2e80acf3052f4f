/*
 * Edits a list of time slices laid over the length of an input video. The searches by time and by
 * index find the slice to work on, and the edits then move its edges, remove what lies between and
 * adjust the neighbour. They rely on the list running in time order, which the insertions keep up
 * by choosing the index themselves. The link flag of a slice concerns the border with the next
 * one: when that border moves, a linked neighbour follows it, while an unlinked one may leave a
 * gap. An input length of 0 makes GetSlice and both trims find nothing.
 */
#include "zkmedia/SliceVideo.h"

#include "Property.h"

ZKMEDIA_PERSIST_IMPLEMENT(CSliceVideo)

CSliceVideo::CSliceVideo() : mSlices(CSliceDuration::kType)
{
    // CVideoOutput itself starts with both keep flags off and letterbox scaling, so a slice job
    // has to set these three here.
    CVideoOutput& output = mVideoType.GetVideoOutput();
    output.SetKeepFrameRate(true);
    output.SetKeepSize(true);
    output.SetScaling(kVideoScaleToFit);
}

CSliceVideo::~CSliceVideo() = default;

CSliceVideo& CSliceVideo::operator=(const CSliceVideo& other)
{
    CConvertVideo::operator=(other);
    mSlices = other.mSlices;
    return *this;
}

bool CSliceVideo::IsInstanceOf(LONG type)
{
    return type == kType || CConvertVideo::IsInstanceOf(type);
}

void CSliceVideo::SaveSelf(CPersistStorage& storage)
{
    CConvertVideo::SaveSelf(storage);
    mSlices.Save(storage);
}

void CSliceVideo::LoadSelf(CPersistStorage& storage)
{
    CConvertVideo::LoadSelf(storage);
    mSlices.Load(storage);
}

// An index outside the list gives null, which lets callers ask for i + 1 or count - 1 without
// checking the range first.
CSliceDuration* CSliceVideo::GetSliceAt(int index) const
{
    if (index < 0 || index >= mSlices.GetItemCount())
        return nullptr;
    return static_cast<CSliceDuration*>(mSlices.GetAt(index));
}

// Both ends of a slice count as inside it, so a border shared by two slices matches twice and the
// later one wins: with 0 to 5 and 5 to 10, a time of 5 gives the second. A time in a gap gives
// null.
CSliceDuration* CSliceVideo::GetSlice(double t) const
{
    if (GetInputLength() == 0)
        return nullptr;
    const int count = GetSliceCount();
    for (int i = 0; i < count; ++i) {
        CSliceDuration* slice = GetSliceAt(i);
        if (slice->GetStart() <= t && t <= slice->GetEnd()) {
            CSliceDuration* next = GetSliceAt(i + 1);
            if (t == slice->GetEnd() && next != nullptr && next->GetStart() == t)
                return next;
            return slice;
        }
    }
    return nullptr;
}

// Searches from the back, so the result is the nearest slice that has ended by t; one ending
// exactly at t counts.
CSliceDuration* CSliceVideo::GetSliceBefore(double t) const
{
    for (int i = GetSliceCount() - 1; i >= 0; --i) {
        CSliceDuration* slice = GetSliceAt(i);
        if (slice->GetEnd() <= t)
            return slice;
    }
    return nullptr;
}

// Searches from the front for the nearest slice that has not begun before t; one starting exactly
// at t counts.
CSliceDuration* CSliceVideo::GetSliceAfter(double t) const
{
    const int count = GetSliceCount();
    for (int i = 0; i < count; ++i) {
        CSliceDuration* slice = GetSliceAt(i);
        if (slice->GetStart() >= t)
            return slice;
    }
    return nullptr;
}

CSliceDuration* CSliceVideo::GetPrevious(CSliceDuration* slice) const
{
    const int index = GetSliceIndex(slice);
    return index > 0 ? GetSliceAt(index - 1) : nullptr;
}

CSliceDuration* CSliceVideo::GetNext(CSliceDuration* slice) const
{
    const int index = GetSliceIndex(slice);
    // The test for a negative index matters: for a slice not in the list, -1 + 1 would give the
    // first slice.
    return index >= 0 ? GetSliceAt(index + 1) : nullptr;
}

// Takes the slice out of the list before freeing it, so the list is not left with a dangling
// pointer. The caller's pointer is dead afterwards.
void CSliceVideo::DeleteSlice(CSliceDuration* slice)
{
    mSlices.Remove(slice);
    delete slice;
}

void CSliceVideo::RemoveBefore(CSliceDuration* slice)
{
    const int index = GetSliceIndex(slice);
    // The index is taken once, before the loop. Each deletion moves the rest down, so the next one
    // to go is again at 0.
    for (int i = 0; i < index; ++i)
        DeleteSlice(GetSliceAt(0));
}

void CSliceVideo::RemoveAfter(CSliceDuration* slice)
{
    const int index = GetSliceIndex(slice);
    // Without this return, an index of -1 would make the loop below delete the whole list.
    if (index < 0)
        return;
    for (int i = GetSliceCount() - 1; i > index; --i)
        DeleteSlice(GetSliceAt(i));
}

void CSliceVideo::RemoveBetween(CSliceDuration* first, CSliceDuration* second)
{
    const int firstIndex = GetSliceIndex(first);
    const int secondIndex = GetSliceIndex(second);
    // At least one slice must lie between the two: indexes 1 and 4 delete 3 and then 2, while 1
    // and 2 delete nothing. Going downwards keeps the indexes still to be visited valid.
    if (firstIndex < 0 || secondIndex < firstIndex + 2)
        return;
    for (int i = secondIndex - 1; i > firstIndex; --i)
        DeleteSlice(GetSliceAt(i));
}

// Moves the start and clears the way for it. With slices 0 to 3, 3 to 6 and 6 to 10, moving the
// third to 2 finds the first as neighbour, deletes the second and cuts the first back to end at 2.
// Moving the third to 8 instead makes the second the neighbour, which stretches to 8 if linked and
// otherwise stays at 6, leaving a gap.
bool CSliceVideo::SetStart(CSliceDuration* slice, double t)
{
    if (slice == nullptr || GetSliceIndex(slice) < 0 || !(slice->GetEnd() > t))
        return false;
    CSliceDuration* neighbour = GetSlice(t);
    // When t falls inside the slice itself or in a gap, the neighbour is the nearest slice that
    // ended before it.
    if (neighbour == slice || neighbour == nullptr)
        neighbour = GetSliceBefore(t);
    if (neighbour != nullptr)
        RemoveBetween(neighbour, slice);
    else
        RemoveBefore(slice);
    slice->SetStart(t);
    // The start is read back from the slice, so that both sides of the border hold the same value.
    if (neighbour != nullptr && (neighbour->GetEnd() > t || neighbour->GetLinkNext()))
        neighbour->SetEnd(slice->GetStart());
    return true;
}

// The mirror of SetStart, working towards the later slices. The link tested is that of the slice
// itself, because the flag sits on the earlier side of a border.
bool CSliceVideo::SetEnd(CSliceDuration* slice, double t)
{
    if (slice == nullptr || GetSliceIndex(slice) < 0 || !(slice->GetStart() < t))
        return false;
    CSliceDuration* neighbour = GetSlice(t);
    if (neighbour == slice || neighbour == nullptr)
        neighbour = GetSliceAfter(t);
    if (neighbour != nullptr)
        RemoveBetween(slice, neighbour);
    else
        RemoveAfter(slice);
    slice->SetEnd(t);
    if (neighbour != nullptr && (neighbour->GetStart() < t || slice->GetLinkNext()))
        neighbour->SetStart(slice->GetEnd());
    return true;
}

// The link to the previous slice is stored in that previous slice, so the first slice has none to
// set and gives false.
bool CSliceVideo::SetLinkPrevious(CSliceDuration* slice, bool link)
{
    CSliceDuration* previous = GetPrevious(slice);
    if (previous == nullptr)
        return false;
    previous->SetLinkNext(link);
    slice->SetStart(previous->GetEnd());
    return true;
}

bool CSliceVideo::SetLinkNext(CSliceDuration* slice, bool link)
{
    CSliceDuration* next = GetNext(slice);
    if (next == nullptr)
        return false;
    slice->SetLinkNext(link);
    slice->SetEnd(next->GetStart());
    return true;
}

// Returns null when memory runs out, and callers then insert nothing. The new slice belongs to no
// list until the caller adds it.
CSliceDuration* CSliceVideo::MakeSlice(double start, double end, bool linkNext)
{
    CSliceDuration* slice = new (std::nothrow) CSliceDuration();
    if (slice == nullptr)
        return nullptr;
    slice->SetMax(GetInputLength());
    slice->SetEnd(end);
    slice->SetStart(start);
    slice->SetLinkNext(linkNext);
    return slice;
}

void CSliceVideo::AddSliceAtTime(double t)
{
    if (t < 0)
        t = 0;
    const double length = GetInputLength();
    if (CSliceDuration* slice = GetSlice(t)) {
        // A split must leave more than kMinSlice on both sides, otherwise nothing changes.
        if (!(t - slice->GetStart() > kMinSlice && slice->GetEnd() - t > kMinSlice))
            return;
        const int index = GetSliceIndex(slice);
        // End and link are saved before the slice is cut. Splitting 0 to 10 at 4 gives 0 to 4,
        // linked, and 4 to 10, which takes over the old link to whatever follows.
        const double end = slice->GetEnd();
        const bool linkNext = slice->GetLinkNext();
        slice->SetEnd(t);
        slice->SetLinkNext(true);
        if (CSliceDuration* added = MakeSlice(t, end, linkNext))
            mSlices.AddAt(added, index + 1);
        return;
    }
    // In a gap, the new slice fills the room from t to the next slice and goes in at that slice's
    // index, pushing it back by one.
    if (CSliceDuration* after = GetSliceAfter(t)) {
        if (after->GetStart() - t > kMinSlice) {
            if (CSliceDuration* added = MakeSlice(t, after->GetStart(), false))
                mSlices.AddAt(added, GetSliceIndex(after));
        }
        return;
    }
    if (length - t > kMinSlice) {
        CSliceDuration* last = GetSliceAt(GetSliceCount() - 1);
        if (CSliceDuration* added = MakeSlice(t, length, false)) {
            // A last slice may still carry a link from a slice deleted after
            // it; it does not reach across the gap to the new one.
            if (last != nullptr && last->GetLinkNext() && last->GetEnd() != added->GetStart())
                last->SetLinkNext(false);
            mSlices.Add(added);
        }
    }
}

void CSliceVideo::RemoveSliceAtTime(double t)
{
    CSliceDuration* slice = GetSlice(t);
    if (slice == nullptr)
        return;
    // The previous slice must be found while this one is still in the list. Its link is cleared
    // because the slice it led to is going, which leaves a gap.
    if (CSliceDuration* previous = GetPrevious(slice))
        previous->SetLinkNext(false);
    DeleteSlice(slice);
}

void CSliceVideo::TrimLeft(double t)
{
    if (GetInputLength() == 0)
        return;
    CSliceDuration* slice = GetSlice(t);
    // A time in a gap picks the next slice and stretches it back: with 0 to 3 and 5 to 9, trimming
    // at 4 deletes the first and leaves 4 to 9.
    if (slice == nullptr)
        slice = GetSliceAfter(t);
    if (slice == nullptr)
        return;
    RemoveBefore(slice);
    slice->SetStart(t);
}

void CSliceVideo::TrimRight(double t)
{
    if (GetInputLength() == 0)
        return;
    CSliceDuration* slice = GetSlice(t);
    // In a gap the slice before it is stretched forward: with 0 to 3 and 5 to 9, trimming at 4
    // leaves 0 to 4.
    if (slice == nullptr)
        slice = GetSliceBefore(t);
    if (slice == nullptr)
        return;
    RemoveAfter(slice);
    slice->SetEnd(t);
}

void CSliceVideo::Reset()
{
    const double length = GetInputLength();
    // Every slice but the first goes: with a known length the first
    // stretches to the end, over where the others stood.
    for (int i = GetSliceCount() - 1; i >= 1; --i)
        DeleteSlice(GetSliceAt(i));
    CSliceDuration* first = GetSliceAt(0);
    if (first == nullptr)
        return;
    if (length != 0) {
        first->SetMax(length);
        first->SetEnd(first->GetMax());
    } else {
        first->SetStart(0);
        first->SetMax(0);
        first->SetEnd(0);
    }
}
