/*
 * Offers common font sizes in a combo box and can also show a size that is not among them.
 * Creation loads the list and selects mSize, which starts at 12 and is replaced by SetSize.
 * GetSize reads the text in the box instead of mSize, so it follows what the box shows.
 */
#include "zkwinui/FontSizeCombo.h"

#include <cstdlib>

BEGIN_MESSAGE_MAP(CFontSizeCombo, CComboBox)
    ON_WM_CREATE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CFontSizeCombo::CFontSizeCombo() : mSize(12) {}

CFontSizeCombo::~CFontSizeCombo() = default;

BOOL CFontSizeCombo::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // Cleared first so that Create can tell whether OnCreate ran and filled the list; a second
    // fill would double the sizes.
    mCreateSeen = false;
    if (!CComboBox::Create(dwStyle, rect, pParentWnd, nID))
        return FALSE;
    if (!mCreateSeen) {
        LoadSizes();
        Select(mSize);
    }
    return TRUE;
}

BOOL CFontSizeCombo::PreCreateWindow(CREATESTRUCT& cs) { return CComboBox::PreCreateWindow(cs); }

int CFontSizeCombo::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    mCreateSeen = true;
    if (CComboBox::OnCreate(lpCreateStruct) == -1)
        return -1;
    LoadSizes();
    Select(mSize);
    return 0;
}

void CFontSizeCombo::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    CComboBox::DrawItem(lpDrawItemStruct);
    if (!lpDrawItemStruct)
        return;
    CDC* dc = CDC::FromHandle(lpDrawItemStruct->hDC);
    if (!dc)
        return;
    CString text;
    int item = static_cast<int>(lpDrawItemStruct->itemID);
    // An item ID of -1 means there is no list item to draw, so the size last set is drawn instead.
    if (item == -1)
        text.Format("%d", mSize);
    else
        GetLBText(item, text);
    RECT rect = lpDrawItemStruct->rcItem;
    dc->DrawText(text, &rect, DT_VCENTER);
}

void CFontSizeCombo::LoadSizes()
{
    for (const char* size :
         {"8", "9", "10", "11", "12", "13", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"})
        AddString(size);
}

void CFontSizeCombo::SetSize(int size)
{
    mSize = size;
    Select(size);
}

int CFontSizeCombo::GetSize() const
{
    CString text;
    GetWindowText(text);
    // Text that does not start with a number gives 0.
    return std::atoi(text);
}

void CFontSizeCombo::Select(int size)
{
    CString text;
    text.Format("%d", size);
    if (SelectString(-1, text) != CB_ERR)
        return;
    // A size such as 15 has no item to select. Clearing the selection also empties the text field,
    // so the text has to be written afterwards.
    SetCurSel(-1);
    SetWindowText(text);
}
