/*
 * Records and plays PCM through ALSA and works the capture controls of a sound card.
 * CPcmStream::Open gets a handle and settles the sizes through Configure; after Start, Read and
 * Write move frames, waiting in short steps and passing errors to Recover. The format probes open
 * the device for themselves, apart from the stream's own handle. CCaptureMixer::Open turns mixer
 * elements into mLines and mControls, parallel lists whose shared index is the line number the
 * other methods take. In both classes Close releases the handle, and Open and the destructor begin
 * with it.
 */
#include "AlsaPcm.h"

#include <alsa/asoundlib.h>

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace platalsa {

namespace {

// The bit depth alone picks the sample format: 8 bits are unsigned, the wider ones signed
// little-endian. For any other depth the result is false and out is not written.
bool AlsaFormatOf(unsigned bits, snd_pcm_format_t& out)
{
    switch (bits) {
    case 8: out = SND_PCM_FORMAT_U8; return true;
    case 16: out = SND_PCM_FORMAT_S16_LE; return true;
    // Packed samples of three bytes each, not the S24 layout that pads every sample to four.
    case 24: out = SND_PCM_FORMAT_S24_3LE; return true;
    case 32: out = SND_PCM_FORMAT_S32_LE; return true;
    default: return false;
    }
}

// Errors after which the device will not come back.
bool IsLoss(long err)
{
    // Takes negative errno values as ALSA returns them. Overruns (-EPIPE) and suspends (-ESTRPIPE)
    // are not listed because Recover deals with them before it asks here.
    return err == -ENODEV || err == -EBADFD || err == -ENOTTY || err == -EIO || err == -ESHUTDOWN ||
           err == -ENXIO;
}

// Applies format and sizes to an open PCM; 0 or a negative errno.
int Configure(snd_pcm_t* pcm, bool capture, const PcmFormat& format, PcmBuffering& buffering)
{
    snd_pcm_format_t alsaFormat;
    if (!AlsaFormatOf(format.bits, alsaFormat) || format.channels == 0 || format.rate == 0)
        return -EINVAL;
    snd_pcm_hw_params_t* hw = nullptr;
    // The block lives on this function's stack: it needs no free and must not outlive the call.
    snd_pcm_hw_params_alloca(&hw);
    int err = snd_pcm_hw_params_any(pcm, hw);
    if (err < 0)
        return err;
    // Each call narrows the set of configurations that hw describes, so the sizes below are chosen
    // among those that fit this format. The last argument of 0 asks for exactly this rate; a
    // device without it fails here instead of running at a nearby speed.
    if ((err = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0 ||
        (err = snd_pcm_hw_params_set_format(pcm, hw, alsaFormat)) < 0 ||
        (err = snd_pcm_hw_params_set_channels(pcm, hw, format.channels)) < 0 ||
        (err = snd_pcm_hw_params_set_rate(pcm, hw, format.rate, 0)) < 0)
        return err;
    // Unless asked otherwise: periods of 20 ms in a buffer of 500 ms, which
    // rides out a busy machine without an overrun.
    snd_pcm_uframes_t period = buffering.periodFrames ? buffering.periodFrames : std::max(1u, format.rate / 50);
    // At 48000 Hz the defaults give a period of 960 frames and a buffer of 24000. If the caller
    // asks for a period of 20000, the default buffer grows to 40000 so that two periods fit.
    snd_pcm_uframes_t buffer = buffering.bufferFrames ? buffering.bufferFrames : std::max(period * 2, static_cast<snd_pcm_uframes_t>(format.rate / 2));
    int dir = 0;
    // Both sizes are wishes that ALSA moves to the nearest the device can do, so a failure here is
    // not an error.
    snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, &dir);
    snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &buffer);
    // Installs the configuration and also prepares the PCM, which is why Start has no need to
    // prepare a newly opened stream.
    if ((err = snd_pcm_hw_params(pcm, hw)) < 0)
        return err;
    // Reads back the sizes really in force; Read and Write cut their transfers by this period.
    snd_pcm_hw_params_get_period_size(hw, &period, &dir);
    snd_pcm_hw_params_get_buffer_size(hw, &buffer);
    buffering.periodFrames = period;
    buffering.bufferFrames = buffer;

    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_sw_params_alloca(&sw);
    if ((err = snd_pcm_sw_params_current(pcm, sw)) < 0)
        return err;
    // Lets snd_pcm_wait wake up once a whole period can be moved, not for every few frames.
    snd_pcm_sw_params_set_avail_min(pcm, sw, period);
    // Playback starts once a period is queued; capture is started by Start.
    snd_pcm_sw_params_set_start_threshold(pcm, sw, capture ? buffer * 2 : period);
    return snd_pcm_sw_params(pcm, sw);
}

} // namespace

// Goes through the PCM names of all cards (-1) and keeps those that fit the direction. The list is
// empty when ALSA gives no hints.
std::vector<PcmDevice> ListPcmDevices(bool capture)
{
    std::vector<PcmDevice> devices;
    void** hints = nullptr;
    if (snd_device_name_hint(-1, "pcm", &hints) < 0 || hints == nullptr)
        return devices;
    for (void** hint = hints; *hint != nullptr; ++hint) {
        // Each hint string is a heap copy or null. All three are freed at the end of the round,
        // whether the device was kept or not.
        char* name = snd_device_name_get_hint(*hint, "NAME");
        char* description = snd_device_name_get_hint(*hint, "DESC");
        char* io = snd_device_name_get_hint(*hint, "IOID");
        // No IOID: the device does both.
        bool wanted = io == nullptr || std::string(io) == (capture ? "Input" : "Output");
        if (wanted && name != nullptr && name[0] != '\0' && std::string(name) != "null") {
            PcmDevice device;
            device.name = name;
            std::string text = description ? description : "";
            // A description can have several lines; the first is kept. Without a line break, end
            // is npos and the whole text is taken.
            size_t end = text.find('\n');
            device.description = text.substr(0, end);
            if (device.description.empty())
                device.description = device.name;
            devices.push_back(device);
        }
        free(name);
        free(description);
        free(io);
    }
    snd_device_name_free_hint(hints);
    return devices;
}

CPcmStream::~CPcmStream()
{
    Close();
}

// Returns 0 or a negative errno. The previous stream is closed first, so after a failure the
// object is closed rather than still on the old device.
int CPcmStream::Open(const std::string& device, bool capture, const PcmFormat& format, const PcmBuffering& buffering)
{
    Close();
    snd_pcm_t* pcm = nullptr;
    // Non-blocking mode makes a busy device fail at once instead of holding the caller, and makes
    // transfers answer -EAGAIN, on which the loops in Read and Write rely.
    int err = snd_pcm_open(&pcm, device.c_str(), capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK,
                           SND_PCM_NONBLOCK);
    if (err < 0)
        return err;
    // Configure writes the real sizes into this copy; the caller's request stays as it was.
    PcmBuffering chosen = buffering;
    err = Configure(pcm, capture, format, chosen);
    if (err < 0) {
        // The handle is not in mPcm yet, so Close would not find it.
        snd_pcm_close(pcm);
        return err;
    }
    mPcm = pcm;
    mFormat = format;
    mBuffering = chosen;
    mCapture = capture;
    mXruns = 0;
    // Clears an Abort meant for the previous stream. Start and Halt leave the flag alone, so an
    // aborted stream must be opened again to move frames.
    mAborted = false;
    return 0;
}

void CPcmStream::Close()
{
    if (mPcm != nullptr) {
        // Throws away what is still queued; a caller that wants the end of playback heard calls
        // Drain first.
        snd_pcm_drop(mPcm);
        snd_pcm_close(mPcm);
        mPcm = nullptr;
    }
}

// Only tests the format and installs nothing. The answer is also false when the device cannot be
// opened, for instance because it is in use.
bool CPcmStream::Supports(const std::string& device, bool capture, const PcmFormat& format)
{
    snd_pcm_format_t alsaFormat;
    if (!AlsaFormatOf(format.bits, alsaFormat))
        return false;
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, device.c_str(), capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK,
                     SND_PCM_NONBLOCK) < 0)
        return false;
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    // The first call must succeed before the rest, since it fills hw with everything the device
    // can do. The test calls answer 0 for yes.
    bool ok = snd_pcm_hw_params_any(pcm, hw) >= 0 &&
              snd_pcm_hw_params_test_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) == 0 &&
              snd_pcm_hw_params_test_format(pcm, hw, alsaFormat) == 0 &&
              snd_pcm_hw_params_test_channels(pcm, hw, format.channels) == 0 &&
              snd_pcm_hw_params_test_rate(pcm, hw, format.rate, 0) == 0;
    snd_pcm_close(pcm);
    return ok;
}

namespace {

// The format an opened device prefers (see NativeFormat).
PcmFormat NativeOf(snd_pcm_t* pcm, snd_pcm_hw_params_t* hw)
{
    // This stays the answer for a device without a preference and for one whose limits could not
    // be read.
    PcmFormat format{44100, 2, 16};
    unsigned minRate = 0, maxRate = 0, minChannels = 0, maxChannels = 0;
    int dir = 0;
    snd_pcm_hw_params_get_rate_min(hw, &minRate, &dir);
    snd_pcm_hw_params_get_rate_max(hw, &maxRate, &dir);
    snd_pcm_hw_params_get_channels_min(hw, &minChannels);
    snd_pcm_hw_params_get_channels_max(hw, &maxChannels);
    // A device that takes everything (a plugin) has no preference.
    bool open = minRate <= 8000 && maxRate >= 96000 && minChannels <= 1 && maxChannels >= 2;
    if (!open && maxRate > 0) {
        unsigned rate = 48000;
        // Takes the rate nearest to 48000 within the limits: a device of 8000 to 16000 Hz gets
        // 16000.
        rate = std::clamp(rate, minRate, maxRate);
        // The limits do not show gaps between them. With a range of 44100 to 88200 that lacks
        // 48000, the clamp alone would pick 48000; these tests turn it into 44100.
        if (minRate != maxRate && snd_pcm_hw_params_test_rate(pcm, hw, 44100, 0) == 0 &&
            snd_pcm_hw_params_test_rate(pcm, hw, 48000, 0) != 0)
            rate = 44100;
        format.rate = rate;
        // Stereo where possible: a mono device gets 1, one with 4 to 8 channels gets 4. The inner
        // max keeps a limit of 0 from giving no channels.
        format.channels = std::clamp(2u, std::max(1u, minChannels), std::max(1u, maxChannels));
        format.bits = 16;
        // 16 bits come first, then 32, 24 and 8. If no test succeeds, bits stays at 16.
        if (snd_pcm_hw_params_test_format(pcm, hw, SND_PCM_FORMAT_S16_LE) != 0) {
            if (snd_pcm_hw_params_test_format(pcm, hw, SND_PCM_FORMAT_S32_LE) == 0)
                format.bits = 32;
            else if (snd_pcm_hw_params_test_format(pcm, hw, SND_PCM_FORMAT_S24_3LE) == 0)
                format.bits = 24;
            else if (snd_pcm_hw_params_test_format(pcm, hw, SND_PCM_FORMAT_U8) == 0)
                format.bits = 8;
        }
    }
    return format;
}

} // namespace

// False means that the device could not be opened, and format is then untouched. If it opens but
// its limits cannot be read, format gets the general default.
bool CPcmStream::NativeFormat(const std::string& device, bool capture, PcmFormat& format)
{
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, device.c_str(), capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK,
                     SND_PCM_NONBLOCK) < 0)
        return false;
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    format = snd_pcm_hw_params_any(pcm, hw) >= 0 ? NativeOf(pcm, hw) : PcmFormat{44100, 2, 16};
    snd_pcm_close(pcm);
    return true;
}

// Opens the device once for the whole list, where Supports would open it for each format. The
// result keeps the order asked, and is empty when the device cannot be opened.
std::vector<PcmFormat> CPcmStream::SupportedFormats(const std::string& device, bool capture,
                                                    const std::vector<PcmFormat>& candidates, bool nativeFirst)
{
    std::vector<PcmFormat> taken;
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, device.c_str(), capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK,
                     SND_PCM_NONBLOCK) < 0)
        return taken;
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    if (snd_pcm_hw_params_any(pcm, hw) >= 0) {
        std::vector<PcmFormat> asked;
        if (nativeFirst)
            asked.push_back(NativeOf(pcm, hw));
        // Drops repeats, both of the native format and among the candidates.
        for (const PcmFormat& format : candidates)
            if (std::find(asked.begin(), asked.end(), format) == asked.end())
                asked.push_back(format);
        // Testing does not narrow hw, so one format's result has no effect on the next. The native
        // format is tested like the others and can drop out.
        for (const PcmFormat& format : asked) {
            snd_pcm_format_t alsaFormat;
            if (AlsaFormatOf(format.bits, alsaFormat) &&
                snd_pcm_hw_params_test_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) == 0 &&
                snd_pcm_hw_params_test_format(pcm, hw, alsaFormat) == 0 &&
                snd_pcm_hw_params_test_channels(pcm, hw, format.channels) == 0 &&
                snd_pcm_hw_params_test_rate(pcm, hw, format.rate, 0) == 0)
                taken.push_back(format);
        }
    }
    snd_pcm_close(pcm);
    return taken;
}

// Stops at once and discards queued frames but keeps the handle, so Start can set the stream going
// again without a new Open.
void CPcmStream::Halt()
{
    if (mPcm != nullptr)
        snd_pcm_drop(mPcm);
}

PcmStatus CPcmStream::Start()
{
    if (mPcm == nullptr)
        return PcmStatus::Failed;
    // Halt and Drain leave the PCM in this state, from which it cannot run until it is prepared
    // again.
    if (snd_pcm_state(mPcm) == SND_PCM_STATE_SETUP) {
        int err = snd_pcm_prepare(mPcm);
        if (err < 0)
            return IsLoss(err) ? PcmStatus::DeviceLost : PcmStatus::Failed;
    }
    // Playback needs no start call: the threshold set in Configure starts it when Write has queued
    // a period.
    if (!mCapture)
        return PcmStatus::Ok;
    int err = snd_pcm_start(mPcm);
    if (err < 0)
        return IsLoss(err) ? PcmStatus::DeviceLost : PcmStatus::Failed;
    return PcmStatus::Ok;
}

// Turns a transfer error into a status. Ok means that the stream is usable again and the caller's
// loop may retry.
PcmStatus CPcmStream::Recover(long err)
{
    // An overrun or underrun: the PCM has stopped and must be prepared again. The count in mXruns
    // is the trace it leaves.
    if (err == -EPIPE) {
        ++mXruns;
        int again = snd_pcm_prepare(mPcm);
        if (again < 0)
            return IsLoss(again) ? PcmStatus::DeviceLost : PcmStatus::Failed;
        // Capture has to be started by hand, as its start threshold is twice the buffer and is
        // never reached. Playback starts again by itself as Write refills it.
        if (mCapture && (again = snd_pcm_start(mPcm)) < 0)
            return IsLoss(again) ? PcmStatus::DeviceLost : PcmStatus::Failed;
        return PcmStatus::Ok;
    }
    // The system was suspended. Resume answers -EAGAIN while the hardware is still waking up, and
    // an Abort ends the retries.
    if (err == -ESTRPIPE) {
        int again;
        while ((again = snd_pcm_resume(mPcm)) == -EAGAIN && !mAborted)
            snd_pcm_wait(mPcm, 100);
        if (again < 0) {
            // Not every driver can resume; a full prepare, with a new start for capture, is the
            // way back for the others.
            again = snd_pcm_prepare(mPcm);
            if (again >= 0 && mCapture)
                again = snd_pcm_start(mPcm);
        }
        if (again < 0)
            return IsLoss(again) ? PcmStatus::DeviceLost : PcmStatus::Failed;
        return PcmStatus::Ok;
    }
    return IsLoss(err) ? PcmStatus::DeviceLost : PcmStatus::Failed;
}

// Returns the frames read, which can be fewer than asked. A short count with status Ok means that
// Abort ended the loop; otherwise status tells the reason.
size_t CPcmStream::Read(void* data, size_t frames, PcmStatus& status)
{
    status = mPcm ? PcmStatus::Ok : PcmStatus::Failed;
    size_t done = 0;
    char* out = static_cast<char*>(data);
    while (status == PcmStatus::Ok && done < frames && !mAborted) {
        // A period at a time: some plugins (the file plugin's input file)
        // take no more than their buffer in one call.
        size_t chunk = std::min<size_t>(frames - done, mBuffering.periodFrames);
        // Counts are in frames, so the offset is scaled to bytes: 100 frames of 16-bit stereo are
        // 400 bytes.
        snd_pcm_sframes_t got = snd_pcm_readi(mPcm, out + done * mFormat.FrameBytes(), chunk);
        // Nothing has been recorded yet. The wait is limited to 100 ms so that the loop gets to
        // look at mAborted even when the device stays silent; a timeout just leads to another try.
        if (got == -EAGAIN) {
            int waited = snd_pcm_wait(mPcm, 100);
            if (waited < 0)
                status = Recover(waited);
            continue;
        }
        if (got < 0) {
            // Frames already read stay counted. After an overrun the new data follows on directly,
            // so the gap shows only in mXruns.
            status = Recover(got);
            continue;
        }
        done += static_cast<size_t>(got);
    }
    return done;
}

// The counterpart of Read, with the same meaning of count and status. Returning means that the
// frames are queued, not that they have been heard.
size_t CPcmStream::Write(const void* data, size_t frames, PcmStatus& status)
{
    status = mPcm ? PcmStatus::Ok : PcmStatus::Failed;
    size_t done = 0;
    const char* in = static_cast<const char*>(data);
    while (status == PcmStatus::Ok && done < frames && !mAborted) {
        size_t chunk = std::min<size_t>(frames - done, mBuffering.periodFrames);
        snd_pcm_sframes_t put = snd_pcm_writei(mPcm, in + done * mFormat.FrameBytes(), chunk);
        // The buffer is full; wait until a period has played and there is room again.
        if (put == -EAGAIN) {
            int waited = snd_pcm_wait(mPcm, 100);
            if (waited < 0)
                status = Recover(waited);
            continue;
        }
        if (put < 0) {
            status = Recover(put);
            continue;
        }
        // ALSA may take fewer frames than offered; the next round goes on from there.
        done += static_cast<size_t>(put);
    }
    return done;
}

void CPcmStream::Drain()
{
    if (mPcm == nullptr)
        return;
    // The stream is non-blocking: drain answers -EAGAIN until played out.
    snd_pcm_nonblock(mPcm, 0);
    // Holds the caller until the queue has played out, and does not look at mAborted. Afterwards
    // the stream needs Start before it is written again.
    snd_pcm_drain(mPcm);
    // Read and Write count on -EAGAIN, so the non-blocking mode must be put back.
    snd_pcm_nonblock(mPcm, 1);
}

void CPcmStream::Abort()
{
    // Only sets the flag. Read, Write and the resume loop in Recover see it at their next round
    // and then return to their callers.
    mAborted = true;
}

// The delay in frames: 480 at 48000 Hz are 10 ms. A closed stream, an error or a negative value
// gives 0.
long CPcmStream::Delay() const
{
    if (mPcm == nullptr)
        return 0;
    snd_pcm_sframes_t delay = 0;
    if (snd_pcm_delay(mPcm, &delay) < 0)
        return 0;
    return delay > 0 ? static_cast<long>(delay) : 0;
}

// The mixer.

std::string LineNameOf(const std::string& element)
{
    struct Entry {
        const char* alsa;
        const char* line;
    };
    static const Entry kTable[] = {
        {"Mic", "Microphone"},
        {"Mic Boost", "Microphone"},
        {"Internal Mic", "Microphone"},
        {"Headset Mic", "Microphone"},
        {"Front Mic", "Front Microphone"},
        {"Rear Mic", "Rear Microphone"},
        {"Line", "Line-in"},
        {"Line In", "Line-in"},
        {"Line-In", "Line-in"},
        {"CD", "CD"},
        {"Aux", "Aux"},
        {"Video", "Video"},
        {"Phone", "Phone"},
        {"Capture", "Capture"},
        {"Digital", "Capture"},
        {"Input Source", "Capture"},
        {"Mix", "Stereo Mix"},
        {"Mix Mono", "Stereo Mix"},
        {"Stereo Mix", "Stereo Mix"},
    };
    // Compares whole names without regard to case, so "Mic" does not catch "Mic Boost". A name the
    // table lacks is returned unchanged.
    for (const Entry& entry : kTable)
        if (strcasecmp(entry.alsa, element.c_str()) == 0)
            return entry.line;
    return element;
}

// Finds the control device of the card behind a PCM name: "hw:CARD=PCH,DEV=0" gives "hw:PCH",
// "plughw:1,0" gives "hw:1". A name without a colon, such as "default", is used as it is.
std::string CCaptureMixer::ControlNameOf(const std::string& pcmDevice)
{
    size_t colon = pcmDevice.find(':');
    if (colon == std::string::npos)
        return pcmDevice;
    std::string args = pcmDevice.substr(colon + 1);
    size_t card = args.find("CARD=");
    std::string value;
    // CARD= need not come first. The value runs to the next comma, or to the end when there is
    // none.
    if (card != std::string::npos)
        value = args.substr(card + 5, args.find(',', card) == std::string::npos ? std::string::npos
                                                                                  : args.find(',', card) - card - 5);
    else
        value = args.substr(0, args.find(','));
    return value.empty() ? std::string("default") : "hw:" + value;
}

CCaptureMixer::~CCaptureMixer()
{
    Close();
}

namespace {

// Whether the configuration defines the control device ("hw:..." always
// is); asking ALSA to open one it lacks only logs an error.
bool ControlDefined(const std::string& control)
{
    if (control.rfind("hw:", 0) == 0)
        return true;
    // The reference keeps the configuration tree alive during the search. The node found belongs
    // to that tree, so it must not be used after the unref.
    snd_config_t* top = nullptr;
    if (snd_config_update_ref(&top) < 0 || top == nullptr)
        return false;
    std::string base = control.substr(0, control.find(':'));
    snd_config_t* node = nullptr;
    bool defined = snd_config_search(top, ("ctl." + base).c_str(), &node) >= 0;
    snd_config_unref(top);
    return defined;
}

// A selector of what the card records: an enumerated element alsa-lib
// counts as capture only ("Input Source"); an enumeration of both
// directions is a mode ("Channel Mode"), no source.
bool IsSourceSelector(snd_mixer_elem_t* elem)
{
    return snd_mixer_selem_is_enumerated(elem) && snd_mixer_selem_is_enum_capture(elem) &&
           !snd_mixer_selem_is_enum_playback(elem) && snd_mixer_selem_get_enum_items(elem) > 0;
}

} // namespace

// False leaves the mixer closed and without lines. On success the lines are numbered in the order
// ALSA lists the elements.
bool CCaptureMixer::Open(const std::string& pcmDevice)
{
    Close();
    std::string control = ControlNameOf(pcmDevice);
    if (!ControlDefined(control))
        return false;
    snd_mixer_t* mixer = nullptr;
    if (snd_mixer_open(&mixer, 0) < 0)
        return false;
    // The order matters: attach names the card, register sets up the simple element interface, and
    // load then fills in the elements walked below.
    if (snd_mixer_attach(mixer, control.c_str()) < 0 || snd_mixer_selem_register(mixer, nullptr, nullptr) < 0 ||
        snd_mixer_load(mixer) < 0) {
        snd_mixer_close(mixer);
        return false;
    }
    mMixer = mixer;
    // Collected locally first, because whether an element stays a line can depend on a selector
    // that comes later.
    std::vector<MixerLine> lines;
    std::vector<Control> controls;
    bool selector = false;
    for (snd_mixer_elem_t* elem = snd_mixer_first_elem(mixer); elem != nullptr; elem = snd_mixer_elem_next(elem)) {
        if (!snd_mixer_selem_is_active(elem))
            continue;
        std::string name = snd_mixer_selem_get_name(elem);
        unsigned index = snd_mixer_selem_get_index(elem);
        // Tells elements of the same name apart: index 0 adds nothing, index 1 adds " 2".
        std::string suffix = index > 0 ? " " + std::to_string(index + 1) : std::string();
        // Gain automation is a setting, not a source. The first such element with a switch is kept
        // for GetAutoGain and SetAutoGain, and none becomes a line.
        if (name.find("Auto Gain") != std::string::npos) {
            if (mAutoGain == nullptr &&
                (snd_mixer_selem_has_capture_switch(elem) || snd_mixer_selem_has_playback_switch(elem)))
                mAutoGain = elem;
            continue;
        }
        if (IsSourceSelector(elem)) {
            int items = snd_mixer_selem_get_enum_items(elem);
            // Each item becomes a line of its own, so a selector with "Mic" and "Line" yields
            // "Microphone" and "Line-in". The item number is stored because unreadable items are
            // skipped.
            for (int item = 0; item < items; ++item) {
                char text[128] = {};
                if (snd_mixer_selem_get_enum_item_name(elem, unsigned(item), sizeof text - 1, text) < 0)
                    continue;
                lines.push_back(MixerLine{name, index, LineNameOf(text) + suffix, item});
                controls.push_back(Control{elem, item, nullptr});
                selector = true;
            }
            continue;
        }
        // Without a capture switch or volume there is nothing here to record from or adjust.
        if (!snd_mixer_selem_has_capture_switch(elem) && !snd_mixer_selem_has_capture_volume(elem))
            continue;
        lines.push_back(MixerLine{name, index, LineNameOf(name) + suffix, -1});
        controls.push_back(Control{elem, -1, nullptr});
    }
    if (selector) {
        // An item's level is the "Capture" volume of its selector's index;
        // that element, and elements named as an item is, are no lines.
        std::vector<bool> dropped(lines.size(), false);
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].item < 0)
                continue;
            for (size_t j = 0; j < lines.size(); ++j) {
                if (lines[j].item >= 0)
                    continue;
                // Say "Input Source" 0 has the item "Mic", and there are also elements "Capture" 0
                // and "Mic". The item takes its level from "Capture", and both elements are
                // dropped, the second because it too is named "Microphone".
                bool level = strcasecmp(lines[j].element.c_str(), "Capture") == 0 && lines[j].index == lines[i].index &&
                             snd_mixer_selem_has_capture_volume(controls[j].elem);
                if (level)
                    controls[i].level = controls[j].elem;
                if (level || lines[j].name == lines[i].name)
                    dropped[j] = true;
            }
        }
        // Both lists are copied under the same test, which keeps a line and its control at the
        // same index.
        for (size_t i = 0; i < lines.size(); ++i) {
            if (dropped[i])
                continue;
            mLines.push_back(lines[i]);
            mControls.push_back(controls[i]);
        }
    } else {
        mLines = std::move(lines);
        mControls = std::move(controls);
    }
    return true;
}

void CCaptureMixer::Close()
{
    // The controls and mAutoGain point to elements that belong to the mixer, so they must go when
    // it is closed.
    mLines.clear();
    mControls.clear();
    mAutoGain = nullptr;
    if (mMixer != nullptr) {
        snd_mixer_close(mMixer);
        mMixer = nullptr;
    }
}

const CCaptureMixer::Control* CCaptureMixer::ControlOf(size_t line) const
{
    // Null for a number out of range, which also covers a closed mixer, since its list is empty.
    // Callers turn the null into false.
    return line < mControls.size() ? &mControls[line] : nullptr;
}

void CCaptureMixer::Refresh() const
{
    // Takes in what others (another program, the card itself) changed.
    if (mMixer != nullptr)
        snd_mixer_handle_events(mMixer);
}

bool CCaptureMixer::GetEnable(size_t line, bool& enabled) const
{
    Refresh();
    const Control* control = ControlOf(line);
    if (control == nullptr)
        return false;
    // An item counts as enabled when the selector stands on it. The first channel answers for all,
    // as SetEnable sets every channel alike.
    if (control->item >= 0) {
        unsigned selected = 0;
        if (snd_mixer_selem_get_enum_item(control->elem, SND_MIXER_SCHN_MONO, &selected) < 0)
            return false;
        enabled = selected == unsigned(control->item);
        return true;
    }
    // A line with a volume but no switch cannot be turned off, so it is reported as on.
    if (!snd_mixer_selem_has_capture_switch(control->elem)) {
        enabled = true;
        return true;
    }
    int value = 0;
    if (snd_mixer_selem_get_capture_switch(control->elem, SND_MIXER_SCHN_FRONT_LEFT, &value) < 0)
        return false;
    enabled = value != 0;
    return true;
}

bool CCaptureMixer::SetEnable(size_t line, bool enabled)
{
    const Control* control = ControlOf(line);
    if (control == nullptr)
        return false;
    if (control->item >= 0) {
        bool selected = false;
        if (!GetEnable(line, selected))
            return false;
        // A selector always stands on some item, so one cannot be switched off, only replaced by
        // choosing another. The request succeeds only if this item is not the chosen one.
        if (!enabled)
            return !selected;
        // Every channel the selector has; the first that is not ends them.
        bool set = false;
        for (int channel = 0; channel <= SND_MIXER_SCHN_LAST; ++channel) {
            if (snd_mixer_selem_set_enum_item(control->elem, snd_mixer_selem_channel_id_t(channel),
                                              unsigned(control->item)) < 0)
                break;
            set = true;
        }
        if (!set)
            return false;
        // Choosing the source is not enough while the capture switch of its level element is off,
        // so that is turned on too.
        if (control->level != nullptr && snd_mixer_selem_has_capture_switch(control->level))
            return snd_mixer_selem_set_capture_switch_all(control->level, 1) >= 0;
        return true;
    }
    // Without a switch the line is always on: enabling succeeds with nothing to do, disabling
    // fails.
    if (!snd_mixer_selem_has_capture_switch(control->elem))
        return enabled;
    // An exclusive switch (a source selector) turns the others off itself.
    return snd_mixer_selem_set_capture_switch_all(control->elem, enabled ? 1 : 0) >= 0;
}

bool CCaptureMixer::GetLevel(size_t line, double& level) const
{
    Refresh();
    const Control* control = ControlOf(line);
    // An item has no volume of its own and uses the one Open found for its selector, so items of
    // one selector share a level. Without one there is no level to read.
    snd_mixer_elem_t* elem = control == nullptr ? nullptr : control->item >= 0 ? control->level : control->elem;
    if (elem == nullptr || !snd_mixer_selem_has_capture_volume(elem))
        return false;
    long minimum = 0, maximum = 0, value = 0;
    // An empty range is refused here, as the division below would be by zero.
    if (snd_mixer_selem_get_capture_volume_range(elem, &minimum, &maximum) < 0 || maximum <= minimum ||
        snd_mixer_selem_get_capture_volume(elem, SND_MIXER_SCHN_FRONT_LEFT, &value) < 0)
        return false;
    // Maps the card's own range to 0 to 1: 21 in a range of 0 to 63 gives about 0.33.
    level = static_cast<double>(value - minimum) / static_cast<double>(maximum - minimum);
    return true;
}

bool CCaptureMixer::SetLevel(size_t line, double level)
{
    const Control* control = ControlOf(line);
    snd_mixer_elem_t* elem = control == nullptr ? nullptr : control->item >= 0 ? control->level : control->elem;
    // The range test is written in the negative so that a NaN is refused as well.
    if (elem == nullptr || !snd_mixer_selem_has_capture_volume(elem) || !(level >= 0.0 && level <= 1.0))
        return false;
    long minimum = 0, maximum = 0;
    if (snd_mixer_selem_get_capture_volume_range(elem, &minimum, &maximum) < 0 || maximum < minimum)
        return false;
    // In a range of 0 to 63, level 0.5 gives 31.5, which lround takes to 32. GetLevel then reports
    // about 0.508, not 0.5.
    long value = minimum + std::lround(level * static_cast<double>(maximum - minimum));
    return snd_mixer_selem_set_capture_volume_all(elem, value) >= 0;
}

bool CCaptureMixer::GetAutoGain(bool& on) const
{
    Refresh();
    if (mAutoGain == nullptr)
        return false;
    int value = 0;
    // Open kept the element only if it had one of the two switches. The capture switch goes first
    // here and in SetAutoGain, so both work on the same one.
    int err = snd_mixer_selem_has_capture_switch(mAutoGain)
                  ? snd_mixer_selem_get_capture_switch(mAutoGain, SND_MIXER_SCHN_FRONT_LEFT, &value)
                  : snd_mixer_selem_get_playback_switch(mAutoGain, SND_MIXER_SCHN_FRONT_LEFT, &value);
    if (err < 0)
        return false;
    on = value != 0;
    return true;
}

bool CCaptureMixer::SetAutoGain(bool on)
{
    if (mAutoGain == nullptr)
        return false;
    int err = snd_mixer_selem_has_capture_switch(mAutoGain)
                  ? snd_mixer_selem_set_capture_switch_all(mAutoGain, on ? 1 : 0)
                  : snd_mixer_selem_set_playback_switch_all(mAutoGain, on ? 1 : 0);
    // False when the card has no such control or refuses the change.
    return err >= 0;
}

} // namespace platalsa
