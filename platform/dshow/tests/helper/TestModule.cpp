// A filter module for the registration tests: one sink filter.
#include "plat/streams.h"

#include <string>

#include "TestModuleIds.h"

// Builds a COM module that offers a sink filter and a property page. The class factory finds both
// through g_Templates, whose entries pair a class ID with a CreateInstance function; the two
// registration exports work from the same table. The page holds a reference to the filter it is
// connected to and passes the edited name to it on apply.
DEFINE_GUID(CLSID_ZkModuleSink, 0x7a10c001, 0x51e2, 0x4b7d, 0x9e, 0x11, 0x3c, 0x55, 0x10, 0x00, 0x00, 0x10);
DEFINE_GUID(CLSID_ZkNamePage, 0x7a10c001, 0x51e2, 0x4b7d, 0x9e, 0x11, 0x3c, 0x55, 0x10, 0x00, 0x00, 0x11);

namespace {

class CModuleSinkPin : public CRenderedInputPin {
public:
    CModuleSinkPin(CBaseFilter* f, CCritSec* lock, HRESULT* phr)
        : CRenderedInputPin(NAME("Module sink pin"), f, lock, phr, u"Input")
    {
    }
    // Accepts every type, so kPinTypes describes the pin to the registry but does not limit what
    // connects.
    HRESULT CheckMediaType(const CMediaType*) override { return S_OK; }
};

class CModuleSink : public CBaseFilter {
public:
    CModuleSink(LPUNKNOWN pUnk, HRESULT* phr)
        : CBaseFilter(NAME("Module sink"), pUnk, &mLock, CLSID_ZkModuleSink), mPin(this, &mLock, phr)
    {
    }
    static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr)
    {
        CUnknown* p = new (std::nothrow) CModuleSink(pUnk, phr);
        if (p == nullptr)
            *phr = E_OUTOFMEMORY;
        return p;
    }
    int GetPinCount() override { return 1; }
    // The pin is a member of the filter, so the pointer is valid only while the filter lives.
    CBasePin* GetPin(int n) override { return n == 0 ? &mPin : nullptr; }

private:
    // Must stay above mPin: members are built in this order, and the pin is given the lock's
    // address.
    CCritSec mLock;
    CModuleSinkPin mPin;
};

// A page that renames its filter: the name typed is applied with
// JoinFilterGraph.
class CNamePage : public CBasePropertyPage {
public:
    CNamePage(LPUNKNOWN pUnk, HRESULT*) : CBasePropertyPage(NAME("Name page"), pUnk, IDD_NAME_PAGE, IDS_NAME_PAGE) {}
    static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr)
    {
        CUnknown* p = new (std::nothrow) CNamePage(pUnk, phr);
        if (p == nullptr)
            *phr = E_OUTOFMEMORY;
        return p;
    }
    // QueryInterface adds a reference, which mFilter keeps until OnDisconnect.
    HRESULT OnConnect(IUnknown* pUnk) override
    {
        return pUnk->QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&mFilter));
    }
    HRESULT OnDisconnect() override
    {
        if (mFilter == nullptr)
            return E_UNEXPECTED;
        mFilter->Release();
        // Nulling the pointer makes a second disconnect return E_UNEXPECTED instead of releasing
        // twice.
        mFilter = nullptr;
        return S_OK;
    }
    INT_PTR OnReceiveMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_COMMAND && LOWORD(wParam) == IDC_NAME_EDIT && HIWORD(wParam) == EN_CHANGE) {
            // Marks the page as changed, which is what lets the base class call OnApplyChanges on
            // apply.
            SetDirty();
            return TRUE;
        }
        return CBasePropertyPage::OnReceiveMessage(hwnd, msg, wParam, lParam);
    }
    // Needs a connected filter, since mFilter is used without a test. The buffer holds 127
    // characters and the terminator.
    HRESULT OnApplyChanges() override
    {
        char text[128] = "";
        GetDlgItemTextA(m_Dlg, IDC_NAME_EDIT, text, int(sizeof(text)));
        std::u16string name;
        for (const char* p = text; *p != 0; ++p)
            name += char16_t(*p);
        return mFilter->JoinFilterGraph(nullptr, name.c_str());
    }

private:
    IBaseFilter* mFilter = nullptr;
};

const AMOVIESETUP_MEDIATYPE kPinTypes = {&MEDIATYPE_Audio, &MEDIASUBTYPE_PCM};
const AMOVIESETUP_PIN kPins[] = {
    {const_cast<LPWSTR>(u"Input"), TRUE, FALSE, FALSE, FALSE, nullptr, nullptr, 1, &kPinTypes},
};
// This merit keeps the filter out of automatic graph building; it has to be added by name or class
// ID.
const AMOVIESETUP_FILTER kFilter = {&CLSID_ZkModuleSink, u"Zelkora Test Module Sink", MERIT_DO_NOT_USE, 1, kPins};

} // namespace

CFactoryTemplate g_Templates[] = {
    {u"Zelkora Test Module Sink", &CLSID_ZkModuleSink, CModuleSink::CreateInstance, nullptr, &kFilter},
    {u"Zelkora Test Name Page", &CLSID_ZkNamePage, CNamePage::CreateInstance, nullptr, nullptr},
};
int g_cTemplates = sizeof(g_Templates) / sizeof(g_Templates[0]);

STDAPI DllRegisterServer() { return AMovieDllRegisterServer2(TRUE); }

STDAPI DllUnregisterServer() { return AMovieDllRegisterServer2(FALSE); }
