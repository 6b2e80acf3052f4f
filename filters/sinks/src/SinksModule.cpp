// zksinks: renderers, file writers and test sources.
#include "AsyncSinkFilters.h"
#include "FileWriterFilter.h"
#include "TestSourceFilters.h"
#include "UntimedRendererFilter.h"
#include "zkfilters/FilterModule.h"

namespace {

// Every filter of the module: one rendered input of any type.
const AMOVIESETUP_MEDIATYPE kAnyType = {&GUID_NULL, &GUID_NULL};
// The flags after the name are rendered, output, zero instances allowed and many instances
// allowed, in that order. The 1 is the length of the type list behind the last pointer and has to
// grow with it. The setup structure wants a non-const name, hence the cast on a literal that must
// not be written to.
const AMOVIESETUP_PIN kPins[] = {
    {const_cast<LPWSTR>(u"Input"), TRUE, FALSE, FALSE, FALSE, nullptr, nullptr, 1, &kAnyType},
};
// MERIT_DO_NOT_USE keeps the graph manager from picking the filter when it renders by itself, so
// an application has to add it by CLSID. The 1 is the length of kPins.
const AMOVIESETUP_FILTER kUntimedRenderer = {&CLSID_ZelkoraUntimedRenderer, u"Zelkora Untimed Renderer",
                                             MERIT_DO_NOT_USE, 1, kPins};
// Name and CLSID are spelled again in g_Templates, so a change here needs the same change there.
const AMOVIESETUP_FILTER kFileWriter = {&CLSID_ZelkoraFileWriter, u"Zelkora File Writer", MERIT_DO_NOT_USE, 1,
                                        kPins};

const AMOVIESETUP_FILTER kAsyncFileWriter = {&CLSID_ZelkoraAsyncFileWriter, u"Zelkora Async File Writer",
                                            MERIT_DO_NOT_USE, 1, kPins};
const AMOVIESETUP_FILTER kWaveOutRenderer = {&CLSID_ZelkoraWaveOutRenderer, u"Zelkora Wave Out Renderer",
                                             MERIT_DO_NOT_USE, 1, kPins};

// The test sources are registered with the same rendered input pin.
const AMOVIESETUP_FILTER kVideoTest = {&CLSID_ZelkoraVideoTestFilter, u"Zelkora Video Test Filter", MERIT_DO_NOT_USE,
                                       1, kPins};
const AMOVIESETUP_FILTER kAudioTest = {&CLSID_ZelkoraAudioTestFilter, u"Zelkora Audio Test Filter", MERIT_DO_NOT_USE,
                                       1, kPins};

} // namespace

// Only the filters that are built are listed.
CFactoryTemplate g_Templates[] = {
    {u"Zelkora Untimed Renderer", &CLSID_ZelkoraUntimedRenderer, ZkCreateFilter<CUntimedRendererFilter>, nullptr,
     &kUntimedRenderer},
    {u"Zelkora File Writer", &CLSID_ZelkoraFileWriter, ZkCreateFilter<CFileWriterFilter>, nullptr, &kFileWriter},
    {u"Zelkora Async File Writer", &CLSID_ZelkoraAsyncFileWriter, ZkCreateFilter<CAsyncFileWriterFilter>, nullptr,
     &kAsyncFileWriter},
    {u"Zelkora Wave Out Renderer", &CLSID_ZelkoraWaveOutRenderer, ZkCreateFilter<CWaveOutRendererFilter>, nullptr,
     &kWaveOutRenderer},
    {u"Zelkora Video Test Filter", &CLSID_ZelkoraVideoTestFilter, ZkCreateFilter<CVideoTestFilter>, nullptr,
     &kVideoTest},
    {u"Zelkora Audio Test Filter", &CLSID_ZelkoraAudioTestFilter, ZkCreateFilter<CAudioTestFilter>, nullptr,
     &kAudioTest},
};
// The base classes' class factory and registration code walk g_Templates by this count. Taking it
// from the array keeps the two in step when an entry is added.
int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);

// TRUE registers the templates' CLSIDs and, through their setup pointers, the filters with the
// filter mapper.
STDAPI DllRegisterServer() { return AMovieDllRegisterServer2(TRUE); }

// FALSE walks the same templates and removes those entries.
STDAPI DllUnregisterServer() { return AMovieDllRegisterServer2(FALSE); }
