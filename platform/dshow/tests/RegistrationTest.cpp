// Filter modules registered with the tool, the filter mapper's records and
// the system device enumerator.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "RegistrationTool.h"
#include "TempFolder.h"
#include "WindowShot.h"
#include "plat/streams.h"

// Runs filter modules, mapper records and device providers through registration, lookup and
// removal, and shows a module's property page in a frame. The RegistrationTest fixture gives each
// test its own registry folder through an environment variable, so exact counts of listed entries
// can be expected. List is the common reader: it walks the device enumerator's monikers and
// collects names and class IDs as plain strings. Tests that use the module register it first, then
// release their objects and free unused libraries before they unregister it. The property frame
// test talks to its dialog hook through a global record.
DEFINE_GUID(CLSID_ZkModuleSink, 0x7a10c001, 0x51e2, 0x4b7d, 0x9e, 0x11, 0x3c, 0x55, 0x10, 0x00, 0x00, 0x10);
// Used by the provider test for live devices and by the mapper test for stored records. Both
// expect exact counts, so neither may see entries left by the other.
DEFINE_GUID(CLSID_ZkTestCategory, 0x7a10c001, 0x51e2, 0x4b7d, 0x9e, 0x11, 0x3c, 0x55, 0x10, 0x00, 0x00, 0x20);
// Nothing here is ever registered under this ID. It serves as a category without entries and also
// as a property page class that can't be created.
DEFINE_GUID(CLSID_ZkEmptyCategory, 0x7a10c001, 0x51e2, 0x4b7d, 0x9e, 0x11, 0x3c, 0x55, 0x10, 0x00, 0x00, 0x21);
DEFINE_GUID(CLSID_ZkDeviceObject, 0x7a10c001, 0x51e2, 0x4b7d, 0x9e, 0x11, 0x3c, 0x55, 0x10, 0x00, 0x00, 0x22);

namespace {

// One listed entry. A field stays empty when its value could not be read, so a failed read shows
// up as a mismatch in the comparing test.
struct Found {
    std::string displayName;
    std::string friendlyName;
    std::string clsid;
};

// Keeps the low byte of each 16-bit unit, which is right for the plain ASCII names used here but
// not for other text. A null pointer gives an empty string.
std::string Narrow(const WCHAR* text)
{
    std::string out;
    for (; text != nullptr && *text != 0; ++text)
        out += char(*text);
    return out;
}

// What the enumerator lists for a category; S_FALSE leaves it empty.
HRESULT List(REFCLSID category, std::vector<Found>& found)
{
    ICreateDevEnum* devEnum = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                  reinterpret_cast<void**>(&devEnum));
    if (FAILED(hr))
        return hr;
    IEnumMoniker* monikers = nullptr;
    hr = devEnum->CreateClassEnumerator(category, &monikers, 0);
    // The moniker enumerator holds its own reference, so the device enumerator can go before the
    // result is looked at.
    devEnum->Release();
    // S_FALSE counts as a success, so a FAILED test would let an empty category through and the
    // loop below would call a null enumerator.
    if (hr != S_OK) {
        EXPECT_EQ(monikers, nullptr);
        return hr;
    }
    IMoniker* moniker = nullptr;
    ULONG fetched = 0;
    while (monikers->Next(1, &moniker, &fetched) == S_OK) {
        Found f;
        LPOLESTR display = nullptr;
        if (SUCCEEDED(moniker->GetDisplayName(nullptr, nullptr, &display))) {
            f.displayName = Narrow(display);
            // The display name was allocated for the caller, who must free it with the COM task
            // allocator.
            CoTaskMemFree(display);
        }
        IPropertyBag* bag = nullptr;
        if (SUCCEEDED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag)))) {
            VARIANT v;
            VariantInit(&v);
            // Tells the bag which type is wanted. VariantClear resets it to empty along with
            // freeing the string, which is why it is set again before the second read.
            v.vt = VT_BSTR;
            if (SUCCEEDED(bag->Read(u"FriendlyName", &v, nullptr)))
                f.friendlyName = Narrow(v.bstrVal);
            VariantClear(&v);
            v.vt = VT_BSTR;
            if (SUCCEEDED(bag->Read(u"CLSID", &v, nullptr)))
                f.clsid = Narrow(v.bstrVal);
            VariantClear(&v);
            bag->Release();
        }
        // The entry is added even if a read failed, so the size of the list equals the number of
        // monikers.
        found.push_back(f);
        moniker->Release();
    }
    monikers->Release();
    return S_OK;
}

// Gives the text form that the CLSID property and the category part of display names are compared
// with.
std::string GuidText(REFGUID guid)
{
    char text[PLAT_GUID_STRING_CHARS];
    PlatGuidToStringA(guid, text, PLAT_GUID_STRING_CHARS);
    return text;
}

} // namespace

class RegistrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Checked before the variable is set, as an empty path would not lead to a folder of this
        // test.
        ASSERT_FALSE(mRegistry.Dir().empty());
        setenv("ZK_REGISTRY_ROOT", mRegistry.Dir().c_str(), 1);
        CoInitialize(nullptr);
    }
    void TearDown() override
    {
        // Unused modules are unloaded while COM is still initialised. The variable goes last, so
        // both steps still run with this test's registry root.
        CoFreeUnusedLibraries();
        CoUninitialize();
        unsetenv("ZK_REGISTRY_ROOT");
    }
    // Also receives the picture taken by the property frame test.
    TempFolder mRegistry;
};

TEST_F(RegistrationTest, ModuleRegisteredWithTheToolCreatesItsFilter)
{
    const std::string module = zktest::ProgramDirectory() + "/libzkdshowtest.so";
    IBaseFilter* filter = nullptr;
    // Shows that the class is unknown at the start, so the success further down must come from the
    // tool's registration.
    EXPECT_EQ(CoCreateInstance(CLSID_ZkModuleSink, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               reinterpret_cast<void**>(&filter)),
              REGDB_E_CLASSNOTREG);
    ASSERT_EQ(zktest::RunRegistrationTool("/s " + module), 0u);

    ASSERT_EQ(CoCreateInstance(CLSID_ZkModuleSink, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               reinterpret_cast<void**>(&filter)),
              S_OK);
    CLSID clsid{};
    filter->GetClassID(&clsid);
    EXPECT_EQ(clsid, CLSID_ZkModuleSink);
    IGraphBuilder* graph = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void**>(&graph)),
              S_OK);
    EXPECT_EQ(graph->AddFilter(filter, u"Sink"), S_OK);
    // The count of 1 is the graph's reference. Releasing the graph then lets the filter go too,
    // which has to happen before the module can be unloaded.
    EXPECT_EQ(filter->Release(), 1u);
    EXPECT_EQ(graph->Release(), 0u);

    // The filter is listed among the registered filters, by its name.
    std::vector<Found> found;
    ASSERT_EQ(List(CLSID_LegacyAmFilterCategory, found), S_OK);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].friendlyName, "Zelkora Test Module Sink");
    EXPECT_EQ(found[0].clsid, GuidText(CLSID_ZkModuleSink));
    // Compares what follows the first backslash, that is, the instance name after the category
    // part.
    EXPECT_EQ(found[0].displayName.substr(found[0].displayName.find('\\') + 1), "Zelkora Test Module Sink");

    // Its merit keeps it out of automatic graph building.
    IFilterMapper2* mapper = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2,
                               reinterpret_cast<void**>(&mapper)),
              S_OK);
    // Types are passed as pairs of major type and subtype, so these two GUIDs count as one input
    // type.
    GUID audio[2] = {MEDIATYPE_Audio, MEDIASUBTYPE_PCM};
    // The merit passed is a lower bound. The filter is found at MERIT_DO_NOT_USE and no longer at
    // one above it, which fixes its own merit at exactly that value.
    for (DWORD merit : {DWORD(MERIT_DO_NOT_USE), DWORD(MERIT_DO_NOT_USE + 1)}) {
        IEnumMoniker* matches = nullptr;
        ASSERT_EQ(mapper->EnumMatchingFilters(&matches, 0, FALSE, merit, TRUE, 1, audio, nullptr, nullptr, FALSE,
                                              FALSE, 0, nullptr, nullptr, nullptr),
                  S_OK);
        IMoniker* m = nullptr;
        ULONG n = 0;
        EXPECT_EQ(matches->Next(1, &m, &n) == S_OK, merit == MERIT_DO_NOT_USE);
        if (m != nullptr)
            m->Release();
        matches->Release();
    }
    mapper->Release();

    // The filter and the graph are gone by now, so the module has no objects left and can be
    // unloaded before the tool unregisters it.
    CoFreeUnusedLibraries();
    ASSERT_EQ(zktest::RunRegistrationTool("/u /s " + module), 0u);
    EXPECT_EQ(CoCreateInstance(CLSID_ZkModuleSink, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               reinterpret_cast<void**>(&filter)),
              REGDB_E_CLASSNOTREG);
    found.clear();
    EXPECT_EQ(List(CLSID_LegacyAmFilterCategory, found), S_FALSE);
}

namespace {

// A device object: notes the name its property bag gave it.
class CDeviceObject : public CUnknown, public IPersistPropertyBag {
public:
    CDeviceObject(LPUNKNOWN pUnk) : CUnknown(NAME("Device"), pUnk) {}
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override
    {
        // IPersist is answered through the property bag interface that extends it, because the
        // cast has to name one base of the object.
        if (riid == IID_IPersistPropertyBag || riid == IID_IPersist)
            return GetInterface(static_cast<IPersistPropertyBag*>(this), ppv);
        return CUnknown::NonDelegatingQueryInterface(riid, ppv);
    }
    STDMETHODIMP GetClassID(CLSID* p) override
    {
        *p = CLSID_ZkDeviceObject;
        return S_OK;
    }
    STDMETHODIMP InitNew() override { return S_OK; }
    STDMETHODIMP Load(IPropertyBag* bag, IErrorLog*) override
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        // If the bag has no "Line" value, the text from an earlier load stays in place and the
        // load still succeeds.
        if (SUCCEEDED(bag->Read(u"Line", &v, nullptr)))
            sLoaded = Narrow(v.bstrVal);
        VariantClear(&v);
        return S_OK;
    }
    STDMETHODIMP Save(IPropertyBag*, BOOL, BOOL) override { return E_NOTIMPL; }
    // Static because the moniker creates the object: the test gets only an interface pointer and
    // reads the result here.
    static std::string sLoaded;
};
std::string CDeviceObject::sLoaded;

HRESULT CreateDevice(IUnknown* outer, REFIID riid, void** ppv)
{
    auto* p = new CDeviceObject(outer);
    // A new object starts with a count of zero. This reference keeps it alive during the query;
    // the release below then leaves the caller's reference, or deletes the object if the query
    // failed.
    p->NonDelegatingAddRef();
    HRESULT hr = p->NonDelegatingQueryInterface(riid, ppv);
    p->NonDelegatingRelease();
    return hr;
}

// The provider callback, which fills the list it is given. Its order matters, as the test expects
// "Microphone 2" first and binds that entry.
void TwoDevices(REFCLSID, void*, PLAT_DEVICE_LIST* list)
{
    IPropertyBag* extra = nullptr;
    PlatCreatePropertyBag(&extra);
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(u"hw:1");
    extra->Write(u"Line", &v);
    // Frees the string right after the write. The test later still reads "hw:1" through the
    // device, so the bag keeps a copy of its own.
    VariantClear(&v);
    PlatAddDevice(list, u"Microphone 2", CLSID_ZkDeviceObject, extra);
    extra->Release();
    // This device brings no values of its own, so just its name and class can be read back.
    PlatAddDevice(list, u"Line In", CLSID_ZkDeviceObject, nullptr);
}

} // namespace

TEST_F(RegistrationTest, EnumeratorListsTheProvidersDevices)
{
    // Needed for the binding further down, which creates the device object from its class ID.
    ASSERT_TRUE(SUCCEEDED(PlatRegisterBuiltinClass(CLSID_ZkDeviceObject, CreateDevice)));
    DWORD cookie = 0;
    ASSERT_EQ(PlatRegisterDeviceProvider(CLSID_ZkTestCategory, TwoDevices, nullptr, &cookie), S_OK);
    std::vector<Found> found;
    ASSERT_EQ(List(CLSID_ZkTestCategory, found), S_OK);
    ASSERT_EQ(found.size(), 2u);
    const std::string prefix = "@device:cm:" + GuidText(CLSID_ZkTestCategory) + "\\";
    EXPECT_EQ(found[0].displayName, prefix + "Microphone 2");
    EXPECT_EQ(found[0].friendlyName, "Microphone 2");
    EXPECT_EQ(found[1].friendlyName, "Line In");
    EXPECT_EQ(found[1].clsid, GuidText(CLSID_ZkDeviceObject));
    // The first backslash must be the one that ends the prefix, since readers split the name
    // there.
    EXPECT_EQ(found[0].displayName.find('\\'), prefix.size() - 1);

    // Binding creates the object and hands it the device's bag.
    ICreateDevEnum* devEnum = nullptr;
    CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                     reinterpret_cast<void**>(&devEnum));
    IEnumMoniker* monikers = nullptr;
    ASSERT_EQ(devEnum->CreateClassEnumerator(CLSID_ZkTestCategory, &monikers, 0), S_OK);
    IMoniker* first = nullptr;
    ULONG n = 0;
    ASSERT_EQ(monikers->Next(1, &first, &n), S_OK);
    IPersist* object = nullptr;
    ASSERT_EQ(first->BindToObject(nullptr, nullptr, IID_IPersist, reinterpret_cast<void**>(&object)), S_OK);
    EXPECT_EQ(CDeviceObject::sLoaded, "hw:1");
    object->Release();
    first->Release();
    monikers->Release();

    // An empty category answers S_FALSE and no enumerator.
    EXPECT_EQ(devEnum->CreateClassEnumerator(CLSID_ZkEmptyCategory, &monikers, 0), S_FALSE);
    // The variable still held the released enumerator from above, so this shows that the call
    // itself sets it to null.
    EXPECT_EQ(monikers, nullptr);
    devEnum->Release();
    EXPECT_EQ(PlatUnregisterDeviceProvider(cookie), S_OK);
    found.clear();
    EXPECT_EQ(List(CLSID_ZkTestCategory, found), S_FALSE);
    PlatUnregisterBuiltinClass(CLSID_ZkDeviceObject);
}

TEST_F(RegistrationTest, MapperRecordsSurviveOnlyUntilUnregistered)
{
    IFilterMapper2* mapper = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2,
                               reinterpret_cast<void**>(&mapper)),
              S_OK);
    REGFILTER2 rf2{};
    rf2.dwVersion = 1;
    rf2.dwMerit = MERIT_NORMAL;
    // Both records carry the same class ID; the instance names "A" and "B" keep them apart.
    EXPECT_EQ(mapper->RegisterFilter(CLSID_ZkModuleSink, u"Codec A", nullptr, &CLSID_ZkTestCategory, u"A", &rf2),
              S_OK);
    EXPECT_EQ(mapper->RegisterFilter(CLSID_ZkModuleSink, u"Codec B", nullptr, &CLSID_ZkTestCategory, u"B", &rf2),
              S_OK);
    // The instance name here is x\y. A backslash separates category and instance in display names,
    // so it can't be part of the name.
    EXPECT_EQ(mapper->RegisterFilter(CLSID_ZkModuleSink, u"Bad", nullptr, &CLSID_ZkTestCategory, u"x\\y", &rf2),
              E_INVALIDARG);
    // The instance name "C" is valid, which leaves the version as the only reason for the refusal.
    rf2.dwVersion = 7;
    EXPECT_EQ(mapper->RegisterFilter(CLSID_ZkModuleSink, u"Bad", nullptr, &CLSID_ZkTestCategory, u"C", &rf2),
              E_INVALIDARG);
    std::vector<Found> found;
    ASSERT_EQ(List(CLSID_ZkTestCategory, found), S_OK);
    // Two entries and not four: the refused calls left no record behind.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].friendlyName, "Codec A");
    EXPECT_EQ(mapper->UnregisterFilter(&CLSID_ZkTestCategory, u"A", CLSID_ZkModuleSink), S_OK);
    EXPECT_TRUE(FAILED(mapper->UnregisterFilter(&CLSID_ZkTestCategory, u"A", CLSID_ZkModuleSink)));
    found.clear();
    ASSERT_EQ(List(CLSID_ZkTestCategory, found), S_OK);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].friendlyName, "Codec B");
    mapper->Release();
}

namespace {

DEFINE_GUID(CLSID_ZkNamePage, 0x7a10c001, 0x51e2, 0x4b7d, 0x9e, 0x11, 0x3c, 0x55, 0x10, 0x00, 0x00, 0x11);

// Carries data to and from the dialog hook, which receives nothing but the window. The starting
// values are the opposite of what the test expects, so a hook that never runs makes it fail.
struct FrameRun {
    bool applyEnabledBefore = true;
    bool applyEnabledAfter = false;
    bool saved = false;
    const TempFolder* folder = nullptr;
} gFrameRun;

// Finds the edit control of the page inside the frame.
HWND FindPageEdit(HWND frame)
{
    // Looks one level down, since the edit control is a child of the page and not of the frame.
    // The first page with a control numbered 1000 wins.
    for (HWND child = GetWindow(frame, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (HWND edit = GetDlgItem(child, 1000))
            return edit;
    }
    return nullptr;
}

void TypeNameAndOk(HWND frame)
{
    HWND apply = GetDlgItem(frame, 101);
    gFrameRun.applyEnabledBefore = IsWindowEnabled(apply) != FALSE;
    HWND edit = FindPageEdit(frame);
    // Without an edit control nothing else could be checked, and the frame would stay open and
    // block the test, so it is cancelled.
    if (edit == nullptr) {
        EndDialog(frame, IDCANCEL);
        return;
    }
    SetWindowTextA(edit, "Renamed");
    // Tells the page that its text changed. The page should then report itself as changed, which
    // enables the Apply button read on the next line.
    SendMessageA(GetParent(edit), WM_COMMAND, MAKEWPARAM(1000, EN_CHANGE), reinterpret_cast<LPARAM>(edit));
    gFrameRun.applyEnabledAfter = IsWindowEnabled(apply) != FALSE;
    // Paints at once, so the picture shows the new text and button state.
    RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    gFrameRun.saved = SaveWindowShot(frame, *gFrameRun.folder, "property-frame.png");
    SendMessageA(frame, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(frame, IDOK)));
}

} // namespace

TEST_F(RegistrationTest, PropertyFrameShowsThePageAndAppliesIt)
{
    setenv("ZK_HEADLESS", "1", 1);
    const std::string module = zktest::ProgramDirectory() + "/libzkdshowtest.so";
    ASSERT_EQ(zktest::RunRegistrationTool("/s " + module), 0u);
    IBaseFilter* filter = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_ZkModuleSink, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               reinterpret_cast<void**>(&filter)),
              S_OK);
    gFrameRun = FrameRun{};
    // Set after the reset, which would clear it, and before the frame opens, since the hook
    // dereferences it.
    gFrameRun.folder = &mRegistry;
    PLATDIALOGHOOK old = PlatSetDialogHook(TypeNameAndOk);
    IUnknown* objects[1] = {filter};
    CLSID pages[1] = {CLSID_ZkNamePage};
    // The call returns only once the frame is closed, so the hook's results are complete for the
    // checks below.
    EXPECT_EQ(OleCreatePropertyFrame(nullptr, 0, 0, u"Sink Properties", 1, objects, 1, pages, 0, 0, nullptr), S_OK);
    PlatSetDialogHook(old);
    EXPECT_FALSE(gFrameRun.applyEnabledBefore);
    EXPECT_TRUE(gFrameRun.applyEnabledAfter);
    EXPECT_TRUE(gFrameRun.saved);
    FILTER_INFO info{};
    ASSERT_EQ(filter->QueryFilterInfo(&info), S_OK);
    // The name is read from the filter itself, so this proves that OK carried the edit over to the
    // object.
    EXPECT_EQ(std::u16string(info.achName), u"Renamed");

    // A page that cannot be made fails the frame before it shows.
    CLSID missing[1] = {CLSID_ZkEmptyCategory};
    EXPECT_EQ(OleCreatePropertyFrame(nullptr, 0, 0, u"Sink", 1, objects, 1, missing, 0, 0, nullptr),
              REGDB_E_CLASSNOTREG);
    // A property frame needs at least one object to work on; the count of 0 is refused even though
    // the array is valid.
    EXPECT_EQ(OleCreatePropertyFrame(nullptr, 0, 0, u"Sink", 0, objects, 1, pages, 0, 0, nullptr), E_INVALIDARG);
    filter->Release();
    CoFreeUnusedLibraries();
    EXPECT_EQ(zktest::RunRegistrationTool("/u /s " + module), 0u);
}
