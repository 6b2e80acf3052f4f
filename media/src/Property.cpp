/*
 * Gives near-standard aspect ratios one exact value: 1.3333 becomes 4/3, while 1.33, about 0.0033
 * away, stays as it is.
 */
#include "Property.h"

#include <cmath>

namespace zkmedia {

double SnapAspectRatio(double ratio)
{
    constexpr double kFourThree = 4.0 / 3.0;
    constexpr double kSixteenNine = 16.0 / 9.0;
    if (std::fabs(ratio - kFourThree) < 0.0001)
        return kFourThree;
    if (std::fabs(ratio - kSixteenNine) < 0.0001)
        return kSixteenNine;
    return ratio;
}

} // namespace zkmedia
