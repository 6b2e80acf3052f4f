/*
 * Rounds doubles to 32-bit or 64-bit integers, clamping at the type's limits, and formats byte
 * counts as short text.
 */
#include "zkbase/MathUtils.h"

#include "zkbase/StringBuffer.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

template <typename T>
T RoundTo(double x)
{
    double r = std::trunc(x + 0.5);
    // NaN fails every comparison below and would reach the cast, which is undefined for it.
    if (std::isnan(r))
        return 0;
    // The bounds as doubles: the lower is exact, the upper is one past.
    constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
    // The type's maximum may not be exact as a double, so the negated minimum serves as an
    // exclusive upper bound.
    constexpr double hi = -lo;
    if (r < lo)
        return std::numeric_limits<T>::min();
    if (r >= hi)
        return std::numeric_limits<T>::max();
    return static_cast<T>(r);
}

} // namespace

LONG UMathUtils::Round(double x)
{
    return RoundTo<LONG>(x);
}

LONGLONG UMathUtils::Round64(double x)
{
    return RoundTo<LONGLONG>(x);
}

char* UMathUtils::Format(ULONGLONG bytes)
{
    char* text = UStringBuffer::Reserve(32);
    // Division drops the remainder, and exact limits stay in the smaller unit: 1048576 gives "1024
    // KB", 1048577 gives "1 MB".
    if (bytes > 1048576)
        std::snprintf(text, 32, "%llu MB", static_cast<unsigned long long>(bytes / 1048576));
    else if (bytes <= 1024)
        std::snprintf(text, 32, "%llu Bytes", static_cast<unsigned long long>(bytes));
    else
        std::snprintf(text, 32, "%llu KB", static_cast<unsigned long long>(bytes / 1024));
    return text;
}
