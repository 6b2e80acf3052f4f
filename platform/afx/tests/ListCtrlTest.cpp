// CListCtrl and CHeaderCtrl over the list view: the insertion overloads,
// texts and data, the selection walk, reflected notices and the header.
#include "plat/afx.h"

#include "DialogTemplate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ListCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent_.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300,
                                     nullptr, nullptr));
    }
    void TearDown() override
    {
        // The windows go first and their pending messages are handled; only then does the lock and
        // unlock pair free the temporary wrapper objects.
        parent_.DestroyWindow();
        PlatPumpMessages();
        AfxLockTempMaps();
        AfxUnlockTempMaps();
    }
    CWnd parent_;
};

TEST_F(ListCtrlTest, InsertionOverloadsKeepTextsImagesDataAndStates)
{
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT, CRect(0, 0, 340, 200), &parent_, 10));
    EXPECT_EQ(list.InsertColumn(0, "Component", LVCFMT_LEFT, 240), 0);
    EXPECT_EQ(list.InsertColumn(1, "Version", LVCFMT_RIGHT, 80), 1);
    EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 2);

    EXPECT_EQ(list.InsertItem(0, "zkbase"), 0);
    EXPECT_EQ(list.InsertItem(1, "zkwinui", 4), 1);
    // Inserting at 0 moves the earlier rows down: "zkbase" is now row 1 and "zkwinui" row 2. The
    // mask has no LVIF_IMAGE, so the 0 for the image is not applied, while the last argument
    // becomes the item data.
    EXPECT_EQ(list.InsertItem(LVIF_TEXT | LVIF_PARAM | LVIF_STATE, 0, "zkmedia", LVIS_SELECTED, LVIS_SELECTED, 0, 99),
              0);
    LVITEM item{};
    item.mask = LVIF_TEXT;
    // An index past the end appends: with three rows present, 100 becomes 3.
    item.iItem = 100;
    item.pszText = const_cast<char*>("last");
    EXPECT_EQ(list.InsertItem(&item), 3);
    EXPECT_EQ(list.GetItemCount(), 4);

    EXPECT_TRUE(list.SetItemText(1, 1, "2.3"));
    EXPECT_STREQ(list.GetItemText(1, 1), "2.3");
    EXPECT_STREQ(list.GetItemText(0, 0), "zkmedia");
    EXPECT_STREQ(list.GetItemText(9, 0), "") << "no such item";
    std::string longText(1000, 'x');
    EXPECT_TRUE(list.SetItemText(3, 1, longText.c_str()));
    EXPECT_EQ(std::string(list.GetItemText(3, 1)), longText) << "the buffer grows to the text";
    // Room for three characters and the terminator, so the 1000-character text is cut and the
    // returned count is 3.
    char small[4];
    EXPECT_EQ(list.GetItemText(3, 1, small, sizeof small), 3);
    EXPECT_STREQ(small, "xxx");

    EXPECT_EQ(list.GetItemData(0), 99u);
    EXPECT_TRUE(list.SetItemData(2, 1234));
    EXPECT_EQ(list.GetItemData(2), 1234u);
    EXPECT_EQ(list.GetItemState(0, LVIS_SELECTED), static_cast<UINT>(LVIS_SELECTED));
    LVITEM got{};
    got.mask = LVIF_IMAGE;
    // Row 2 is "zkwinui", which was inserted with image 4 at row 1 before "zkmedia" pushed it
    // down.
    got.iItem = 2;
    ASSERT_TRUE(list.GetItem(&got));
    EXPECT_EQ(got.iImage, 4);

    LVCOLUMN column{};
    // The mask selects which fields GetColumn fills in; the others are not asked for.
    column.mask = LVCF_WIDTH | LVCF_FMT;
    ASSERT_TRUE(list.GetColumn(1, &column));
    EXPECT_EQ(column.cx, 80);
    EXPECT_EQ(column.fmt, LVCFMT_RIGHT);
    EXPECT_TRUE(list.SetColumnWidth(1, 90));
    EXPECT_EQ(list.GetColumnWidth(1), 90);
    EXPECT_TRUE(list.DeleteColumn(1));
    EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 1);
    EXPECT_TRUE(list.DeleteItem(0));
    EXPECT_TRUE(list.DeleteAllItems());
    EXPECT_EQ(list.GetItemCount(), 0);
}

TEST_F(ListCtrlTest, SelectedPositionsWalkTheSelectionInOrder)
{
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &parent_, 11));
    list.InsertColumn(0, "Name", LVCFMT_LEFT, 100);
    for (int i = 0; i < 5; ++i)
        list.InsertItem(i, "row");
    EXPECT_EQ(list.GetFirstSelectedItemPosition(), nullptr);
    EXPECT_TRUE(list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED));
    // The last argument is the mask of bits to change and the one before it their new values.
    // Focus is separate from selection, and row 3 gets both.
    EXPECT_TRUE(list.SetItemState(3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED));
    std::vector<int> walked;
    // The position is a token, not an index: GetNextSelectedItem returns the row it stands for and
    // advances it, leaving null after the last selected row.
    for (POSITION pos = list.GetFirstSelectedItemPosition(); pos;)
        walked.push_back(list.GetNextSelectedItem(pos));
    EXPECT_EQ(walked, (std::vector<int>{1, 3}));
    EXPECT_EQ(list.GetSelectedCount(), 2u);
    // The search begins after the given index, so -1 includes row 0.
    EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 3);
    // Index -1 addresses every row. Value 0 under the LVIS_SELECTED mask clears the selection and
    // leaves the focus bit alone.
    EXPECT_TRUE(list.SetItemState(-1, 0, LVIS_SELECTED));
    EXPECT_EQ(list.GetFirstSelectedItemPosition(), nullptr);

    EXPECT_EQ(list.GetExtendedStyle(), 0u);
    // The return value is the style in force before the call: 0 here, and on the next call the
    // pair set by this one.
    EXPECT_EQ(list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES), 0u);
    EXPECT_EQ(list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES),
              static_cast<DWORD>(LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES));
    EXPECT_FALSE(list.GetCheck(2));
    EXPECT_TRUE(list.SetCheck(2));
    EXPECT_TRUE(list.GetCheck(2));
    EXPECT_TRUE(list.SetCheck(2, FALSE));
    EXPECT_FALSE(list.GetCheck(2));

    CRect cell;
    // Taking the point from the control's own layout keeps the hit test independent of font and
    // row height.
    ASSERT_TRUE(list.GetSubItemRect(2, 0, LVIR_LABEL, cell));
    UINT flags = 0;
    EXPECT_EQ(list.HitTest(cell.CenterPoint(), &flags), 2);
    EXPECT_EQ(flags, static_cast<UINT>(LVHT_ONITEMLABEL));
}

// Sorts itself by the clicked column, as report lists do.
class CSortingList : public CListCtrl {
public:
    // Column to sort by, -1 until a header is clicked. Compare reads it through the list pointer,
    // so OnColumnClick sets it before calling SortItems.
    int clicked = -1;
    void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult)
    {
        clicked = reinterpret_cast<NMLISTVIEW*>(pNMHDR)->iSubItem;
        // SortItems passes the comparison the data of two items, not their indices, so each row
        // first gets its current index as data. This is repeated on every click because a sort
        // carries the data along with the rows.
        for (int i = 0; i < GetItemCount(); ++i)
            SetItemData(i, static_cast<DWORD_PTR>(i));
        SortItems(&Compare, reinterpret_cast<DWORD_PTR>(this));
        *pResult = 0;
    }
    // Static because the list view calls it as a plain function; self is the pointer given to
    // SortItems. The texts compare as strings, not numbers, so "10" would sort before "9".
    static int CALLBACK Compare(LPARAM a, LPARAM b, LPARAM self)
    {
        CSortingList* list = reinterpret_cast<CSortingList*>(self);
        CString x = list->GetItemText(static_cast<int>(a), list->clicked);
        CString y = list->GetItemText(static_cast<int>(b), list->clicked);
        return x.Compare(y);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSortingList, CListCtrl)
    ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, OnColumnClick)
END_MESSAGE_MAP()

TEST_F(ListCtrlTest, AReflectedColumnClickLetsTheControlSortItself)
{
    CSortingList list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &parent_, 12));
    list.InsertColumn(0, "Name", LVCFMT_LEFT, 100);
    list.InsertColumn(1, "Size", LVCFMT_LEFT, 100);
    // Ordered by the second column the names read c, a, b; ordered by the first they would read a,
    // b, c. The result therefore shows which column was used.
    const char* rows[][2] = {{"b", "3"}, {"c", "1"}, {"a", "2"}};
    for (int i = 0; i < 3; ++i) {
        list.InsertItem(i, rows[i][0]);
        list.SetItemText(i, 1, rows[i][1]);
    }
    CHeaderCtrl* header = list.GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(list.GetHeaderCtrl(), header);
    CRect caption;
    ASSERT_TRUE(header->GetItemRect(1, caption));
    // The rectangle is in the header's client coordinates, so the click goes to the header window.
    // The header notifies the list, the list sends LVN_COLUMNCLICK to its parent, and reflection
    // brings that back to OnColumnClick.
    PlatClickWindow(header->m_hWnd, caption.CenterPoint().x, caption.CenterPoint().y, PLAT_BUTTON_LEFT);
    PlatPumpMessages();
    EXPECT_EQ(list.clicked, 1);
    EXPECT_STREQ(list.GetItemText(0, 0), "c");
    EXPECT_STREQ(list.GetItemText(1, 0), "a");
    EXPECT_STREQ(list.GetItemText(2, 0), "b");
}

TEST_F(ListCtrlTest, ImageListsGoInAndComeBackAsTheirObjects)
{
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &parent_, 14));
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32, 2, 2));
    // SetImageList returns the list that was set before, which is null the first time.
    EXPECT_EQ(list.SetImageList(&images, LVSIL_SMALL), nullptr);
    EXPECT_EQ(list.GetImageList(LVSIL_SMALL), &images);
    EXPECT_EQ(list.GetImageList(LVSIL_NORMAL), nullptr);
    EXPECT_EQ(list.SetImageList(nullptr, LVSIL_SMALL), &images);
    CHeaderCtrl* header = list.GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->SetImageList(&images), nullptr);
    EXPECT_EQ(header->GetImageList(), &images);
    // images is declared after list and is therefore destroyed first; without this call the window
    // would still exist at that moment.
    list.DestroyWindow(); // before the list it was given goes
}

TEST_F(ListCtrlTest, TheHeaderObjectFollowsTheListWindow)
{
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &parent_, 13));
    CHeaderCtrl* header = list.GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    // Kept as a plain handle, so the check after DestroyWindow does not go through the header
    // object.
    HWND first = header->m_hWnd;
    EXPECT_TRUE(header->IsKindOf(RUNTIME_CLASS(CHeaderCtrl)));
    list.DestroyWindow();
    EXPECT_FALSE(::IsWindow(first));
    ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT, CRect(0, 0, 300, 200), &parent_, 13));
    CHeaderCtrl* again = list.GetHeaderCtrl();
    ASSERT_NE(again, nullptr);
    // A new list window has a new header, so the object must wrap the window that LVM_GETHEADER
    // names now and not the destroyed one.
    EXPECT_NE(again->m_hWnd, first);
    EXPECT_EQ(again->m_hWnd, reinterpret_cast<HWND>(list.SendMessage(LVM_GETHEADER)));
}

} // namespace

namespace {

// A dialog whose controls are created from the template. The two members start without windows and
// get them in DoDataExchange, after which OnInitDialog can fill them.
class CComponentsDialog : public CDialog {
public:
    CListCtrl m_components;
    CIPAddressCtrl m_address;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, 10039, m_components);
        DDX_Control(pDX, 10079, m_address);
    }
    BOOL OnInitDialog() override
    {
        // Must come first: the base class runs the data exchange that attaches the members, and
        // before that there is no window to take the columns or the address.
        CDialog::OnInitDialog();
        m_components.InsertColumn(0, "Component", LVCFMT_LEFT, 240);
        m_components.InsertColumn(1, "Version", LVCFMT_LEFT, 80);
        m_components.InsertItem(0, "zkbase");
        m_components.SetItemText(0, 1, "2.3.0.0");
        m_address.SetAddress(127, 0, 0, 1);
        // TRUE leaves the choice of the initial focus to the dialog manager.
        return TRUE;
    }
};

TEST(ListCtrlDialogTest, TemplateControlsAttachThroughDataExchange)
{
    DialogTemplate tmpl(WS_POPUP | WS_CAPTION, 0, 0, 278, 202, "About");
    // The IDs must equal those in DoDataExchange, because DDX_Control finds the windows by them.
    tmpl.Item(WC_LISTVIEWA, "", 10039, LVS_REPORT | WS_BORDER | WS_TABSTOP, 7, 102, 264, 66)
        .Item(WC_IPADDRESSA, "", 10079, WS_TABSTOP, 7, 180, 100, 13);
    CComponentsDialog dlg;
    // OnInitDialog has run by the time this returns, so the row and the address can be checked at
    // once.
    ASSERT_TRUE(dlg.CreateIndirect(reinterpret_cast<LPCDLGTEMPLATE>(tmpl.get())));
    EXPECT_EQ(dlg.m_components.m_hWnd, ::GetDlgItem(dlg.m_hWnd, 10039));
    EXPECT_EQ(dlg.m_components.GetItemCount(), 1);
    EXPECT_STREQ(dlg.m_components.GetItemText(0, 1), "2.3.0.0");
    ASSERT_NE(dlg.m_components.GetHeaderCtrl(), nullptr);
    EXPECT_EQ(dlg.m_components.GetHeaderCtrl()->GetItemCount(), 2);
    HFONT font = reinterpret_cast<HFONT>(dlg.SendMessage(WM_GETFONT));
    EXPECT_EQ(reinterpret_cast<HFONT>(dlg.m_components.SendMessage(WM_GETFONT)), font) << "the dialog's font";
    DWORD address = 0;
    EXPECT_EQ(dlg.m_address.GetAddress(address), 4);
    EXPECT_EQ(address, 0x7F000001u);
    dlg.DestroyWindow();
    // This test has no fixture, so it drains the messages and frees the temporary objects itself.
    PlatPumpMessages();
    AfxLockTempMaps();
    AfxUnlockTempMaps();
}

} // namespace
