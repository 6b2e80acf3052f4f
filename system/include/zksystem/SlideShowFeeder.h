#pragma once

#include "zkbase/AutoVideoConverter.h"
#include "zkbase/PointerList.h"
#include "zksystem/BitmapFeeder.h"

// One slide: a picture file, how long it shows (seconds) and the picture's
// display aspect ratio (0: its own width / height).
struct ZKSYSTEM_API SSlideFile {
    char filePath[260];
    double duration;
    double aspectRatio;
};

// Turns a list of picture files into frames: the slides follow each other
// from time 0, and Render draws one, letterboxed to the frame's aspect
// ratio, into the feeder's buffer. Each picture is read from its file at
// every Render.
class ZKSYSTEM_API CSlideShowFeeder : public CBitmapFeeder {
public:
    CSlideShowFeeder();
    ~CSlideShowFeeder() override;

    void Reset();
    // A path that does not fit the record is cut at its end.
    void AddFile(const char* path, double duration, double aspectRatio);
    int GetFileCount() const { return mFiles.GetItemCount(); }
    // Null outside 0 .. count - 1.
    SSlideFile* GetFile(int index) const;
    void SetAspectRatio(double ratio) { mAspectRatio = ratio; }
    double GetAspectRatio() const { return mAspectRatio; }
    // The sum of the durations of the slides before `index`.
    double GetStartTime(int index) const;
    // Draws slide `index` and gives the time span it covers. False for a
    // zero-size frame, an unknown index or a picture that cannot be read
    // (start and end are set once the slide is found); the frame is then
    // left as it was.
    bool Render(int index, double& start, double& end);

protected:
    CPointerList mFiles;
    double mAspectRatio;
    CAutoVideoConverter mConverter;
};
