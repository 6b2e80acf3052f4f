// The ALSA side of the sound filters: the PCM devices the machine offers,
// one open PCM stream (capture or playback) and the capture elements of a
// card's mixer. Nothing here knows of filters or COM; the filters call
// these classes and map their answers to HRESULTs and graph events.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

typedef struct _snd_pcm snd_pcm_t;
typedef struct _snd_mixer snd_mixer_t;
typedef struct _snd_mixer_elem snd_mixer_elem_t;

namespace platalsa {

// One PCM of snd_device_name_hint: its name ("default", "plughw:CARD=x,DEV=0")
// and the first line of its description (the name itself when it has none).
struct PcmDevice {
    std::string name;
    std::string description;
};

// The PCMs that can capture (or play, when capture is false), in ALSA's
// order. "null" and devices without a name are left out.
std::vector<PcmDevice> ListPcmDevices(bool capture);

// Interleaved little-endian PCM: 8 bits unsigned, 16, 24 (packed in 3
// bytes) or 32 bits signed.
struct PcmFormat {
    unsigned rate = 0;
    unsigned channels = 0;
    unsigned bits = 0;

    unsigned FrameBytes() const { return channels * bits / 8; }
    bool operator==(const PcmFormat&) const = default;
};

// Sizes of the device's ring: a period is the block ALSA hands over at a
// time, the buffer what it holds before an overrun. 0 lets ALSA choose.
struct PcmBuffering {
    unsigned long periodFrames = 0;
    unsigned long bufferFrames = 0;
};

enum class PcmStatus {
    Ok,
    DeviceLost, // unplugged, or the driver is gone: nothing more comes
    Failed,     // any other error; the stream is unusable
};

class CPcmStream {
public:
    CPcmStream() = default;
    ~CPcmStream();
    CPcmStream(const CPcmStream&) = delete;
    CPcmStream& operator=(const CPcmStream&) = delete;

    // Opens the device with the format as it is (no conversion by ALSA
    // beyond what the device's own plugins do) and the sizes asked, which
    // ALSA may round. Answers 0 or a negative errno.
    int Open(const std::string& device, bool capture, const PcmFormat& format, const PcmBuffering& buffering);
    void Close();
    bool IsOpen() const { return mPcm != nullptr; }

    // Whether the device takes the format, asked without keeping it open.
    static bool Supports(const std::string& device, bool capture, const PcmFormat& format);
    // The format the device prefers: its hardware's own when it has one
    // (rate nearest 48000, the most channels up to 2, the widest of 16, 24
    // and 32 bits), else 44100 Hz, 2 channels, 16 bits. False when the
    // device cannot be opened.
    static bool NativeFormat(const std::string& device, bool capture, PcmFormat& format);
    // The candidates the device takes, in their order, from one opening;
    // with nativeFirst, the native format is asked first.
    static std::vector<PcmFormat> SupportedFormats(const std::string& device, bool capture,
                                                   const std::vector<PcmFormat>& candidates,
                                                   bool nativeFirst = false);

    const PcmFormat& Format() const { return mFormat; }
    const PcmBuffering& Buffering() const { return mBuffering; }

    // Starts a capture stream (a playback stream starts with its first
    // buffer); after Halt it starts afresh.
    PcmStatus Start();
    // Stops the device, dropping what it holds, until the next Start.
    void Halt();
    // Reads up to frames frames, waiting for them; fewer only when the
    // stream stopped or failed. An overrun is recovered and counted and
    // reading goes on. Sets status.
    size_t Read(void* data, size_t frames, PcmStatus& status);
    // Writes every frame, waiting for room; underruns are recovered and
    // counted.
    size_t Write(const void* data, size_t frames, PcmStatus& status);
    // Plays out what is queued (playback), then stops.
    void Drain();
    // Stops at once, dropping what is queued; a blocked Read or Write
    // returns. Safe from another thread.
    void Abort();
    // Frames queued for playback and not yet heard (the delay).
    long Delay() const;

    // Overruns (capture) or underruns (playback) recovered since Open.
    unsigned XrunCount() const { return mXruns; }

private:
    PcmStatus Recover(long err);

    snd_pcm_t* mPcm = nullptr;
    PcmFormat mFormat;
    PcmBuffering mBuffering;
    bool mCapture = true;
    unsigned mXruns = 0;
    volatile bool mAborted = false;
};

// An input line of a card's mixer: a capture element ("Mic", "Line", "CD"
// ...), or one item of the card's capture source selector, with its name as
// the system shows it.
struct MixerLine {
    std::string element; // ALSA's simple element name ("Input Source" for an item)
    unsigned index = 0;  // ALSA's element index
    std::string name;    // the line's name, from the table below
    int item = -1;       // the item of a source selector; -1 for an element
};

// The line name of an ALSA capture element, or of an item of a capture
// source selector: the table maps ALSA's names to the names the recorder
// offers; any other keeps its own name.
//   "Mic", "Mic Boost", "Internal Mic",
//   "Headset Mic"                          -> "Microphone"
//   "Front Mic", "Rear Mic"                -> "Front Microphone",
//                                             "Rear Microphone"
//   "Line", "Line In", "Line-In"           -> "Line-in"
//   "CD"                                   -> "CD"
//   "Aux"                                  -> "Aux"
//   "Video"                                -> "Video"
//   "Phone"                                -> "Phone"
//   "Capture", "Digital", "Input Source"  -> "Capture"
//   "Mix", "Mix Mono", "Stereo Mix"        -> "Stereo Mix"
// Matching ignores ASCII case. A line of an element (or selector) with an
// index above 0 has its index + 1 added: "Microphone 2".
std::string LineNameOf(const std::string& element);

// The capture side of the mixer of the card behind a PCM name ("hw:1",
// "plughw:CARD=PCH,DEV=0", "default" -> the "default" control).
class CCaptureMixer {
public:
    CCaptureMixer() = default;
    ~CCaptureMixer();
    CCaptureMixer(const CCaptureMixer&) = delete;
    CCaptureMixer& operator=(const CCaptureMixer&) = delete;

    // False when the device has no mixer (a plugin PCM, a file device):
    // then it has no lines.
    bool Open(const std::string& pcmDevice);
    void Close();

    // The capture elements that have a switch or a volume, in mixer order;
    // an "Auto Gain" switch is not a line, it serves every line.
    //
    // Most onboard chips instead pick what they record through an
    // enumerated capture element, a selector (an enumeration alsa-lib
    // counts as capture only: "Input Source"; a "Capture Source" alsa-lib
    // itself splits into exclusive switches of elements named after its
    // items, which are element lines). Each item of a selector is a line
    // of its own, in the selector's place: "Front Mic", "Rear Mic", "Line",
    // "CD" -> "Front Microphone", "Rear Microphone", "Line-in", "CD".
    // - Enabling an item's line selects the item (one at a time: the others
    //   are off from then on) and turns on the switch of its level element
    //   where that has one, so the line is heard. An item's line is enabled
    //   while it is the selected item. Disabling the selected item fails
    //   (the card always records one; another must be chosen); disabling
    //   any other does nothing and succeeds.
    // - The level of an item's line is the card's "Capture" volume element
    //   of the selector's index (the card's master capture gain, after the
    //   selector). That element is then no line of its own, nor is an
    //   element whose line would carry the same name as an item's line
    //   ("Mic Boost" beside a "Mic" item); a card without a "Capture"
    //   element has item lines without a level.
    // A card without a selector keeps its element lines as they are.
    const std::vector<MixerLine>& Lines() const { return mLines; }

    bool GetEnable(size_t line, bool& enabled) const;
    bool SetEnable(size_t line, bool enabled);
    // Level 0.0-1.0 over the element's capture volume range.
    bool GetLevel(size_t line, double& level) const;
    bool SetLevel(size_t line, double level);
    bool HasAutoGain() const { return mAutoGain != nullptr; }
    bool GetAutoGain(bool& on) const;
    bool SetAutoGain(bool on);

    // The control name ("hw:1", "default") for a PCM name.
    static std::string ControlNameOf(const std::string& pcmDevice);

private:
    // What a line drives: its element, or a selector's item and the
    // element of its level.
    struct Control {
        snd_mixer_elem_t* elem = nullptr;
        int item = -1;
        snd_mixer_elem_t* level = nullptr;
    };

    const Control* ControlOf(size_t line) const;
    void Refresh() const;

    snd_mixer_t* mMixer = nullptr;
    std::vector<MixerLine> mLines;
    std::vector<Control> mControls;
    snd_mixer_elem_t* mAutoGain = nullptr;
};

} // namespace platalsa
