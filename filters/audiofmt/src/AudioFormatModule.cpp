// zkaudiofmt: the audio format filters and the WAV and MP3 stream filters.
#include "AudioResamplerFilter.h"
#include "PassThroughFilters.h"
#include "WavMuxFilter.h"
#include "zkfilters/FilterModule.h"

namespace {

// The filters of this module are registered without pins.
const AMOVIESETUP_FILTER kWavMux = {&CLSID_ZelkoraWavMux, u"Zelkora Wav Mux", MERIT_DO_NOT_USE, 0, nullptr};
const AMOVIESETUP_FILTER kMp3Mux = {&CLSID_ZelkoraMp3Mux, u"Zelkora Mp3 Mux", MERIT_DO_NOT_USE, 0, nullptr};
const AMOVIESETUP_FILTER kLpcmDecoder = {&CLSID_ZelkoraLpcmDecoder, u"Zelkora LPCM Decoder", MERIT_DO_NOT_USE, 0,
                                         nullptr};
const AMOVIESETUP_FILTER kAudioResampler = {&CLSID_ZelkoraAudioResampler, u"Zelkora Audio Resampler",
                                            MERIT_DO_NOT_USE, 0, nullptr};

} // namespace

// Only the filters that are built are listed.
CFactoryTemplate g_Templates[] = {
    {u"Zelkora Wav Mux", &CLSID_ZelkoraWavMux, ZkCreateFilter<CWavMuxFilter>, nullptr, &kWavMux},
    {u"Zelkora Mp3 Mux", &CLSID_ZelkoraMp3Mux, ZkCreateFilter<CMp3MuxFilter>, nullptr, &kMp3Mux},
    {u"Zelkora LPCM Decoder", &CLSID_ZelkoraLpcmDecoder, ZkCreateFilter<CLpcmDecoderFilter>, nullptr, &kLpcmDecoder},
    {u"Zelkora Audio Resampler", &CLSID_ZelkoraAudioResampler, ZkCreateFilter<CAudioResamplerFilter>, nullptr,
     &kAudioResampler},
};
int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);

STDAPI DllRegisterServer() { return AMovieDllRegisterServer2(TRUE); }

STDAPI DllUnregisterServer() { return AMovieDllRegisterServer2(FALSE); }
