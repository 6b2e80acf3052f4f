/*
 * Implements a property page shown as a dialog created from a resource. The host supplies a site
 * through SetPageSite and one object through SetObjects, then calls Activate to create the window
 * and Deactivate to destroy it. DialogProc routes window messages back to the page instance, and
 * derived pages do their work in the On... hooks. Edits are marked with SetDirty, which tells the
 * site, and Apply writes them through OnApplyChanges.
 */
#include "plat/streams/BasePropertyPage.h"

#include "../WideText.h"

CBasePropertyPage::CBasePropertyPage(const TCHAR* pName, LPUNKNOWN pUnk, int DialogId, int TitleId,
                                     HINSTANCE hInstance)
    : CUnknown(pName, pUnk), m_hwnd(nullptr), m_Dlg(nullptr), m_pPageSite(nullptr), m_bDirty(FALSE),
      m_TitleId(TitleId), m_DialogId(DialogId), m_bObjectSet(FALSE), m_hInstance(hInstance)
{
}

CBasePropertyPage::~CBasePropertyPage()
{
    if (m_hwnd != nullptr)
        DestroyWindow(m_hwnd);
    if (m_pPageSite != nullptr)
        m_pPageSite->Release();
}

HRESULT CBasePropertyPage::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IPropertyPage)
        return GetInterface(static_cast<IPropertyPage*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

ULONG CBasePropertyPage::NonDelegatingRelease() { return CUnknown::NonDelegatingRelease(); }

STDMETHODIMP CBasePropertyPage::SetPageSite(IPropertyPageSite* pPageSite)
{
    if (pPageSite != nullptr) {
        // A site must be cleared with null before another can be set, and clearing twice is
        // refused too, so the reference count stays balanced.
        if (m_pPageSite != nullptr)
            return E_UNEXPECTED;
        m_pPageSite = pPageSite;
        m_pPageSite->AddRef();
    } else {
        if (m_pPageSite == nullptr)
            return E_UNEXPECTED;
        m_pPageSite->Release();
        m_pPageSite = nullptr;
    }
    return NOERROR;
}

STDMETHODIMP CBasePropertyPage::Activate(HWND hwndParent, LPCRECT pRect, BOOL)
{
    CheckPointer(pRect, E_POINTER);
    // An object has to be set first, and a second Activate without Deactivate is refused because
    // it would lose the first window.
    if (!m_bObjectSet || m_hwnd != nullptr)
        return E_UNEXPECTED;
    // WM_INITDIALOG arrives inside this call, when m_hwnd is still null; handlers must use m_Dlg,
    // which DialogProc has set by then.
    m_hwnd = CreateDialogParamA(m_hInstance, MAKEINTRESOURCEA(m_DialogId), hwndParent,
                                &CBasePropertyPage::DialogProc, reinterpret_cast<LPARAM>(this));
    if (m_hwnd == nullptr)
        return E_OUTOFMEMORY;
    OnActivate();
    Move(pRect);
    return Show(SW_SHOWNORMAL);
}

STDMETHODIMP CBasePropertyPage::Deactivate()
{
    if (m_hwnd == nullptr)
        return E_UNEXPECTED;
    // The hook runs while the window still exists, so it can still read the controls.
    OnDeactivate();
    DestroyWindow(m_hwnd);
    m_hwnd = nullptr;
    m_Dlg = nullptr;
    return NOERROR;
}

STDMETHODIMP CBasePropertyPage::GetPageInfo(PROPPAGEINFO* pPageInfo)
{
    CheckPointer(pPageInfo, E_POINTER);
    // Starts empty so that a missing string resource gives an empty title.
    char title[256] = "";
    LoadStringA(m_hInstance, UINT(m_TitleId), title, int(sizeof(title)));
    std::u16string wide = platdshow::Utf8ToWide(title);
    // The title is task memory that the caller has to free.
    HRESULT hr = platdshow::WideToTaskMem(wide.c_str(), &pPageInfo->pszTitle);
    if (FAILED(hr))
        return hr;
    pPageInfo->cb = sizeof(PROPPAGEINFO);
    pPageInfo->pszDocString = nullptr;
    pPageInfo->pszHelpFile = nullptr;
    pPageInfo->dwHelpContext = 0;
    // The size of the page's dialog, measured on a hidden copy.
    pPageInfo->size = SIZE{0, 0};
    // The holder is an unshown parent for the probe. If the probe cannot be created, the size
    // stays 0 by 0 and the call still succeeds.
    HWND holder = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    DLGPROC nothing = [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; };
    HWND probe = CreateDialogParamA(m_hInstance, MAKEINTRESOURCEA(m_DialogId), holder, nothing, 0);
    if (probe != nullptr) {
        RECT r{};
        GetWindowRect(probe, &r);
        pPageInfo->size = SIZE{r.right - r.left, r.bottom - r.top};
        DestroyWindow(probe);
    }
    if (holder != nullptr)
        DestroyWindow(holder);
    return NOERROR;
}

STDMETHODIMP CBasePropertyPage::SetObjects(ULONG cObjects, LPUNKNOWN* ppUnk)
{
    if (cObjects == 1) {
        if (ppUnk == nullptr || *ppUnk == nullptr)
            return E_POINTER;
        m_bObjectSet = TRUE;
        return OnConnect(*ppUnk);
    }
    if (cObjects == 0) {
        m_bObjectSet = FALSE;
        return OnDisconnect();
    }
    return E_UNEXPECTED;
}

STDMETHODIMP CBasePropertyPage::Show(UINT nCmdShow)
{
    if (m_hwnd == nullptr)
        return E_UNEXPECTED;
    if (nCmdShow != SW_SHOW && nCmdShow != SW_SHOWNORMAL && nCmdShow != SW_HIDE)
        return E_INVALIDARG;
    ShowWindow(m_hwnd, int(nCmdShow));
    InvalidateRect(m_hwnd, nullptr, TRUE);
    return NOERROR;
}

STDMETHODIMP CBasePropertyPage::Move(LPCRECT pRect)
{
    CheckPointer(pRect, E_POINTER);
    if (m_hwnd == nullptr)
        return E_UNEXPECTED;
    // A rectangle from 10,20 to 110,70 becomes position 10,20 with width 100 and height 50.
    MoveWindow(m_hwnd, pRect->left, pRect->top, pRect->right - pRect->left, pRect->bottom - pRect->top, TRUE);
    return NOERROR;
}

STDMETHODIMP CBasePropertyPage::Apply()
{
    if (!m_bObjectSet || m_pPageSite == nullptr)
        return E_UNEXPECTED;
    if (!m_bDirty)
        return NOERROR;
    HRESULT hr = OnApplyChanges();
    // After a failure the page stays dirty, so a later Apply tries again.
    if (SUCCEEDED(hr))
        m_bDirty = FALSE;
    return hr;
}

void CBasePropertyPage::SetDirty(BOOL bDirty)
{
    m_bDirty = bDirty;
    if (m_pPageSite != nullptr && bDirty)
        m_pPageSite->OnStatusChange(PROPPAGESTATUS_DIRTY);
}

INT_PTR CBasePropertyPage::OnReceiveMessage(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

INT_PTR CBasePropertyPage::DialogProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    CBasePropertyPage* pPage = nullptr;
    if (uMsg == WM_INITDIALOG) {
        // Later messages carry no page pointer, so it is stored in the dialog. Messages sent
        // before WM_INITDIALOG find null there and get default handling.
        SetWindowLongPtrA(hwnd, DWLP_USER, lParam);
        pPage = reinterpret_cast<CBasePropertyPage*>(lParam);
        if (pPage == nullptr)
            return FALSE;
        pPage->m_Dlg = hwnd;
    } else {
        pPage = reinterpret_cast<CBasePropertyPage*>(GetWindowLongPtrA(hwnd, DWLP_USER));
        if (pPage == nullptr)
            return FALSE;
    }
    return pPage->OnReceiveMessage(hwnd, uMsg, wParam, lParam);
}
