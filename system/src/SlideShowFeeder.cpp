/*
 * Keeps an ordered list of pictures with durations and renders one of them by index, letterboxed,
 * into the feeder's own bitmap buffer. AddFile appends heap records that the list owns until Reset
 * or the destructor deletes them. Render derives the picture's time span from the durations before
 * it, loads the file and lets mConverter scale it to the feeder's size, color and row order. The
 * bitmap width and height must be set before Render, or it returns false.
 */
#include "zksystem/SlideShowFeeder.h"

#include <cstring>
#include <new>

#include "zksystem/BitmapLoader.h"

CSlideShowFeeder::CSlideShowFeeder() : mAspectRatio(4.0 / 3.0)
{
    mConverter.SetVideoScaling(kVideoLetterBox);
}

CSlideShowFeeder::~CSlideShowFeeder()
{
    Reset();
}

void CSlideShowFeeder::Reset()
{
    // The list holds untyped pointers, so each record is deleted through its real type before the
    // list forgets it.
    for (int i = 0; i < mFiles.GetItemCount(); ++i)
        delete static_cast<SSlideFile*>(mFiles.GetAt(i));
    mFiles.RemoveAll();
}

void CSlideShowFeeder::AddFile(const char* path, double duration, double aspectRatio)
{
    // The braces zero the record, so a null path leaves filePath as an empty string.
    SSlideFile* file = new (std::nothrow) SSlideFile{};
    if (!file)
        return;
    if (path) {
        std::strncpy(file->filePath, path, sizeof file->filePath - 1);
        // strncpy adds no terminator when the path fills the array, so a longer path is cut and
        // ended here.
        file->filePath[sizeof file->filePath - 1] = '\0';
    }
    file->duration = duration;
    file->aspectRatio = aspectRatio;
    // A negative result means the list did not take the record, so it is still owned here.
    if (mFiles.Add(file) < 0)
        delete file;
}

SSlideFile* CSlideShowFeeder::GetFile(int index) const
{
    if (index < 0 || index >= mFiles.GetItemCount())
        return nullptr;
    return static_cast<SSlideFile*>(mFiles.GetAt(index));
}

// Sums the durations before index: with 2, 3 and 4 seconds, index 2 starts at 5. An index past the
// end gives the total length, a negative one gives 0.
double CSlideShowFeeder::GetStartTime(int index) const
{
    double start = 0.0;
    for (int i = 0; i < index && i < mFiles.GetItemCount(); ++i)
        start += static_cast<SSlideFile*>(mFiles.GetAt(i))->duration;
    return start;
}

bool CSlideShowFeeder::Render(int index, double& start, double& end)
{
    if (GetBitmapWidth() == 0 || GetBitmapHeight() == 0)
        return false;
    BYTE* frame = GetBuffer();
    SSlideFile* file = GetFile(index);
    if (!file)
        return false;
    // The times are set before the buffer and file checks, so a caller has them even when the
    // drawing fails.
    start = GetStartTime(index);
    end = start + file->duration;
    if (!frame)
        return false;

    CDcBitmapLoader loader;
    if (!loader.Load(file->filePath))
        return false;
    int width = loader.GetWidth();
    int height = loader.GetHeight();
    if (width == 0 || height == 0)
        return false;
    // A ratio of 0 means the picture's own shape: 640 by -480 pixels gives 1.333.
    double pictureRatio = file->aspectRatio;
    if (pictureRatio == 0.0)
        pictureRatio = static_cast<double>(width) / (height < 0 ? -height : height);

    mConverter.SetInputAspectRatio(pictureRatio);
    mConverter.SetOutputAspectRatio(mAspectRatio);
    mConverter.SetOriginalWidth(static_cast<USHORT>(width));
    // A negative height marks rows stored top-down; the converter takes that as a flag and the
    // height as a positive number.
    mConverter.SetInputTopDown(height <= 0);
    mConverter.SetOriginalHeight(static_cast<USHORT>(height <= 0 ? -height : height));
    mConverter.SetTargetWidth(GetBitmapWidth());
    mConverter.SetTargetHeight(GetBitmapHeight());
    mConverter.SetInputColor(loader.GetColor());
    mConverter.SetOutputColor(GetColor());
    mConverter.SetOutputTopDown(GetNegativeHeight());
    BYTE* data = loader.GetData();
    if (!data)
        return false;
    mConverter.Convert(data, frame, start);
    return true;
}
