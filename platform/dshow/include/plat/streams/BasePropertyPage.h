// A property page over a dialog template of the module (a child dialog).
// Subclasses connect to their object in OnConnect, set m_bDirty and tell
// the site through SetDirty when a control changes a value, and write the
// values in OnApplyChanges.
#pragma once

#include "plat/streams/Unknown.h"

extern HINSTANCE g_hInst;

class PLATDSHOW_API CBasePropertyPage : public IPropertyPage, public CUnknown {
public:
    // The dialog and title string are resources of the calling module.
    CBasePropertyPage(const TCHAR* pName, LPUNKNOWN pUnk, int DialogId, int TitleId)
        : CBasePropertyPage(pName, pUnk, DialogId, TitleId, g_hInst)
    {
    }
    CBasePropertyPage(const TCHAR* pName, LPUNKNOWN pUnk, int DialogId, int TitleId, HINSTANCE hInstance);
    ~CBasePropertyPage() override;

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    ULONG NonDelegatingRelease() override;

    virtual HRESULT OnConnect(IUnknown*) { return NOERROR; }
    virtual HRESULT OnDisconnect() { return NOERROR; }
    virtual HRESULT OnActivate() { return NOERROR; }
    virtual HRESULT OnDeactivate() { return NOERROR; }
    virtual HRESULT OnApplyChanges() { return NOERROR; }
    virtual INT_PTR OnReceiveMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

    STDMETHODIMP SetPageSite(IPropertyPageSite* pPageSite) override;
    STDMETHODIMP Activate(HWND hwndParent, LPCRECT prect, BOOL fModal) override;
    STDMETHODIMP Deactivate() override;
    STDMETHODIMP GetPageInfo(PROPPAGEINFO* pPageInfo) override;
    STDMETHODIMP SetObjects(ULONG cObjects, LPUNKNOWN* ppUnk) override;
    STDMETHODIMP Show(UINT nCmdShow) override;
    STDMETHODIMP Move(LPCRECT prect) override;
    STDMETHODIMP IsPageDirty() override { return m_bDirty ? S_OK : S_FALSE; }
    STDMETHODIMP Apply() override;
    STDMETHODIMP Help(LPCOLESTR) override { return E_NOTIMPL; }
    STDMETHODIMP TranslateAccelerator(MSG*) override { return E_NOTIMPL; }

    HWND Window() const { return m_Dlg; }

protected:
    static INT_PTR DialogProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    // Marks the page changed (or clean) and tells the site.
    void SetDirty(BOOL bDirty = TRUE);

    HWND m_hwnd;
    HWND m_Dlg;
    IPropertyPageSite* m_pPageSite;
    BOOL m_bDirty;
    int m_TitleId;
    int m_DialogId;
    BOOL m_bObjectSet;
    HINSTANCE m_hInstance;
};
