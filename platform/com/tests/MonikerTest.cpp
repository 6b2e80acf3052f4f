/*
 * Checks property bags, monikers, their enumerator and bind contexts, mainly by counting
 * references. Two built-in classes take part: one loads a name from the bag it is given, the other
 * refuses to load. A moniker is made over a bag; binding it finds a class id, creates the object
 * and has it load that bag, which leaves the name in a global string. The fixture checks after
 * each test that the bag's last reference is its own and that no reader is still alive.
 */
#include "plat/com.h"

#include "TempFolder.h"
#include "Tracked.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// SetUp writes this id as text into the bag, so the two must be changed together.
DEFINE_GUID(CLSID_ZkBagReader, 0x6B1D3E60, 0x0C1F, 0x4E1A, 0x9A, 0x41, 0x52, 0x7C, 0x10, 0xD3, 0x8E, 0x01);
DEFINE_GUID(kUnknownClass, 0x6B1D3E6F, 0x0C1F, 0x4E1A, 0x9A, 0x41, 0x52, 0x7C, 0x10, 0xD3, 0x8E, 0x01);
DEFINE_GUID(CLSID_ZkBagRefuser, 0x6B1D3E61, 0x0C1F, 0x4E1A, 0x9A, 0x41, 0x52, 0x7C, 0x10, 0xD3, 0x8E, 0x01);

// Raised and lowered by the constructor and destructor, so that a leaked object shows in TearDown.
int gLiveReaders = 0;
std::u16string gLastName;

// A built-in class that reads "FriendlyName" from the bag it is given.
class BagReader final : public IPersistPropertyBag {
public:
    explicit BagReader(bool refuse) : mRefuse(refuse) { ++gLiveReaders; }
    virtual ~BagReader() { --gLiveReaders; }
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IPersist || riid == IID_IPersistPropertyBag) {
            *ppv = static_cast<IPersistPropertyBag*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++mRefs; }
    // The count is kept in a local, because the member no longer exists after `delete this`.
    STDMETHODIMP_(ULONG) Release() override
    {
        ULONG left = --mRefs;
        if (!left)
            delete this;
        return left;
    }
    STDMETHODIMP GetClassID(CLSID* id) override
    {
        *id = CLSID_ZkBagReader;
        return S_OK;
    }
    STDMETHODIMP InitNew() override { return S_OK; }
    STDMETHODIMP Load(IPropertyBag* bag, IErrorLog*) override
    {
        if (mRefuse)
            return E_FAIL;
        VARIANT v;
        VariantInit(&v);
        // The type set on entry tells the bag what to answer, here text.
        v.vt = VT_BSTR;
        HRESULT hr = bag->Read(u"FriendlyName", &v, nullptr);
        // Copies the text before VariantClear frees it. A failed read leaves the old name in
        // place.
        if (SUCCEEDED(hr))
            gLastName = v.bstrVal;
        VariantClear(&v);
        return hr;
    }
    STDMETHODIMP Save(IPropertyBag*, BOOL, BOOL) override { return E_NOTIMPL; }

private:
    // Starts at 1 for the creator, which CreateReader gives back.
    ULONG mRefs = 1;
    bool mRefuse;
};

// A template argument, since a registered creation function has no parameter for the choice; each
// value yields a plain function of its own.
template <bool Refuse>
HRESULT CreateReader(IUnknown* outer, REFIID riid, void** ppv)
{
    if (outer)
        return CLASS_E_NOAGGREGATION;
    auto* reader = new BagReader(Refuse);
    // On success the caller's reference remains after the Release; on failure the Release deletes
    // the reader.
    HRESULT hr = reader->QueryInterface(riid, ppv);
    reader->Release();
    return hr;
}

void WriteText(IPropertyBag* bag, const char16_t* name, const char16_t* text)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(text);
    // The bag stores a copy, so the variant's own text is freed afterwards.
    ASSERT_EQ(bag->Write(name, &v), S_OK);
    VariantClear(&v);
}

class MonikerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("ZK_REGISTRY_ROOT", mRegistry.Dir().c_str(), 1);
        // Never unregistered, so later tests register the same classes again. That is harmless,
        // and the results are not checked.
        PlatRegisterBuiltinClass(CLSID_ZkBagReader, &CreateReader<false>);
        PlatRegisterBuiltinClass(CLSID_ZkBagRefuser, &CreateReader<true>);
        ASSERT_EQ(PlatCreatePropertyBag(&mBag), S_OK);
        WriteText(mBag, u"FriendlyName", u"USB Audio");
        WriteText(mBag, u"CLSID", u"{6B1D3E60-0C1F-4E1A-9A41-527C10D38E01}");
    }
    void TearDown() override
    {
        // Zero proves that no moniker or enumerator of the test still holds the bag.
        EXPECT_EQ(mBag->Release(), 0u);
        EXPECT_EQ(gLiveReaders, 0);
        unsetenv("ZK_REGISTRY_ROOT");
    }
    // Without a class id the moniker has to take the class from the bag's "CLSID" value; without a
    // bag it uses the fixture's. The caller owns the moniker returned.
    IMoniker* Make(const char16_t* name, REFCLSID clsid = CLSID_NULL, IPropertyBag* bag = nullptr)
    {
        PLAT_MONIKER_INFO info{name, bag ? bag : mBag, clsid};
        IMoniker* moniker = nullptr;
        EXPECT_EQ(PlatCreateMoniker(&info, &moniker), S_OK);
        return moniker;
    }
    TempFolder mRegistry;
    IPropertyBag* mBag = nullptr;
};

TEST_F(MonikerTest, PropertyBagAnswersCopiesInTheTypeAskedFor)
{
    VARIANT v;
    VariantInit(&v);
    ASSERT_EQ(mBag->Read(u"friendlyname", &v, nullptr), S_OK) << "names match without regard to case";
    EXPECT_EQ(v.vt, VT_BSTR);
    EXPECT_EQ(std::u16string(v.bstrVal), u"USB Audio");
    VariantClear(&v);

    VARIANT number;
    VariantInit(&number);
    number.vt = VT_I4;
    number.lVal = 48000;
    ASSERT_EQ(mBag->Write(u"Rate", &number), S_OK);
    // Asks for text although a number was stored, so the bag has to convert. Above, VT_EMPTY asked
    // for the type as stored.
    v.vt = VT_BSTR;
    ASSERT_EQ(mBag->Read(u"Rate", &v, nullptr), S_OK);
    EXPECT_EQ(std::u16string(v.bstrVal), u"48000");
    VariantClear(&v);
    v.vt = VT_I4;
    EXPECT_EQ(mBag->Read(u"FriendlyName", &v, nullptr), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(mBag->Read(u"Missing", &v, nullptr), E_INVALIDARG);

    Tracked object;
    VARIANT unknown;
    VariantInit(&unknown);
    unknown.vt = VT_UNKNOWN;
    // Borrowed without AddRef, so this variant must not be cleared. The counts below are the
    // object's own reference plus one for each bag that holds it.
    unknown.punkVal = &object;
    ASSERT_EQ(mBag->Write(u"Object", &unknown), S_OK);
    EXPECT_EQ(object.refs, 2u);
    IPropertyBag* other = nullptr;
    PlatCreatePropertyBag(&other);
    other->Write(u"Object", &unknown);
    EXPECT_EQ(object.refs, 3u);
    // Replaces the value under a different spelling of its name; a second entry would have left
    // the count at 3.
    other->Write(u"object", &number);
    EXPECT_EQ(object.refs, 2u) << "a value written over is freed";
    other->Release();
    mBag->Write(u"Object", &number);
    EXPECT_EQ(object.refs, 1u);
}

TEST_F(MonikerTest, DisplayNameStorageAndBinding)
{
    IMoniker* moniker = Make(u"@device:cm:{33D9A762-90C8-11D0-BD43-00A0C911CE86}\\USB Audio");
    ASSERT_NE(moniker, nullptr);
    LPOLESTR name = nullptr;
    ASSERT_EQ(moniker->GetDisplayName(nullptr, nullptr, &name), S_OK);
    EXPECT_EQ(std::u16string(name), u"@device:cm:{33D9A762-90C8-11D0-BD43-00A0C911CE86}\\USB Audio");
    CoTaskMemFree(name);

    IPropertyBag* storage = nullptr;
    // Binding to storage hands out the moniker's own bag, not a copy, with a reference that the
    // caller releases.
    ASSERT_EQ(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&storage)), S_OK);
    EXPECT_EQ(storage, mBag);
    storage->Release();

    IBindCtx* context = nullptr;
    ASSERT_EQ(CreateBindCtx(0, &context), S_OK);
    gLastName.clear();
    IPersist* object = nullptr;
    ASSERT_EQ(moniker->BindToObject(context, nullptr, IID_IPersist, reinterpret_cast<void**>(&object)), S_OK);
    EXPECT_EQ(gLastName, u"USB Audio") << "the bound object loaded the bag";
    CLSID id;
    object->GetClassID(&id);
    EXPECT_EQ(id, CLSID_ZkBagReader) << "the class came from the bag's CLSID";
    EXPECT_EQ(object->Release(), 0u);
    // Reaches zero only if neither the moniker nor the object kept the context.
    EXPECT_EQ(context->Release(), 0u);
    EXPECT_EQ(moniker->Release(), 0u);
}

TEST_F(MonikerTest, BindingFailsCleanly)
{
    // The class id given here is used although the bag names the reader class. The object is
    // created but its Load fails, and TearDown checks that it was destroyed again.
    IMoniker* refusing = Make(u"refuser", CLSID_ZkBagRefuser);
    IUnknown* object = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(refusing->BindToObject(nullptr, nullptr, IID_IUnknown, reinterpret_cast<void**>(&object)), E_FAIL);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(refusing->Release(), 0u);

    IPropertyBag* empty = nullptr;
    PlatCreatePropertyBag(&empty);
    // Neither the moniker nor its bag names a class, which must differ from a class that is named
    // but not registered, as below.
    IMoniker* noClass = Make(u"nothing", CLSID_NULL, empty);
    EXPECT_EQ(noClass->BindToObject(nullptr, nullptr, IID_IUnknown, reinterpret_cast<void**>(&object)), MK_E_NOOBJECT);
    EXPECT_EQ(noClass->Release(), 0u);
    EXPECT_EQ(empty->Release(), 0u);

    IMoniker* unknown = Make(u"unknown", kUnknownClass);
    EXPECT_EQ(unknown->BindToObject(nullptr, nullptr, IID_IUnknown, reinterpret_cast<void**>(&object)),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(unknown->Release(), 0u);
}

TEST_F(MonikerTest, EnumeratorHandsOutEachMonikerOnce)
{
    IMoniker* list[3] = {Make(u"a"), Make(u"b"), Make(u"c")};
    IEnumMoniker* monikers = nullptr;
    ASSERT_EQ(PlatCreateEnumMoniker(list, 3, &monikers), S_OK);
    for (IMoniker* m : list)
        m->Release(); // the enumerator holds them now

    IMoniker* got[3] = {};
    ULONG fetched = 0;
    ASSERT_EQ(monikers->Next(2, got, &fetched), S_OK);
    EXPECT_EQ(fetched, 2u);
    // Asks for two when one is left: S_FALSE with a count of 1. Only that one is stored, in the
    // last free place of the array.
    EXPECT_EQ(monikers->Next(2, got + 2, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 1u);
    // At the end nothing may be written, since got[0] is still needed below.
    EXPECT_EQ(monikers->Next(1, got, nullptr), S_FALSE);
    EXPECT_EQ(got[0]->IsEqual(got[0]), S_OK);
    EXPECT_EQ(got[0]->IsEqual(got[1]), S_FALSE);

    IEnumMoniker* clone = nullptr;
    ASSERT_EQ(monikers->Reset(), S_OK);
    EXPECT_EQ(monikers->Skip(2), S_OK);
    // The original stands before the third moniker, so the clone's first must be got[2].
    ASSERT_EQ(monikers->Clone(&clone), S_OK);
    IMoniker* last = nullptr;
    ASSERT_EQ(clone->Next(1, &last, nullptr), S_OK);
    EXPECT_EQ(last, got[2]) << "a clone goes on from the same place";
    last->Release();
    EXPECT_EQ(clone->Skip(1), S_FALSE);
    EXPECT_EQ(clone->Next(2, got, nullptr), E_POINTER) << "more than one needs a count";
    EXPECT_EQ(clone->Release(), 0u);
    EXPECT_EQ(monikers->Release(), 0u);
    // The list and both enumerators have let go, and `last` was released, so each moniker has one
    // reference left.
    for (IMoniker* m : got)
        EXPECT_EQ(m->Release(), 0u) << "the last reference is the caller's";

    IEnumMoniker* none = nullptr;
    // An empty list is valid and gives an enumerator that is at its end from the start.
    ASSERT_EQ(PlatCreateEnumMoniker(nullptr, 0, &none), S_OK);
    EXPECT_EQ(none->Next(1, got, &fetched), S_FALSE);
    EXPECT_EQ(none->Release(), 0u);
}

TEST_F(MonikerTest, BindContextHoldsItsObjectsUntilReleased)
{
    Tracked bound, param;
    IBindCtx* context = nullptr;
    ASSERT_EQ(CreateBindCtx(0, &context), S_OK);
    context->RegisterObjectBound(&bound);
    context->RegisterObjectParam(const_cast<LPOLESTR>(u"key"), &param);
    EXPECT_EQ(bound.refs, 2u);
    EXPECT_EQ(param.refs, 2u);
    IUnknown* back = nullptr;
    ASSERT_EQ(context->GetObjectParam(const_cast<LPOLESTR>(u"key"), &back), S_OK);
    EXPECT_EQ(back, &param);
    // GetObjectParam gave out a reference of its own, which has to be returned.
    back->Release();
    EXPECT_EQ(context->GetObjectParam(const_cast<LPOLESTR>(u"other"), &back), E_FAIL);
    // The first member states the structure's size and must be set before the call.
    BIND_OPTS options{sizeof(BIND_OPTS), 0, 0, 0};
    ASSERT_EQ(context->GetBindOptions(&options), S_OK);
    EXPECT_EQ(options.grfMode, (DWORD)STGM_READWRITE);
    // Lets go of bound objects only; the parameter is held until the context itself is released.
    EXPECT_EQ(context->ReleaseBoundObjects(), S_OK);
    EXPECT_EQ(bound.refs, 1u);
    EXPECT_EQ(context->Release(), 0u);
    EXPECT_EQ(param.refs, 1u);
    // The argument is reserved and must be zero.
    EXPECT_EQ(CreateBindCtx(1, &context), E_INVALIDARG);
}

} // namespace
