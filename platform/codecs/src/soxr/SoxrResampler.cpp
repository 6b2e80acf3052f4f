/*
 * Converts interleaved float frames from one sample rate to another as a single stream spread over
 * many calls. CreateResampler makes the libsoxr handle and gives it to the object, which deletes
 * it when destroyed. Process feeds input and appends output, while the filter's history stays in
 * the handle from call to call until Clear resets it.
 */
#include "soxr/Resampler.h"

#include <soxr.h>

#include <new>

namespace platcodecs {
namespace {

class SoxrResampler final : public Resampler {
public:
    SoxrResampler(soxr_t soxr, unsigned channels, double ratio) : mSoxr(soxr), mChannels(channels), mRatio(ratio) {}
    ~SoxrResampler() override { soxr_delete(mSoxr); }
    // A copy would share the handle, and it would be deleted twice.
    SoxrResampler(const SoxrResampler&) = delete;
    SoxrResampler& operator=(const SoxrResampler&) = delete;

    bool Process(const float* in, size_t frames, std::vector<float>& out) override
    {
        // Room for what this input gives plus what the converter holds.
        size_t room = static_cast<size_t>(static_cast<double>(frames) * mRatio) + 64 +
                      static_cast<size_t>(soxr_delay(mSoxr));
        // When the rate doubles, 100 frames get room for 200 + 64 plus the held frames. The
        // estimate need not be exact, since the loop goes round again while output fills it.
        for (;;) {
            size_t start = out.size();
            out.resize(start + room * mChannels);
            size_t used = 0;
            size_t done = 0;
            soxr_error_t error = soxr_process(mSoxr, in, in ? frames : 0, &used, out.data() + start, room, &done);
            // Cut back to what was really written, before the error test, so that a failed call
            // leaves no unfilled frames in out.
            out.resize(start + done * mChannels);
            if (error)
                return false;
            if (in) {
                in += used * mChannels;
                frames -= used;
                // A full buffer can mean that more output is waiting, so using up the input alone
                // does not end the loop.
                if (frames == 0 && done < room)
                    return true;
            } else if (done == 0) {
                // While flushing, a round that gives nothing shows that the converter is empty.
                return true;
            }
        }
    }
    double Delay() const override { return soxr_delay(mSoxr); }
    void Clear() override { soxr_clear(mSoxr); }

private:
    soxr_t mSoxr;
    unsigned mChannels;
    double mRatio;
};

} // namespace

std::unique_ptr<Resampler> CreateResampler(double inRate, double outRate, unsigned channels)
{
    soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    soxr_t soxr = soxr_create(inRate, outRate, channels, &error, &io, &quality, &runtime);
    if (error || !soxr) {
        if (soxr)
            soxr_delete(soxr);
        return nullptr;
    }
    auto* resampler = new (std::nothrow) SoxrResampler(soxr, channels, outRate / inRate);
    // The handle has no owner until the object exists, so it is deleted here if the allocation
    // failed.
    if (!resampler)
        soxr_delete(soxr);
    return std::unique_ptr<Resampler>(resampler);
}

} // namespace platcodecs
