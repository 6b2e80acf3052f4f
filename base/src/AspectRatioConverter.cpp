/*
 * Computes which part of a source picture to read and which part of a target to fill when their
 * aspect ratios differ. The two setters store the ratio and pixel size of each side, and the three
 * queries derive rectangles from them. One query crops the input, one shrinks the output, and the
 * last does either on each axis to show a requested region. A query returns false and leaves its
 * results untouched when either width is zero.
 */
#include "zkbase/AspectRatioConverter.h"

namespace {

// Adds 0.5 and truncates toward zero.
USHORT Round(double v)
{
    const double r = v + 0.5;
    // Clamping to 0..65535 comes before the cast because converting an out-of-range double to
    // USHORT is undefined.
    if (r <= 0)
        return 0;
    if (r >= 65535.0)
        return 65535;
    return static_cast<USHORT>(r);
}

// Places `length` samples of a line of `frame` around `center`, inside it.
USHORT Place(USHORT center, USHORT length, USHORT frame)
{
    // The far edge is tested first: centre 700, length 200, frame 720 gives 520, while centre 50
    // gives 0. A length larger than the frame starts at 0.
    if (center + length / 2 >= frame)
        return static_cast<USHORT>(frame > length ? frame - length : 0);
    if (center < length / 2)
        return 0;
    return static_cast<USHORT>(center - length / 2);
}

}  // namespace

CAspectRatioConverter::CAspectRatioConverter()
    : mInputAspectRatio(4.0 / 3.0), mOutputAspectRatio(4.0 / 3.0), mOriginalWidth(0), mOriginalHeight(0),
      mTargetWidth(0), mTargetHeight(0)
{
}

void CAspectRatioConverter::SetOriginalRect(double aspectRatio, USHORT width, USHORT height)
{
    mInputAspectRatio = aspectRatio;
    mOriginalWidth = width;
    mOriginalHeight = height;
}

void CAspectRatioConverter::SetTargetRect(double aspectRatio, USHORT width, USHORT height)
{
    mOutputAspectRatio = aspectRatio;
    mTargetWidth = width;
    mTargetHeight = height;
}

bool CAspectRatioConverter::GetPanScanInputRect(CArea& input) const
{
    if (!mOriginalWidth || !mTargetWidth)
        return false;
    const double a = mInputAspectRatio, b = mOutputAspectRatio;
    CArea area;
    area.SetWidth(mOriginalWidth);
    area.SetHeight(mOriginalHeight);
    if (a > b) {
        // For 16:9 into 4:3 with a 1920-wide input, b / a is 0.75, so 0.25 * 960 = 240 columns go
        // from each side and 1440 remain.
        const USHORT left = Round((1 - b / a) * (mOriginalWidth / 2));
        area.SetLeft(left);
        area.SetWidth(static_cast<USHORT>(mOriginalWidth - 2 * left));
    } else if (a < b) {
        const USHORT top = Round((1 - a / b) * (mOriginalHeight / 2));
        area.SetTop(top);
        area.SetHeight(static_cast<USHORT>(mOriginalHeight - 2 * top));
    }
    input = area;
    return true;
}

bool CAspectRatioConverter::GetLetterBoxOutputRect(CArea& output) const
{
    if (!mOriginalWidth || !mTargetWidth)
        return false;
    const double a = mInputAspectRatio, b = mOutputAspectRatio;
    CArea area;
    area.SetWidth(mTargetWidth);
    area.SetHeight(mTargetHeight);
    if (a > b) {
        // For 16:9 into a 4:3 target of 640x480, the height becomes 480 / 1.333 = 360 and the top
        // 60.
        const USHORT height = Round(mTargetHeight / (a / b));
        area.SetHeight(height);
        area.SetTop(static_cast<USHORT>((mTargetHeight - height) / 2));
    } else if (a < b) {
        const USHORT width = Round(mTargetWidth / (b / a));
        area.SetWidth(width);
        area.SetLeft(static_cast<USHORT>((mTargetWidth - width) / 2));
    }
    output = area;
    return true;
}

bool CAspectRatioConverter::GetInclusiveIoRect(const CArea& wanted, CArea& input, CArea& output) const
{
    if (!mOriginalWidth || !mTargetWidth)
        return false;
    const double a = mInputAspectRatio, b = mOutputAspectRatio;
    const USHORT W = mOriginalWidth, H = mOriginalHeight, TW = mTargetWidth, TH = mTargetHeight;
    // fx and fy are the requested shares of the input's width and height; a value above 1 means
    // more than the frame holds.
    double fx = static_cast<double>(wanted.GetWidth()) / W;
    double fy = H ? static_cast<double>(wanted.GetHeight()) / H : 0.0;
    // A region with these shares displays at ratio (fx / fy) * a. The share that is too small is
    // raised until this equals b, so the request is enlarged and not cut. The fy test avoids
    // dividing by zero.
    const bool wider = fy > 0 ? (fx / fy) * a > b : fx > 0;
    if (wider)
        fy = fx * (a / b);
    else
        fx = fy * (b / a);

    // When the share exceeds the frame, the whole input axis is read and the output shrinks
    // instead: requesting a full 16:9 frame for 640x480 at 4:3 gives fx = 1, fy = 1.333, hence
    // full width and 360 centred rows.
    if (fx > 1) {
        input.SetLeft(0);
        input.SetWidth(W);
        const USHORT width = Round(TW / fx);
        output.SetWidth(width);
        output.SetLeft(static_cast<USHORT>((TW - width) / 2));
    } else {
        output.SetLeft(0);
        output.SetWidth(TW);
        const USHORT width = Round(W * fx);
        input.SetWidth(width);
        // Rounding and enlargement may push the region over an edge, so it is centred on the
        // request but shifted back inside the frame.
        input.SetLeft(Place(wanted.GetXCenter(), width, W));
    }
    if (fy > 1) {
        input.SetTop(0);
        input.SetHeight(H);
        const USHORT height = Round(TH / fy);
        output.SetHeight(height);
        output.SetTop(static_cast<USHORT>((TH - height) / 2));
    } else {
        output.SetTop(0);
        output.SetHeight(TH);
        const USHORT height = Round(H * fy);
        input.SetHeight(height);
        input.SetTop(Place(wanted.GetYCenter(), height, H));
    }
    return true;
}
