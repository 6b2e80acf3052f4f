// CComboBox over the real combo box: the wrapper's calls, and the index
// exchange of a dialog whose combo is chosen from by keys.
#include "plat/afx.h"
#include "plat/user/combobox.h"
#include "plat/user/keyboard.h"

#include "ClassicDialogTemplate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int IDC_PICK = 300;
constexpr int IDC_NOTE = 301;
constexpr int IDC_SIZE = 302;

// A dialog template with a drop-down list (the predefined class by its
// ordinal), an edit and a drop-down combo.
ClassicDialogTemplate PickTemplate()
{
    // The items are added in tab order: the list, the edit, then the combo with its own field. The
    // tab test below relies on this order.
    ClassicDialogTemplate t(WS_POPUP | WS_CAPTION, 0, 0, 160, 90, "");
    t.Item(0x0085, "", IDC_PICK, WS_TABSTOP | CBS_DROPDOWNLIST, 5, 5, 100, 70)
        .Item(0x0081, "", IDC_NOTE, WS_TABSTOP, 5, 30, 100, 12)
        .Item(0x0085, "", IDC_SIZE, WS_TABSTOP | CBS_DROPDOWN, 5, 50, 100, 70);
    return t;
}

class CPickDialog : public CDialog {
public:
    CComboBox m_pick;
    // Goes in as the index to select when the dialog opens and comes back as the index chosen.
    int m_index = 1;

protected:
    BOOL OnInitDialog() override
    {
        // The strings must be in the list before the base class runs. Its OnInitDialog() performs
        // the first data exchange, which selects m_index and would find an empty list otherwise.
        for (const char* s : {"Microphone", "Line In", "Stereo Mix", "Aux"})
            ::SendDlgItemMessageA(m_hWnd, IDC_PICK, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        return CDialog::OnInitDialog();
    }
    void DoDataExchange(CDataExchange* pDX) override
    {
        // Attaches m_pick to the dialog's control during the first exchange, so a test can use the
        // wrapper once the dialog exists.
        DDX_Control(pDX, IDC_PICK, m_pick);
        DDX_CBIndex(pDX, IDC_PICK, m_index);
    }
};

// The dialog hook is a plain function pointer and cannot carry captures, so the test's lambda is
// kept here and called through Shown().
std::function<void(HWND)> g_shown;

void Shown(HWND hWnd)
{
    // Tests that set no action leave this empty, and calling an empty std::function would throw.
    if (g_shown)
        g_shown(hWnd);
}

class ComboBoxClassTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_old = PlatSetDialogHook(&Shown);
    }
    void TearDown() override
    {
        PlatSetDialogHook(m_old);
        // The stored lambda refers to locals of the test that has ended, so it must not stay
        // callable.
        g_shown = nullptr;
        AfxUnlockTempMaps(); // the idle processing that frees temporary objects
    }
    LPCDLGTEMPLATE Template() const { return m_tmpl.get(); }

    ClassicDialogTemplate m_tmpl = PickTemplate();
    PLATDIALOGHOOK m_old = nullptr;
};

TEST_F(ComboBoxClassTest, IndexExchangeReadsWhatTheKeysChose)
{
    // Enter and Esc while the list is open only close the list; the next
    // Enter is the dialog's.
    struct Case {
        const char* name;
        int start;
        std::vector<UINT> keys;
        int want;
    } cases[] = {
        {"enter closes the list", 1, {VK_F4, VK_DOWN, VK_RETURN, VK_DOWN, VK_RETURN}, 3},
        {"escape closes the list", 0, {VK_F4, VK_ESCAPE, VK_DOWN, VK_RETURN}, 1},
        {"keys without opening", 2, {VK_UP, VK_UP, VK_RETURN}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPickDialog dlg;
        dlg.m_index = c.start;
        ASSERT_TRUE(dlg.InitModalIndirect(Template()));
        // DoModal() does not return until the dialog ends, so the checks and key presses are set
        // up beforehand and run from the hook.
        g_shown = [&dlg, &c](HWND hWnd) {
            HWND pick = ::GetDlgItem(hWnd, IDC_PICK);
            EXPECT_EQ(dlg.m_pick.m_hWnd, pick);
            // The first exchange has already taken place here: the wrapper is attached and the
            // start index is selected.
            EXPECT_EQ(dlg.m_pick.GetCurSel(), c.start);
            ::SetFocus(pick);
            for (UINT vk : c.keys)
                PlatPressKey(vk);
        };
        EXPECT_EQ(dlg.DoModal(), IDOK);
        // Ending with OK runs the exchange in the other direction, which stores the selected index
        // in m_index.
        EXPECT_EQ(dlg.m_index, c.want);
    }
}

TEST_F(ComboBoxClassTest, TabMovesThroughTheDropDownField)
{
    CPickDialog dlg;
    ASSERT_TRUE(dlg.CreateIndirect(Template()));
    HWND note = ::GetDlgItem(dlg.m_hWnd, IDC_NOTE);
    HWND size = ::GetDlgItem(dlg.m_hWnd, IDC_SIZE);
    // The drop-down combo contains an edit of its own. The focus rests in that inner window and
    // not on the combo's handle.
    HWND field = ::GetDlgItem(size, PLAT_COMBO_EDIT_ID);
    ::SetWindowTextA(size, "12");
    ::SetFocus(note);
    // Builds the Tab key message for the focused window and hands it to the dialog's keyboard
    // handling. Shift is set as key state, not sent as a message, and is released again after
    // every call.
    auto tab = [&dlg](bool back) {
        if (back)
            PlatSetKeyState(VK_SHIFT, TRUE);
        MSG msg{::GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
        EXPECT_TRUE(::IsDialogMessageA(dlg.m_hWnd, &msg));
        PlatSetKeyState(VK_SHIFT, FALSE);
    };
    tab(false);
    EXPECT_EQ(::GetFocus(), field);
    // Tabbing into the field selects its whole text. For "12" that is start 0 in the low word and
    // end 2 in the high word.
    EXPECT_EQ(::SendMessageA(size, CB_GETEDITSEL, 0, 0), MAKELONG(0, 2));
    // The combo is the last item, so Tab wraps round to the first one.
    tab(false);
    EXPECT_EQ(::GetFocus(), dlg.m_pick.m_hWnd);
    tab(true);
    EXPECT_EQ(::GetFocus(), field);
    // Stepping back from the inner field must leave the combo as a whole and reach the edit before
    // it.
    tab(true);
    EXPECT_EQ(::GetFocus(), note);
    dlg.DestroyWindow();
}

TEST_F(ComboBoxClassTest, OutOfRangeIndexClearsTheSelection)
{
    CPickDialog dlg;
    // The list has four strings, so 9 is beyond the last index, 3.
    dlg.m_index = 9;
    ASSERT_TRUE(dlg.CreateIndirect(Template()));
    EXPECT_EQ(dlg.m_pick.GetCurSel(), CB_ERR);
    CString text;
    dlg.m_pick.GetWindowText(text);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_TRUE(dlg.UpdateData(TRUE));
    // With nothing selected the exchange stores -1, which replaces the 9 that was put in.
    EXPECT_EQ(dlg.m_index, -1);
    dlg.m_pick.SetCurSel(1);
    dlg.m_pick.GetWindowText(text);
    EXPECT_STREQ("Line In", text);
    dlg.m_pick.SetCurSel(2);
    EXPECT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.m_index, 2);
    dlg.DestroyWindow();
}

TEST_F(ComboBoxClassTest, WrapperReachesTheFieldAndTheList)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200,
                                nullptr, nullptr));
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_SORT, CRect(5, 5, 150, 120), &parent, 12));
    EXPECT_EQ(0, combo.AddString("pear"));
    // The list is sorted: "pear" went to index 0 as the first string, then "apple" takes 0 and
    // moves it to 1.
    EXPECT_EQ(0, combo.AddString("apple"));
    int marker = 0;
    EXPECT_NE(CB_ERR, combo.SetItemDataPtr(1, &marker));
    EXPECT_EQ(&marker, combo.GetItemDataPtr(1));
    CString text;
    combo.GetLBText(1, text);
    EXPECT_STREQ("pear", text);
    // The text still holds "pear" from the call before, so an index out of range must empty it.
    combo.GetLBText(7, text);
    EXPECT_TRUE(text.IsEmpty());
    // A start of -1 searches from the top, and the match is on the beginning of the string without
    // regard to case.
    EXPECT_EQ(1, combo.SelectString(-1, "PE"));
    combo.GetWindowText(text);
    EXPECT_STREQ("pear", text);

    // An end of -1 means the end of the text. For "pear" this selects characters 1 to 4, "ear",
    // which is pasted in front below.
    combo.SetEditSel(1, -1);
    EXPECT_EQ(static_cast<DWORD>(MAKELONG(1, 4)), combo.GetEditSel());
    combo.Copy();
    combo.SetEditSel(0, 0);
    combo.Paste();
    combo.GetWindowText(text);
    EXPECT_STREQ("earpear", text);

    combo.ShowDropDown();
    EXPECT_TRUE(combo.GetDroppedState());
    combo.ShowDropDown(FALSE);
    EXPECT_FALSE(combo.GetDroppedState());
    // The dropped list is as wide as the control: 150 - 5 = 145.
    EXPECT_EQ(145, combo.GetDroppedWidth());
    EXPECT_TRUE(combo.IsKindOf(RUNTIME_CLASS(CComboBox)));
    parent.DestroyWindow();
}

// Sorted owner-drawn items without strings: the combo orders them by its
// own CompareItem and hears of each removal through DeleteItem, both
// reflected from the parent.
class CNumberCombo : public CComboBox {
public:
    std::vector<ULONG_PTR> deleted;
    int compares = 0;

    int CompareItem(LPCOMPAREITEMSTRUCT cis) override
    {
        ++compares;
        EXPECT_EQ(cis->hwndItem, m_hWnd);
        // The first item is the one being inserted, which has no index yet, so its id is -1.
        EXPECT_EQ(cis->itemID1, static_cast<UINT>(-1));
        // Compares instead of subtracting because the data is unsigned: 10 - 20 would wrap round
        // to a huge value.
        return cis->itemData1 < cis->itemData2 ? -1 : (cis->itemData1 > cis->itemData2 ? 1 : 0);
    }
    void DeleteItem(LPDELETEITEMSTRUCT dis) override
    {
        EXPECT_EQ(dis->hwndItem, m_hWnd);
        deleted.push_back(dis->itemData);
    }
};

TEST_F(ComboBoxClassTest, OwnerDrawnItemsAreOrderedAndReleasedByTheControl)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr));
    CNumberCombo combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_SORT, CRect(5, 5, 150, 120),
                             &parent, 14));
    // Without CBS_HASSTRINGS the lParam of CB_ADDSTRING is the item's data itself. It is sent as a
    // raw message because the value is a number and not a string.
    for (ULONG_PTR v : {30u, 10u, 20u})
        ::SendMessageA(combo.m_hWnd, CB_ADDSTRING, 0, static_cast<LPARAM>(v));
    EXPECT_GT(combo.compares, 0);
    ASSERT_EQ(3, combo.GetCount());
    EXPECT_EQ(10u, combo.GetItemData(0));
    EXPECT_EQ(20u, combo.GetItemData(1));
    EXPECT_EQ(30u, combo.GetItemData(2));

    combo.DeleteString(1);
    EXPECT_EQ(std::vector<ULONG_PTR>({20u}), combo.deleted);
    // The window is destroyed while the C++ object still exists, so the notices for the remaining
    // items reach the override. They arrive from the last item to the first: 30, then 10.
    combo.DestroyWindow();
    EXPECT_EQ(std::vector<ULONG_PTR>({20u, 30u, 10u}), combo.deleted);
    parent.DestroyWindow();
}

TEST_F(ComboBoxClassTest, PointFontIndirectKeepsTheDescriptionAndScalesTheHeight)
{
    LOGFONT lf{};
    // The height is in tenths of a point: 90 is 9 points, and 9 * 96 / 72 gives 12 pixels. The
    // result is negative because that form states the character height without internal leading.
    lf.lfHeight = 90;
    lf.lfWeight = FW_BOLD;
    lf.lfCharSet = ANSI_CHARSET;
    strcpy(lf.lfFaceName, "Arial");
    CFont font;
    ASSERT_TRUE(font.CreatePointFontIndirect(&lf));
    LOGFONT got{};
    font.GetLogFont(&got);
    EXPECT_EQ(-12, got.lfHeight); // 9 points at 96 pixels per inch
    EXPECT_EQ(FW_BOLD, got.lfWeight);
    EXPECT_STREQ("Arial", got.lfFaceName);
    CFont none;
    EXPECT_FALSE(none.CreatePointFontIndirect(nullptr));
}

} // namespace
