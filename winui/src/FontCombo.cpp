/*
 * Lists the fonts of the system in a sorted combo box and draws each item in its own font. Once
 * the window exists, LoadFonts enumerates the fonts and AddFont builds a heap CFontEntry for each
 * one, stored as the item's data. The item owns that entry: DeleteItem frees it when the item
 * goes, and ResetFonts frees what is left when the window is destroyed. Searches and selection
 * read the entries back through the item data.
 */
#include "zkwinui/FontCombo.h"

#include <cstring>
#include <new>

namespace {

// GetItemData reports failure as CB_ERR, which is -1, so this value must not be taken for a
// pointer.
constexpr ULONG_PTR kNoEntry = static_cast<ULONG_PTR>(-1);

// Zero stands for an item without an entry, which is how ResetFonts marks those it has freed.
CFontEntry* EntryOf(ULONG_PTR data)
{
    return data == 0 || data == kNoEntry ? nullptr : reinterpret_cast<CFontEntry*>(data);
}

int AddEnumeratedFont(const LOGFONTA* font, const TEXTMETRICA*, DWORD type, LPARAM param)
{
    // The enumeration hands over a whole ENUMLOGFONTEX; its LOGFONT comes first.
    auto* record = reinterpret_cast<ENUMLOGFONTEX*>(const_cast<LOGFONTA*>(font));
    reinterpret_cast<CFontCombo*>(param)->AddFont(record, type);
    // A nonzero result keeps the enumeration going; zero would end it after this font.
    return 1;
}

// Brings the result down to -1, 0 or 1, the values a WM_COMPAREITEM answer uses. The order is by
// byte value, so "Z" (90) comes before "a" (97), and null counts as empty text.
int Order(const char* a, const char* b)
{
    int r = std::strcmp(a ? a : "", b ? b : "");
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

} // namespace

BEGIN_MESSAGE_MAP(CFontCombo, CDrawComboBox)
    ON_WM_CREATE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CFontCombo::CFontCombo() = default;

CFontCombo::~CFontCombo()
{
    // Destroyed here, while the object is still a font combo, so that its
    // entries are freed.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this)
        DestroyWindow();
}

BOOL CFontCombo::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // OnCreate sets this flag if it runs during the base Create. Create loads the fonts itself
    // only when the flag is still clear, so they are loaded once either way.
    mCreateSeen = false;
    if (!CDrawComboBox::Create(dwStyle, rect, pParentWnd, nID))
        return FALSE;
    if (!mCreateSeen)
        LoadFonts();
    return TRUE;
}

BOOL CFontCombo::PreCreateWindow(CREATESTRUCT& cs)
{
    // Sorting is forced whatever style the caller asked for.
    cs.style |= CBS_SORT;
    return CDrawComboBox::PreCreateWindow(cs);
}

int CFontCombo::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    mCreateSeen = true;
    if (CDrawComboBox::OnCreate(lpCreateStruct) == -1)
        return -1;
    LoadFonts();
    return 0;
}

void CFontCombo::OnDestroy()
{
    // Comes before the base handler, while the window can still answer the messages that read and
    // clear the items.
    ResetFonts();
    CDrawComboBox::OnDestroy();
}

CFontEntry* CFontCombo::EntryAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return EntryOf(GetItemData(index));
}

void CFontCombo::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    CDrawComboBox::DrawItem(lpDrawItemStruct);
    if (!lpDrawItemStruct)
        return;
    CFontEntry* entry = EntryOf(lpDrawItemStruct->itemData);
    CDC* dc = CDC::FromHandle(lpDrawItemStruct->hDC);
    if (!entry || !dc)
        return;
    // The entry's lfHeight is read here as tenths of a point, which is the unit AddFont stores.
    CFont font;
    if (!font.CreatePointFontIndirect(entry->GetFontInfo()))
        return;
    CFont* previous = dc->SelectObject(&font);
    RECT rect = lpDrawItemStruct->rcItem;
    dc->DrawText(entry->GetFontName(), &rect, DT_VCENTER);
    // The old font goes back into the device context first, so that the new one is no longer
    // selected when it is deleted.
    dc->SelectObject(previous);
    font.DeleteObject();
}

int CFontCombo::CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct)
{
    if (!lpCompareItemStruct)
        return 0;
    auto name = [](UINT id, ULONG_PTR data) -> CString {
        // An ID of -1 marks an item that is not in the list yet. Its data is then the text pointer
        // given to CB_ADDSTRING, not an entry, and must be read as a string.
        if (id == static_cast<UINT>(-1))
            return CString(reinterpret_cast<const char*>(data));
        CFontEntry* entry = EntryOf(data);
        return entry ? entry->GetFontName() : CString();
    };
    CString first = name(lpCompareItemStruct->itemID1, lpCompareItemStruct->itemData1);
    CString second = name(lpCompareItemStruct->itemID2, lpCompareItemStruct->itemData2);
    return Order(first, second);
}

void CFontCombo::DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct)
{
    // Item data already cleared by ResetFonts yields null here, so the entry is not freed twice.
    if (lpDeleteItemStruct)
        delete EntryOf(lpDeleteItemStruct->itemData);
    CDrawComboBox::DeleteItem(lpDeleteItemStruct);
}

void CFontCombo::LoadFonts()
{
    if (!::IsWindow(m_hWnd))
        return;
    CClientDC dc(this);
    LOGFONT font{};
    // DEFAULT_CHARSET with no face name asks for the fonts of every character set. One face can
    // therefore arrive several times, once for each set it supports, which is why the searches
    // take a character set too.
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfPitchAndFamily = 0;
    ::EnumFontFamiliesEx(dc.GetSafeHdc(), &font, &AddEnumeratedFont, reinterpret_cast<LPARAM>(this), 0);
}

void CFontCombo::AddFont(ENUMLOGFONTEX* font, unsigned long type)
{
    if (!font || !::IsWindow(m_hWnd))
        return;
    // In tenths of a point, 90 means 9 points. Width 0 lets the system choose a width that suits
    // the height. The record is adjusted before the entry is built from it.
    font->elfLogFont.lfHeight = 90;
    font->elfLogFont.lfWidth = 0;
    font->elfLogFont.lfWeight = FW_NORMAL;
    CFontEntry* entry = new (std::nothrow) CFontEntry(*font, type);
    if (!entry)
        return;
    CString name = entry->GetFontName();
    int index = static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(name))));
    // CB_ERR and CB_ERRSPACE are both negative. No item has taken the entry over at this point, so
    // it has to be freed here.
    if (index < 0) {
        delete entry;
        return;
    }
    SetItemDataPtr(index, entry);
}

void CFontCombo::ResetFonts()
{
    if (!::IsWindow(m_hWnd))
        return;
    // Each entry goes here; the items then tell DeleteItem of no entry.
    for (int i = GetCount() - 1; i >= 0; --i) {
        delete EntryOf(GetItemData(i));
        SetItemData(i, 0);
    }
    ResetContent();
}

LOGFONT* CFontCombo::GetFontInfo(int index)
{
    CFontEntry* entry = EntryAt(index);
    return entry ? entry->GetFontInfo() : nullptr;
}

// Finds the first item that matches in both face and character set, with case counting, or gives
// -1.
int CFontCombo::GetFontIndex(const char* face, unsigned char charSet)
{
    if (!face || !::IsWindow(m_hWnd))
        return -1;
    int count = GetCount();
    for (int i = 0; i < count; ++i) {
        CFontEntry* entry = EntryAt(i);
        if (!entry)
            continue;
        const LOGFONT* font = entry->GetFontInfo();
        // The comparison stops at the field's size because the stored face may fill it without a
        // terminating zero. The length test then turns down a longer face that merely starts with
        // the stored one.
        if (font->lfCharSet == charSet && std::strncmp(font->lfFaceName, face, sizeof(font->lfFaceName)) == 0 &&
            std::strlen(face) < sizeof(font->lfFaceName))
            return i;
    }
    return -1;
}

LOGFONT* CFontCombo::GetFontInfo(const char* face, unsigned char charSet)
{
    // A failed search passes -1 on, which EntryAt turns into a null result.
    return GetFontInfo(GetFontIndex(face, charSet));
}

int CFontCombo::SelectFont(const char* face, unsigned char charSet)
{
    int index = GetFontIndex(face, charSet);
    // When the face was not found, the index is -1 and this clears the selection.
    SetCurSel(index);
    return index;
}

LOGFONT* CFontCombo::GetSelectedFontInfo()
{
    if (!::IsWindow(m_hWnd))
        return nullptr;
    return GetFontInfo(GetCurSel());
}
