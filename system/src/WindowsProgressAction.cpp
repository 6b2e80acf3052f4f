/*
 * Measures elapsed time with the millisecond tick counter and estimates the time left from the
 * progress fraction. StartProgress must run first, as it sets the base for both; the detail
 * methods put the same questions to the child action.
 */
#include "zksystem/WindowsProgressAction.h"

#include "plat/kernel.h"

CWindowsProgressAction::CWindowsProgressAction() : mStart(0), mLast(0)
{
    mText[0] = '\0';
}

CWindowsProgressAction::~CWindowsProgressAction() {}

void CWindowsProgressAction::StartProgress()
{
    mStart = mLast = ::GetTickCount();
    mText[0] = '\0';
}

double CWindowsProgressAction::GetPassedTime()
{
    // Unsigned difference: the tick counter's wrap-around is harmless.
    const DWORD elapsed = ::GetTickCount() - mStart;
    // The integer division drops part seconds: 1999 ms gives 1.
    return static_cast<double>(elapsed / 1000);
}

double CWindowsProgressAction::GetEstimateTime()
{
    mLast = ::GetTickCount();
    const double progress = GetProgress();
    // The negated comparison also catches NaN, and zero progress would divide by zero.
    if (!(progress > 0.0) || progress >= 1.0)
        return 0.0;
    const double passed = static_cast<double>((mLast - mStart) / 1000);
    // At 0.25 progress after 10 seconds this is 30.5, which the cast below turns into 30; the 0.5
    // rounds to the nearest second.
    const double left = (1.0 - progress) * passed / progress + 0.5;
    // The cap keeps the cast to DWORD in range when progress is tiny.
    if (left >= 4294967295.0)
        return 4294967295.0;
    return static_cast<double>(static_cast<DWORD>(left));
}

double CWindowsProgressAction::GetDetailPassedTime()
{
    // The cast gives null for a missing child or one of another type, and the result is then 0.
    CWindowsProgressAction* child = dynamic_cast<CWindowsProgressAction*>(GetChildAction());
    return child != nullptr ? child->GetPassedTime() : 0.0;
}

double CWindowsProgressAction::GetDetailEstimateTime()
{
    CWindowsProgressAction* child = dynamic_cast<CWindowsProgressAction*>(GetChildAction());
    return child != nullptr ? child->GetEstimateTime() : 0.0;
}
