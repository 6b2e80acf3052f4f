// zkvideofx: the video filters and the audio level display.
#include "AudioIndicatorFilter.h"
#include "ColorConverterFilter.h"
#include "VideoScalerFilter.h"
#include "zkengine/FilterIds.h"
#include "zkfilters/FilterModule.h"

namespace {

// Video pins, any subtype (the Audio Indicator's too, although its input
// is audio).
const AMOVIESETUP_MEDIATYPE kVideo = {&MEDIATYPE_Video, &GUID_NULL};
// The two entries differ only in name and in the third field, bOutput, which marks the second as
// the output pin. All three filters below share this array, so a change here changes the
// registration of each. The const_cast is needed because the name field is a non-const LPWSTR.
const AMOVIESETUP_PIN kPins[] = {
    {const_cast<LPWSTR>(u"Input"), FALSE, FALSE, FALSE, FALSE, nullptr, nullptr, 1, &kVideo},
    {const_cast<LPWSTR>(u"Output"), FALSE, TRUE, FALSE, FALSE, nullptr, nullptr, 1, &kVideo},
};
// MERIT_DO_NOT_USE keeps the filter out of automatic graph building, so an application has to add
// it by CLSID. The 2 must match the length of kPins.
const AMOVIESETUP_FILTER kAudioIndicator = {&CLSID_ZelkoraAudioIndicator, u"Zelkora Audio Indicator",
                                            MERIT_DO_NOT_USE, 2, kPins};
const AMOVIESETUP_FILTER kColorConverter = {&CLSID_ZelkoraColorConverter, u"Zelkora Color Converter",
                                            MERIT_DO_NOT_USE, 2, kPins};
const AMOVIESETUP_FILTER kVideoScaler = {&CLSID_ZelkoraVideoScaler, u"Zelkora Video Scaler", MERIT_DO_NOT_USE, 2,
                                         kPins};

} // namespace

// Only the filters that are built are listed.
CFactoryTemplate g_Templates[] = {
    {u"Zelkora Audio Indicator", &CLSID_ZelkoraAudioIndicator, ZkCreateFilter<CAudioIndicatorFilter>, nullptr,
     &kAudioIndicator},
    {u"Zelkora Color Converter", &CLSID_ZelkoraColorConverter, ZkCreateFilter<CColorConverterFilter>, nullptr,
     &kColorConverter},
    {u"Zelkora Video Scaler", &CLSID_ZelkoraVideoScaler, ZkCreateFilter<CVideoScalerFilter>, nullptr, &kVideoScaler},
};
// Derived from the array, so a new template needs no second edit; the base classes walk
// g_Templates up to this count.
int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);

STDAPI DllRegisterServer() { return AMovieDllRegisterServer2(TRUE); }

STDAPI DllUnregisterServer() { return AMovieDllRegisterServer2(FALSE); }
