// The filter modules registered with the registration tool into a
// temporary registry, their filters created by CLSID through COM.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <set>
#include <string>

#include "RegistrationTool.h"
#include "TempFolder.h"
#include "plat/streams.h"
#include "zkengine/FilterIds.h"

namespace {

// Cuts each UTF-16 unit down to one char, so just ASCII text survives unchanged, which is enough
// for the names in kEntries. A null pointer gives an empty string.
std::string Narrow(const WCHAR* text)
{
    std::string out;
    for (; text != nullptr && *text != 0; ++text)
        out += char(*text);
    return out;
}

// Walks the legacy filter category and collects the friendly names. Equal names collapse into one,
// and an empty set stands both for an empty category and for a device enumerator that could not be
// created.
std::set<std::string> RegisteredFilterNames()
{
    std::set<std::string> names;
    ICreateDevEnum* devEnum = nullptr;
    if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                reinterpret_cast<void**>(&devEnum))))
        return names;
    IEnumMoniker* monikers = nullptr;
    // An empty category answers S_FALSE with a null enumerator. That is a success code, so
    // SUCCEEDED here would lead to a call through a null pointer.
    if (devEnum->CreateClassEnumerator(CLSID_LegacyAmFilterCategory, &monikers, 0) == S_OK) {
        IMoniker* moniker = nullptr;
        ULONG n = 0;
        while (monikers->Next(1, &moniker, &n) == S_OK) {
            IPropertyBag* bag = nullptr;
            if (SUCCEEDED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag)))) {
                VARIANT v;
                VariantInit(&v);
                v.vt = VT_BSTR;
                if (SUCCEEDED(bag->Read(u"FriendlyName", &v, nullptr)))
                    names.insert(Narrow(v.bstrVal));
                // Frees the string that Read allocated; Narrow has already copied it.
                VariantClear(&v);
                bag->Release();
            }
            moniker->Release();
        }
        monikers->Release();
    }
    devEnum->Release();
    return names;
}

struct Entry {
    const char* module;
    const CLSID* clsid;
    const char* name;
};

// The name must equal the registered friendly name letter for letter. The test also compares the
// length of this table with the number of registered names, so a newly registered filter needs a
// row here.
const Entry kEntries[] = {
    {"libzktiming.so", &CLSID_ZelkoraPulseRegulator, "Zelkora Pulse Regulator"},
    {"libzktiming.so", &CLSID_ZelkoraDoubleBuffer, "Zelkora Double Buffer"},
    {"libzktiming.so", &CLSID_ZelkoraTimeShifter, "Zelkora Time Shifter"},
    {"libzktiming.so", &CLSID_ZelkoraTimeCleaner, "Zelkora Time Cleaner"},
    {"libzkaudiofmt.so", &CLSID_ZelkoraWavMux, "Zelkora Wav Mux"},
    {"libzkaudiofmt.so", &CLSID_ZelkoraMp3Mux, "Zelkora Mp3 Mux"},
    {"libzkaudiofmt.so", &CLSID_ZelkoraLpcmDecoder, "Zelkora LPCM Decoder"},
    {"libzkaudiofmt.so", &CLSID_ZelkoraAudioResampler, "Zelkora Audio Resampler"},
    {"libzksinks.so", &CLSID_ZelkoraUntimedRenderer, "Zelkora Untimed Renderer"},
    {"libzksinks.so", &CLSID_ZelkoraFileWriter, "Zelkora File Writer"},
    {"libzksinks.so", &CLSID_ZelkoraAsyncFileWriter, "Zelkora Async File Writer"},
    {"libzksinks.so", &CLSID_ZelkoraWaveOutRenderer, "Zelkora Wave Out Renderer"},
    {"libzksinks.so", &CLSID_ZelkoraVideoTestFilter, "Zelkora Video Test Filter"},
    {"libzksinks.so", &CLSID_ZelkoraAudioTestFilter, "Zelkora Audio Test Filter"},
    {"libzkvideofx.so", &CLSID_ZelkoraAudioIndicator, "Zelkora Audio Indicator"},
    {"libzkvideofx.so", &CLSID_ZelkoraColorConverter, "Zelkora Color Converter"},
    {"libzkvideofx.so", &CLSID_ZelkoraVideoScaler, "Zelkora Video Scaler"},
};

// A module that kEntries relies on must be listed here too, or its classes stay unregistered and
// their creation fails.
const char* const kModules[] = {"libzktiming.so", "libzkaudiofmt.so", "libzksinks.so", "libzkvideofx.so"};

} // namespace

class ModuleRegistration : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(mRegistry.Dir().empty());
        // The root is redirected before COM starts and restored after it ends, so no COM call of
        // the fixture runs with another root.
        setenv("ZK_REGISTRY_ROOT", mRegistry.Dir().c_str(), 1);
        CoInitialize(nullptr);
    }
    void TearDown() override
    {
        CoFreeUnusedLibraries();
        CoUninitialize();
        unsetenv("ZK_REGISTRY_ROOT");
    }
    TempFolder mRegistry;
};

// One long test, because its stages build on each other's registry state: nothing registered, all
// registered, all removed again.
TEST_F(ModuleRegistration, ModulesRegisterCreateByClsidAndUnregister)
{
    // With the classes unknown at this point, the later S_OK results must come from the
    // registration below and not from leftovers.
    for (const Entry& e : kEntries) {
        IBaseFilter* filter = nullptr;
        EXPECT_EQ(CoCreateInstance(*e.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   reinterpret_cast<void**>(&filter)),
                  REGDB_E_CLASSNOTREG)
            << e.name;
    }
    for (const char* module : kModules)
        ASSERT_EQ(zktest::RunRegistrationTool("/s " + zktest::ProgramDirectory() + "/" + module), 0u) << module;

    std::set<std::string> names = RegisteredFilterNames();
    for (const Entry& e : kEntries) {
        EXPECT_EQ(names.count(e.name), 1u) << e.name;
        IBaseFilter* filter = nullptr;
        // An assertion rather than an expectation, because the lines below use the pointer.
        ASSERT_EQ(CoCreateInstance(*e.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   reinterpret_cast<void**>(&filter)),
                  S_OK)
            << e.name;
        CLSID clsid{};
        filter->GetClassID(&clsid);
        EXPECT_EQ(clsid, *e.clsid) << e.name;
        // Zero shows that the test held the last reference, so the object is gone and does not
        // keep its module in use.
        EXPECT_EQ(filter->Release(), 0u) << e.name;
    }
    // Together with the count of 1 for each entry this proves the set equal to the table: one
    // extra name would give 18 against 17.
    EXPECT_EQ(names.size(), std::size(kEntries));

    // The pass time through COM: 0 before any sample.
    for (const CLSID* clsid : {&CLSID_ZelkoraWavMux, &CLSID_ZelkoraFileWriter}) {
        IPassTime* passTime = nullptr;
        ASSERT_EQ(CoCreateInstance(*clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPassTime,
                                   reinterpret_cast<void**>(&passTime)),
                  S_OK);
        // Starts at a value that cannot pass, so a call that succeeds without writing its result
        // is caught.
        double seconds = -1;
        EXPECT_EQ(passTime->GetPassTime(&seconds), S_OK);
        EXPECT_EQ(seconds, 0.0);
        passTime->Release();
    }

    // Merit 0x200000: automatic graph building never picks them.
    IFilterMapper2* mapper = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2,
                               reinterpret_cast<void**>(&mapper)),
              S_OK);
    IEnumMoniker* matches = nullptr;
    // MERIT_DO_NOT_USE is 0x200000, so the search accepts 0x200001 and up, one step above the
    // filters' own merit. No media type or category narrows it.
    ASSERT_EQ(mapper->EnumMatchingFilters(&matches, 0, FALSE, MERIT_DO_NOT_USE + 1, FALSE, 0, nullptr, nullptr,
                                          nullptr, FALSE, FALSE, 0, nullptr, nullptr, nullptr),
              S_OK);
    IMoniker* m = nullptr;
    ULONG n = 0;
    EXPECT_NE(matches->Next(1, &m, &n), S_OK);
    if (m != nullptr)
        m->Release();
    matches->Release();
    mapper->Release();

    // All filters have been released by now, so COM may unload their modules before they are
    // unregistered.
    CoFreeUnusedLibraries();
    for (const char* module : kModules)
        ASSERT_EQ(zktest::RunRegistrationTool("/u /s " + zktest::ProgramDirectory() + "/" + module), 0u) << module;
    EXPECT_TRUE(RegisteredFilterNames().empty());
    IBaseFilter* filter = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_ZelkoraWavMux, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               reinterpret_cast<void**>(&filter)),
              REGDB_E_CLASSNOTREG);
}
