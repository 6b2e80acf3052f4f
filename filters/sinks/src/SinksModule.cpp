// zksinks: renderers, file writers and test sources.
#include "FileWriterFilter.h"
#include "UntimedRendererFilter.h"
#include "zkfilters/FilterModule.h"

namespace {

// Every filter of the module: one rendered input of any type.
const AMOVIESETUP_MEDIATYPE kAnyType = {&GUID_NULL, &GUID_NULL};
const AMOVIESETUP_PIN kPins[] = {
    {const_cast<LPWSTR>(u"Input"), TRUE, FALSE, FALSE, FALSE, nullptr, nullptr, 1, &kAnyType},
};
const AMOVIESETUP_FILTER kUntimedRenderer = {&CLSID_ZelkoraUntimedRenderer, u"Zelkora Untimed Renderer",
                                             MERIT_DO_NOT_USE, 1, kPins};
const AMOVIESETUP_FILTER kFileWriter = {&CLSID_ZelkoraFileWriter, u"Zelkora File Writer", MERIT_DO_NOT_USE, 1,
                                        kPins};

} // namespace

// Only the filters that are built are listed.
CFactoryTemplate g_Templates[] = {
    {u"Zelkora Untimed Renderer", &CLSID_ZelkoraUntimedRenderer, ZkCreateFilter<CUntimedRendererFilter>, nullptr,
     &kUntimedRenderer},
    {u"Zelkora File Writer", &CLSID_ZelkoraFileWriter, ZkCreateFilter<CFileWriterFilter>, nullptr, &kFileWriter},
};
int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);

STDAPI DllRegisterServer() { return AMovieDllRegisterServer2(TRUE); }

STDAPI DllUnregisterServer() { return AMovieDllRegisterServer2(FALSE); }
