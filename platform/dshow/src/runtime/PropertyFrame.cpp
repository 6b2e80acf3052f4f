// The property frame: pages on tabs with OK, Cancel and Apply.
#include <vector>

#include "../WideText.h"
#include "plat/dshow.h"

namespace {

// Shows the property pages of a group of objects in one modal dialog. OleCreatePropertyFrame
// creates the pages, gives each its site and objects, collects titles and sizes in a Frame on its
// stack, and passes that Frame to the dialog. FrameProc keeps the pointer in the window and drives
// the pages from there: activated but hidden at the start, shown one at a time, applied on OK or
// Apply, deactivated when the window goes. Pages report changes through PageSite, which enables
// the Apply button. The pages are detached and released only after the dialog has ended.
const int kTabId = 100;
const int kApplyId = 101;

struct Frame;

// The frame as each page's site.
class PageSite : public IPropertyPageSite {
public:
    explicit PageSite(Frame* frame) : m_frame(frame) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == nullptr)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IPropertyPageSite) {
            *ppv = static_cast<IPropertyPageSite*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The site lives as long as the frame's call.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    // Defined below Frame, because its body needs the members of a type that is only declared at
    // this point.
    STDMETHODIMP OnStatusChange(DWORD dwFlags) override;
    STDMETHODIMP GetLocaleID(LCID* pLocaleID) override
    {
        if (pLocaleID == nullptr)
            return E_POINTER;
        *pLocaleID = 0;
        return S_OK;
    }
    STDMETHODIMP GetPageContainer(IUnknown** ppUnk) override
    {
        if (ppUnk != nullptr)
            *ppUnk = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP TranslateAccelerator(MSG*) override { return E_NOTIMPL; }

private:
    Frame* m_frame;
};

struct Frame {
    std::vector<IPropertyPage*> pages;
    std::vector<std::string> titles;
    SIZE largest{0, 0};
    std::string caption;
    HWND dialog = nullptr;
    HWND tab = nullptr;
    int current = -1;
    // Holds this Frame's own address, so a Frame must not be copied or moved: the copy's site
    // would still point to the first one.
    PageSite site{this};

    RECT PageRect() const
    {
        // For a largest page of 250 by 100 this gives 8, 30, 258, 130, which leaves room above for
        // the tab labels.
        RECT r{8, 30, 8 + largest.cx, 30 + largest.cy};
        return r;
    }
    // All pages share one rectangle, so the old one is hidden before the new one appears. An index
    // outside the list, such as the -1 a tab control gives for no selection, leaves no page
    // showing.
    void ShowPage(int index)
    {
        if (current >= 0 && current < int(pages.size()))
            pages[size_t(current)]->Show(SW_HIDE);
        current = index;
        if (index >= 0 && index < int(pages.size()))
            pages[size_t(index)]->Show(SW_SHOWNORMAL);
    }
    bool AnyDirty() const
    {
        for (IPropertyPage* p : pages) {
            if (p->IsPageDirty() == S_OK)
                return true;
        }
        return false;
    }
    void ApplyAll()
    {
        // Hidden pages are included, since edits on another tab have to be kept too.
        for (IPropertyPage* p : pages)
            p->Apply();
        EnableWindow(GetDlgItem(dialog, kApplyId), FALSE);
    }
};

STDMETHODIMP PageSite::OnStatusChange(DWORD dwFlags)
{
    // A page may report while it receives its objects, before there is a dialog, or after
    // WM_DESTROY has cleared the pointer.
    if (m_frame->dialog != nullptr && (dwFlags & PROPPAGESTATUS_DIRTY))
        EnableWindow(GetDlgItem(m_frame->dialog, kApplyId), TRUE);
    return S_OK;
}

INT_PTR FrameProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Null until WM_INITDIALOG stores it. Dialogs can get messages before that one, which is why
    // the other cases test it.
    auto* frame = reinterpret_cast<Frame*>(GetWindowLongPtrA(hwnd, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG: {
        frame = reinterpret_cast<Frame*>(lParam);
        SetWindowLongPtrA(hwnd, DWLP_USER, lParam);
        frame->dialog = hwnd;
        SetWindowTextA(hwnd, frame->caption.c_str());
        // Size the frame in pixels around the largest page.
        RECT window{};
        RECT client{};
        GetWindowRect(hwnd, &window);
        GetClientRect(hwnd, &client);
        const int wantWidth = frame->largest.cx + 16;
        const int wantHeight = frame->largest.cy + 80;
        // Outer size less client size is the border and caption, which is added to the wanted
        // client area. An outer 300 by 200 with a client of 284 by 161, wanting 266 by 180,
        // becomes 282 by 219.
        MoveWindow(hwnd, window.left, window.top, (window.right - window.left) - client.right + wantWidth,
                   (window.bottom - window.top) - client.bottom + wantHeight, FALSE);
        GetClientRect(hwnd, &client);
        // The pages are children of the dialog, not of the tab control, and lie over it as
        // siblings; WS_CLIPSIBLINGS keeps the tab from painting across them.
        frame->tab = CreateWindowExA(0, WC_TABCONTROLA, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 4, 4,
                                     client.right - 8, frame->largest.cy + 32, hwnd,
                                     reinterpret_cast<HMENU>(INT_PTR(kTabId)), nullptr, nullptr);
        for (size_t i = 0; i < frame->pages.size(); ++i) {
            TCITEMA item{};
            item.mask = TCIF_TEXT;
            item.pszText = frame->titles[i].data();
            SendMessageA(frame->tab, TCM_INSERTITEMA, WPARAM(i), reinterpret_cast<LPARAM>(&item));
            RECT r = frame->PageRect();
            frame->pages[i]->Activate(hwnd, &r, TRUE);
            frame->pages[i]->Show(SW_HIDE);
        }
        int buttonsTop = frame->largest.cy + 44;
        int right = client.right - 8;
        auto button = [&](const char* text, int id, int x, DWORD extra) {
            CreateWindowExA(0, "BUTTON", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | extra, x, buttonsTop, 75, 23,
                            hwnd, reinterpret_cast<HMENU>(INT_PTR(id)), nullptr, nullptr);
        };
        // Buttons are 75 wide and placed every 81 pixels from the right. With the minimum page
        // width of 250, right is 258 and they start at 15, 96 and 177.
        button("OK", IDOK, right - 3 * 81, BS_DEFPUSHBUTTON);
        button("Cancel", IDCANCEL, right - 2 * 81, 0);
        button("&Apply", kApplyId, right - 81, 0);
        EnableWindow(GetDlgItem(hwnd, kApplyId), FALSE);
        frame->ShowPage(0);
        return TRUE;
    }
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        if (frame != nullptr && hdr != nullptr && hdr->idFrom == kTabId && hdr->code == TCN_SELCHANGE)
            frame->ShowPage(int(SendMessageA(frame->tab, TCM_GETCURSEL, 0, 0)));
        return FALSE;
    }
    case WM_COMMAND:
        if (frame == nullptr)
            return FALSE;
        switch (LOWORD(wParam)) {
        case IDOK:
            frame->ApplyAll();
            EndDialog(hwnd, IDOK);
            return TRUE;
        case IDCANCEL:
            // Closes without applying; changes already written by the Apply button stay.
            EndDialog(hwnd, IDCANCEL);
            return TRUE;
        case kApplyId:
            frame->ApplyAll();
            return TRUE;
        default:
            return FALSE;
        }
    // The parent gets this message before its children are destroyed, so the pages can still take
    // down their windows in Deactivate.
    case WM_DESTROY:
        if (frame != nullptr) {
            for (IPropertyPage* p : frame->pages)
                p->Deactivate();
            frame->dialog = nullptr;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

// The position, locale and reserved arguments are ignored. OK and Cancel both return S_OK, so the
// caller cannot tell which one closed the frame.
HRESULT OleCreatePropertyFrame(HWND hwndOwner, UINT, UINT, LPCOLESTR lpszCaption, ULONG cObjects, LPUNKNOWN* ppUnk,
                               ULONG cPages, LPCLSID pPageClsID, LCID, DWORD, LPVOID)
{
    if (cPages == 0 || pPageClsID == nullptr || cObjects == 0 || ppUnk == nullptr)
        return E_INVALIDARG;
    Frame frame;
    frame.caption = platdshow::WideToUtf8(lpszCaption);
    HRESULT hr = S_OK;
    for (ULONG i = 0; i < cPages && SUCCEEDED(hr); ++i) {
        IPropertyPage* page = nullptr;
        hr = CoCreateInstance(pPageClsID[i], nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage,
                              reinterpret_cast<void**>(&page));
        if (FAILED(hr))
            break;
        // Stored before anything else can fail, so the clean-up loop at the end also covers a page
        // that rejects the objects.
        frame.pages.push_back(page);
        page->SetPageSite(&frame.site);
        hr = page->SetObjects(cObjects, ppUnk);
        PROPPAGEINFO info{};
        if (SUCCEEDED(hr) && SUCCEEDED(page->GetPageInfo(&info))) {
            frame.titles.push_back(platdshow::WideToUtf8(info.pszTitle));
            // GetPageInfo hands these strings over to the caller; CoTaskMemFree accepts null for
            // those a page leaves out.
            CoTaskMemFree(info.pszTitle);
            CoTaskMemFree(info.pszDocString);
            CoTaskMemFree(info.pszHelpFile);
            if (info.size.cx > frame.largest.cx)
                frame.largest.cx = info.size.cx;
            if (info.size.cy > frame.largest.cy)
                frame.largest.cy = info.size.cy;
        } else {
            // Keeps titles in step with pages, which FrameProc indexes together. A page whose
            // GetPageInfo alone fails still gets a tab, with an empty label.
            frame.titles.push_back(std::string());
        }
    }
    if (SUCCEEDED(hr)) {
        // Room for the three buttons at least.
        if (frame.largest.cx < 250)
            frame.largest.cx = 250;
        if (frame.largest.cy < 100)
            frame.largest.cy = 100;
        // The frame in dialog units, from the pages' size in pixels.
        LONG units = GetDialogBaseUnits();
        int bx = LOWORD(units) != 0 ? LOWORD(units) : 8;
        int by = HIWORD(units) != 0 ? HIWORD(units) : 16;
        // A dialog unit is a quarter of the base width and an eighth of the base height. With a
        // base of 8 by 16, a 250 by 100 page gives 274 * 4 / 8 = 137 and 180 * 8 / 16 = 90.
        // Rounding does no harm, as WM_INITDIALOG sets the size again in pixels.
        short cx = short((frame.largest.cx + 24) * 4 / bx);
        short cy = short((frame.largest.cy + 80) * 8 / by);
        INT_PTR result = PlatEmptyDialogBox(hwndOwner, cx, cy, FrameProc, reinterpret_cast<LPARAM>(&frame));
        if (result == -1)
            hr = E_FAIL;
    }
    // Runs after failures too. The site lives in the local Frame, so each page has to let go of it
    // before this function returns, even if someone else still holds the page.
    for (IPropertyPage* page : frame.pages) {
        page->SetObjects(0, nullptr);
        page->SetPageSite(nullptr);
        page->Release();
    }
    return hr;
}
