#include "Property.h"

#include <cmath>
#include <vector>

namespace zkmedia {

void LoadText(CPersistStorage& storage, std::string& text)
{
    // The memory stream keeps its bytes and reads a text's count itself; a
    // storage over another medium (the numbered settings values) keeps none
    // and stores the length as a value of its own before the text.
    ULONG size = 0;
    bool memoryStream = storage.GetData(size) != nullptr;
    ULONG length = kMaxLoadedText;
    if (!memoryStream) {
        length = 0;
        storage.Load(length);
        if (length == 0)
            length = 1;
        if (length > kMaxLoadedText)
            length = kMaxLoadedText;
    }
    std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
    storage.Load(buffer.data(), static_cast<ULONG>(buffer.size()));
    buffer.back() = '\0';
    text.assign(buffer.data());
}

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
