// A streaming rate converter of interleaved float frames (libsoxr at its
// high quality).
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace platcodecs {

class Resampler {
public:
    virtual ~Resampler() = default;
    // Takes every frame of input and appends the frames it gives to out;
    // false on an error. A null input flushes what the converter holds.
    virtual bool Process(const float* in, size_t frames, std::vector<float>& out) = 0;
    // The output frames the converter holds back.
    virtual double Delay() const = 0;
    virtual void Clear() = 0;
};

// Null when libsoxr refuses the pair.
std::unique_ptr<Resampler> CreateResampler(double inRate, double outRate, unsigned channels);

} // namespace platcodecs
