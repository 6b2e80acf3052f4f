#pragma once

#include "zkmedia/ConvertVideo.h"
#include "zkmedia/PersistItemList.h"
#include "zkmedia/SliceDuration.h"

// The settings of the video slicer: a video conversion and the slices of
// the input that go to the output (CSliceDuration items, which the
// document owns). D below is the input's length (the video input's
// duration, 0 while unknown); slices the document makes have the maximum
// D.
//
// The time operations keep the list in time order without overlaps, a
// slice with LinkNext ending where the next one starts. AddSlice appends
// without any check. Reset with a known length deletes every slice but the
// first and stretches the first to the end of the input, so it too leaves
// no overlap. Copied only by Clone or assignment.
class ZKMEDIA_API CSliceVideo : public CConvertVideo {
    ZKMEDIA_PERSIST_STUBS(CSliceVideo)
public:
    static constexpr LONG kType = ZkFourCC("sliv");
    // The shortest part a split or an added slice may leave, in seconds;
    // the comparisons with it are strict.
    static constexpr double kMinSlice = 0.1;

    CSliceVideo();
    CSliceVideo(const CSliceVideo&) = delete;
    ~CSliceVideo() override;
    CSliceVideo& operator=(const CSliceVideo& other);

    void SaveSelf(CPersistStorage& storage) override;
    void LoadSelf(CPersistStorage& storage) override;

    CPersistList* GetSlices() { return &mSlices; }
    int GetSliceCount() const { return mSlices.GetItemCount(); }
    CSliceDuration* GetSliceAt(int index) const;
    int GetSliceIndex(CSliceDuration* slice) const { return mSlices.GetIndex(slice); }

    // The slice at time t: the first holding it, or the next one when t is
    // where one slice ends and the next starts. Null while D is 0.
    CSliceDuration* GetSlice(double t) const;
    // The last slice ending at or before t.
    CSliceDuration* GetSliceBefore(double t) const;
    // The first slice starting at or after t.
    CSliceDuration* GetSliceAfter(double t) const;
    CSliceDuration* GetPrevious(CSliceDuration* slice) const;
    CSliceDuration* GetNext(CSliceDuration* slice) const;

    void AddSlice(CSliceDuration* slice) { mSlices.Add(slice); }
    // Not deleted: the slice belongs to the caller again.
    void RemoveSlice(CSliceDuration* slice) { mSlices.Remove(slice); }
    void RemoveBefore(CSliceDuration* slice);
    void RemoveAfter(CSliceDuration* slice);
    void RemoveBetween(CSliceDuration* first, CSliceDuration* second);

    // Move a slice's start or end, deleting the slices it now covers and
    // moving the neighbour that overlaps it or is linked to it.
    bool SetStart(CSliceDuration* slice, double t);
    bool SetEnd(CSliceDuration* slice, double t);
    bool SetLinkPrevious(CSliceDuration* slice, bool link);
    bool SetLinkNext(CSliceDuration* slice, bool link);

    // Splits the slice at t, or adds a slice from t to the next slice or
    // the end of the input. A time before 0 counts as 0.
    void AddSliceAtTime(double t);
    void RemoveSliceAtTime(double t);
    void TrimLeft(double t);
    void TrimRight(double t);
    void Reset();

protected:
    double GetInputLength() const { return mVideoInput.GetDuration(); }
    // Takes the slice out of the list and destroys it.
    void DeleteSlice(CSliceDuration* slice);
    // A new slice with the maximum D, set up from `end` to `start`.
    CSliceDuration* MakeSlice(double start, double end, bool linkNext);

    CPersistItemList mSlices;
};
