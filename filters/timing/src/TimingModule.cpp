// zktiming: the time-stamp and buffering filters.
#include "DoubleBufferFilter.h"
#include "PulseRegulator.h"
#include "PulseRegulatorPage.h"
#include "TimeFilters.h"
#include "zkengine/FilterIds.h"
#include "zkfilters/FilterModule.h"

namespace {

// Every filter of the module: "Input" connects to "Output" and back, any type.
const AMOVIESETUP_MEDIATYPE kAnyType = {&GUID_NULL, &GUID_NULL};
// The four flags say rendered, output, zero instances allowed and many allowed; only the second
// differs between the pins. The array is shared by the four filter records below, whose pin count
// of 2 has to match it.
const AMOVIESETUP_PIN kPins[] = {
    {const_cast<LPWSTR>(u"Input"), FALSE, FALSE, FALSE, FALSE, nullptr, u"Output", 1, &kAnyType},
    {const_cast<LPWSTR>(u"Output"), FALSE, TRUE, FALSE, FALSE, nullptr, u"Input", 1, &kAnyType},
};

// This merit keeps the filter out of automatic graph building, so it joins a graph only when it is
// asked for explicitly.
const AMOVIESETUP_FILTER kPulseRegulator = {&CLSID_ZelkoraPulseRegulator, u"Zelkora Pulse Regulator",
                                            MERIT_DO_NOT_USE, 2, kPins};
const AMOVIESETUP_FILTER kDoubleBuffer = {&CLSID_ZelkoraDoubleBuffer, u"Zelkora Double Buffer", MERIT_DO_NOT_USE, 2,
                                          kPins};
const AMOVIESETUP_FILTER kTimeShifter = {&CLSID_ZelkoraTimeShifter, u"Zelkora Time Shifter", MERIT_DO_NOT_USE, 2,
                                         kPins};
const AMOVIESETUP_FILTER kTimeCleaner = {&CLSID_ZelkoraTimeCleaner, u"Zelkora Time Cleaner", MERIT_DO_NOT_USE, 2,
                                         kPins};

} // namespace

// Only the filters that are built are listed.
CFactoryTemplate g_Templates[] = {
    {u"Zelkora Pulse Regulator", &CLSID_ZelkoraPulseRegulator, ZkCreateFilter<CPulseRegulatorFilter>, nullptr,
     &kPulseRegulator},
    {u"Zelkora Double Buffer", &CLSID_ZelkoraDoubleBuffer, ZkCreateFilter<CDoubleBufferFilter>, nullptr,
     &kDoubleBuffer},
    {u"Zelkora Time Shifter", &CLSID_ZelkoraTimeShifter, ZkCreateFilter<CTimeShifterFilter>, nullptr, &kTimeShifter},
    {u"Zelkora Time Cleaner", &CLSID_ZelkoraTimeCleaner, ZkCreateFilter<CTimeCleanerFilter>, nullptr, &kTimeCleaner},
    // A COM class only: no registration record.
    {u"Pulse Regulator Property Page", &CLSID_PulseRegulatorPropertyPage,
     ZkCreateFilter<CPulseRegulatorPropertyPage>, nullptr, nullptr},
};
// The base classes walk g_Templates by this count, both to find a class and to register. Taking it
// from the array's size lets a new entry count by itself.
int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);

// TRUE registers each template's COM class, and its filter record where the last field is set.
STDAPI DllRegisterServer() { return AMovieDllRegisterServer2(TRUE); }

// FALSE walks the same table to remove the entries again.
STDAPI DllUnregisterServer() { return AMovieDllRegisterServer2(FALSE); }
