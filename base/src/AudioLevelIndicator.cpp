/*
 * Turns audio blocks into level-meter pictures that wait until they are fetched. AddSamples
 * reduces a block to a level from 0 to 255 and queues it with its times; GetFrame takes the oldest
 * record, copies a prepared red-to-green picture and blackens the rows above the level. That
 * picture is rebuilt when the colour format, width or row order changes. One mutex guards the
 * queue, the picture and these settings.
 */
#include "zkbase/AudioIndicator.h"

#include <cstring>
#include <new>

CAudioLevelIndicator::CAudioLevelIndicator()
    : mColor(kColorRgb32), mWidth(4), mTopDown(true), mPicture(nullptr), mPictureSize(0),
      mStopped(false)
{
    BuildImage();
}

CAudioLevelIndicator::~CAudioLevelIndicator()
{
    Clear();
}

// The list holds untyped pointers, so the records are deleted through their real type before
// RemoveAll drops them. The caller holds mLock, as Clear does.
void CAudioLevelIndicator::ClearQueue()
{
    for (int i = 0; i < mQueue.GetItemCount(); ++i)
        delete static_cast<SLevelRecord*>(mQueue.GetAt(i));
    mQueue.RemoveAll();
}

void CAudioLevelIndicator::Clear()
{
    std::lock_guard<std::mutex> guard(mLock);
    ClearQueue();
    delete[] mPicture;
    mPicture = nullptr;
    mPictureSize = 0;
}

void CAudioLevelIndicator::SetColor(EColorFormat color)
{
    std::lock_guard<std::mutex> guard(mLock);
    if (color == mColor)
        return;
    mColor = color;
    BuildImageLocked();
}

EColorFormat CAudioLevelIndicator::GetColor() const
{
    std::lock_guard<std::mutex> guard(mLock);
    return mColor;
}

void CAudioLevelIndicator::SetWidth(USHORT width)
{
    std::lock_guard<std::mutex> guard(mLock);
    if (width == mWidth)
        return;
    mWidth = width;
    BuildImageLocked();
}

USHORT CAudioLevelIndicator::GetWidth() const
{
    std::lock_guard<std::mutex> guard(mLock);
    return mWidth;
}

void CAudioLevelIndicator::SetTopDown(bool topDown)
{
    std::lock_guard<std::mutex> guard(mLock);
    if (topDown == mTopDown)
        return;
    mTopDown = topDown;
    BuildImageLocked();
}

ULONG CAudioLevelIndicator::GetImageSize() const
{
    std::lock_guard<std::mutex> guard(mLock);
    return mPictureSize;
}

void CAudioLevelIndicator::AddSamples(const UCHAR* data, ULONG length, double start, double stop)
{
    // The mean runs from 0 to 32768, so dropping 7 bits gives 0 to 256; 16384 becomes 128. This
    // happens before the lock is taken, so GetFrame does not wait for it.
    ULONG level = static_cast<ULONG>(Process(data, length)) >> 7;
    if (level > 255)
        level = 255; // a mean of 32768: the negative full scale
    SLevelRecord* record = new (std::nothrow) SLevelRecord{start, stop, static_cast<UCHAR>(level)};
    if (!record)
        return;
    std::lock_guard<std::mutex> guard(mLock);
    // A negative result means the list did not take the record, so it is still owned here.
    if (mQueue.Add(record) < 0) {
        delete record;
        return;
    }
    // Past kMaxLevels the oldest records go first, so a slow reader loses old levels rather than
    // new ones.
    while (mQueue.GetItemCount() > kMaxLevels) {
        delete static_cast<SLevelRecord*>(mQueue.GetAt(0));
        mQueue.RemoveAt(0);
    }
}

// The caller provides at least GetImageSize bytes in frame. False means that no level is queued,
// and the arguments are left as they were.
bool CAudioLevelIndicator::GetFrame(UCHAR* frame, double& start, double& stop)
{
    std::lock_guard<std::mutex> guard(mLock);
    if (mQueue.GetItemCount() == 0)
        return false;
    SLevelRecord* record = static_cast<SLevelRecord*>(mQueue.GetAt(0));
    mQueue.RemoveAt(0);
    start = record->start;
    stop = record->stop;
    const int level = record->level;
    delete record;

    // Without a picture the record is still used up and its times returned, but frame is not
    // written.
    if (!mPicture || mPictureSize == 0)
        return true;
    std::memcpy(frame, mPicture, mPictureSize);
    const ULONG pixel = UColorSpace::GetPixelSize(mColor);
    const ULONG row = pixel * mWidth;
    // 255 - level rows from the displayed top.
    for (int n = 0; n < 255 - level; ++n) {
        // A bottom-up picture stores the displayed top row last, at row 255.
        const int r = mTopDown ? n : 255 - n;
        UCHAR* p = frame + static_cast<ULONG>(r) * row;
        for (USHORT x = 0; x < mWidth; ++x, p += pixel)
            MakePixel(p, 0, 0, 0);
    }
    return true;
}

void CAudioLevelIndicator::BuildImage()
{
    std::lock_guard<std::mutex> guard(mLock);
    BuildImageLocked();
}

// Expects mLock to be held, because the setters call it under their own guard and a std::mutex
// cannot be locked twice by one thread. If the allocation fails, the picture stays null and its
// size 0, which GetFrame checks.
void CAudioLevelIndicator::BuildImageLocked()
{
    delete[] mPicture;
    mPicture = nullptr;
    mPictureSize = 0;
    const ULONG pixel = UColorSpace::GetPixelSize(mColor);
    // Rows have no padding: 4 pixels of 4 bytes make 16, and 256 such rows 4096 bytes.
    const ULONG row = pixel * mWidth;
    UCHAR* picture = new (std::nothrow) UCHAR[row * 256]();
    if (!picture)
        return;
    mPicture = picture;
    mPictureSize = row * 256;
    for (int r = 0; r < 256; ++r) {
        // The displayed top is pure red and the bottom pure green in either row order.
        const UCHAR red = static_cast<UCHAR>(mTopDown ? 255 - r : r);
        const UCHAR green = static_cast<UCHAR>(mTopDown ? r : 255 - r);
        UCHAR* p = mPicture + static_cast<ULONG>(r) * row;
        for (USHORT x = 0; x < mWidth; ++x, p += pixel)
            MakePixel(p, red, green, 0);
    }
}

void CAudioLevelIndicator::MakePixel(UCHAR* pixel, UCHAR r, UCHAR g, UCHAR b) const
{
    WORD word;
    switch (mColor) {
    case kColorRgb555:
    case kColorRgb565:
        word = mColor == kColorRgb555 ? UColorSpace::MakeRgb555(r, g, b)
                                      : UColorSpace::MakeRgb565(r, g, b);
        // The low byte goes first, whatever the byte order of the machine.
        pixel[0] = static_cast<UCHAR>(word & 0xFF);
        pixel[1] = static_cast<UCHAR>(word >> 8);
        return;
    case kColorRgb24:
        pixel[0] = b;
        pixel[1] = g;
        pixel[2] = r;
        return;
    default:
        break;
    }
    const BYTE size = UColorSpace::GetPixelSize(mColor);
    if (size == 4) {
        pixel[0] = b;
        pixel[1] = g;
        pixel[2] = r;
        pixel[3] = 0;
    } else {
        std::memset(pixel, 0, size);
    }
}
