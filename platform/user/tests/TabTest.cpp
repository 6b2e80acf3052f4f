// The tab control: items, the selection and its cancelable notices on
// clicks and keys, the page rectangle, and the raised selected tab.
#include "plat/gdi.h"
#include "plat/user.h"

#include "CommonControlsTestSupport.h"
#include "UserTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The tab is created with this child id, and the hook on the parent compares idFrom with it, so a
// WM_NOTIFY from another control never reaches the recorded lists.
constexpr int kTabId = 60;

// Each test gets a fresh parent with one empty tab control. Tests drive it with messages or
// simulated input; its WM_NOTIFY goes to the parent, where a hook logs the code and answers
// TCN_SELCHANGING according to refuse_. Simulated input has to be pumped before notices_, keys_ or
// the selection are checked.
class TabTest : public UserTest {
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        parent_ = Top(0, 0, 320, 240);
        // The hook goes in before the tab exists, so even a notice sent during creation would be
        // logged. Returning false leaves the message to its usual handling; returning true makes
        // *result the answer.
        Recorder::Get().On(parent_, [this](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT* result) {
            if (msg != WM_NOTIFY)
                return false;
            const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
            if (hdr->idFrom != kTabId)
                return false;
            notices_.push_back(hdr->code);
            // TRUE as the answer to this notice keeps the old selection, FALSE lets the change go
            // on. It is the one notice whose result matters, hence the one path that returns true.
            if (hdr->code == TCN_SELCHANGING) {
                // The control is asked from inside its own notice, while it still waits for the
                // answer. This catches a control that moves the selection first and asks
                // afterwards.
                selAtChanging_ = static_cast<int>(SendMessageA(hdr->hwndFrom, TCM_GETCURSEL, 0, 0));
                *result = refuse_ ? TRUE : FALSE;
                return true;
            }
            // The NMHDR is the first member of NMTCKEYDOWN, so the same lParam can be read as the
            // larger record, but just for this code.
            if (hdr->code == TCN_KEYDOWN)
                keys_.push_back(reinterpret_cast<const NMTCKEYDOWN*>(lParam)->wVKey);
            return false;
        });
        tab_ = CreateWindowExA(0, WC_TABCONTROL, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 10, 10, 300, 200,
                               parent_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTabId)), nullptr, nullptr);
        ASSERT_NE(tab_, nullptr);
    }

    // Returns the index the tab got, or -1 if it was refused. All three mask bits are set on each
    // call, so the defaults are sent too: image -1 stands for no image.
    int Insert(int index, const char* text, int image = -1, LPARAM param = 0)
    {
        TCITEMA item{};
        item.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM;
        item.pszText = const_cast<LPSTR>(text);
        item.iImage = image;
        item.lParam = param;
        return static_cast<int>(SendMessageA(tab_, TCM_INSERTITEM, static_cast<WPARAM>(index),
                                             reinterpret_cast<LPARAM>(&item)));
    }

    std::string TextOf(int index, int size = 64)
    {
        char buffer[64] = "unset";
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = buffer;
        item.cchTextMax = size;
        if (!SendMessageA(tab_, TCM_GETITEM, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)))
            return "<none>";
        return buffer;
    }

    // The rectangle is in client coordinates of the tab control. It starts zeroed, so an index the
    // control doesn't know gives an empty rectangle if nothing is written.
    RECT ItemRect(int index)
    {
        RECT r{};
        SendMessageA(tab_, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        return r;
    }

    int Sel() { return static_cast<int>(SendMessageA(tab_, TCM_GETCURSEL, 0, 0)); }

    // Aims at the middle of the tab as it lies now, so earlier inserts or size changes are taken
    // into account. The pump is needed for the click to be handled before the caller checks
    // anything.
    void ClickTab(int index)
    {
        RECT r = ItemRect(index);
        PlatClickWindow(tab_, (r.left + r.right) / 2, (r.top + r.bottom) / 2, PLAT_BUTTON_LEFT);
        PlatPumpMessages();
    }

    HWND parent_ = nullptr;
    HWND tab_ = nullptr;
    std::vector<UINT> notices_;
    std::vector<WORD> keys_;
    bool refuse_ = false;
    // -2 is neither an index nor the -1 of an empty selection, so it shows that the hook was never
    // asked.
    int selAtChanging_ = -2;
};

TEST_F(TabTest, ItemsAreInsertedReadChangedAndDeleted)
{
    EXPECT_EQ(Sel(), -1);
    EXPECT_EQ(Insert(0, "Video", -1, 11), 0);
    EXPECT_EQ(Sel(), 0) << "the first tab is selected";
    EXPECT_EQ(Insert(5, "Audio", 2, 22), 1) << "past the end appends";
    // The -1 arrives as a huge WPARAM, yet must be refused as negative instead of being appended
    // like the 5 above.
    EXPECT_EQ(Insert(-1, "Bad"), -1);
    EXPECT_EQ(SendMessageA(tab_, TCM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(TextOf(0), "Video");
    EXPECT_EQ(TextOf(1), "Audio");
    // A size of 3 leaves room for two characters and the terminator.
    EXPECT_EQ(TextOf(1, 3), "Au") << "cut to the buffer";
    EXPECT_EQ(TextOf(2), "<none>");

    TCITEMA item{};
    item.mask = TCIF_IMAGE | TCIF_PARAM;
    ASSERT_TRUE(SendMessageA(tab_, TCM_GETITEM, 1, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(item.iImage, 2);
    EXPECT_EQ(item.lParam, 22);

    // The struct still holds the image and parameter read above; with TCIF_TEXT alone in the mask
    // they take no part in the change.
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPSTR>("Sound");
    EXPECT_TRUE(SendMessageA(tab_, TCM_SETITEM, 1, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(TextOf(1), "Sound");

    // The selection follows its tab when others come and go.
    EXPECT_EQ(SendMessageA(tab_, TCM_SETCURSEL, 1, 0), 0);
    // "Sound" was selected at index 1. Inserting before it moves the selection to 2, and deleting
    // index 0 brings it back to 1.
    EXPECT_EQ(Insert(0, "Input"), 0);
    EXPECT_EQ(Sel(), 2);
    EXPECT_TRUE(SendMessageA(tab_, TCM_DELETEITEM, 0, 0));
    EXPECT_EQ(Sel(), 1);
    // Indexes out of range are refused, and a failed TCM_SETCURSEL leaves the selection at 1
    // instead of clearing it.
    EXPECT_FALSE(SendMessageA(tab_, TCM_DELETEITEM, 7, 0));
    EXPECT_EQ(SendMessageA(tab_, TCM_SETCURSEL, 9, 0), -1);
    EXPECT_EQ(Sel(), 1);
    EXPECT_TRUE(SendMessageA(tab_, TCM_DELETEALLITEMS, 0, 0));
    EXPECT_EQ(SendMessageA(tab_, TCM_GETITEMCOUNT, 0, 0), 0);
    EXPECT_EQ(Sel(), -1);
    EXPECT_TRUE(notices_.empty()) << "messages select without notices";
}

TEST_F(TabTest, AClickAsksBeforeAndTellsAfterAndMayBeRefused)
{
    Insert(0, "Input");
    Insert(1, "Output");
    Insert(2, "Files");

    // The first insert selected tab 0, so the click on tab 1 is a real change: the hook reads 0,
    // answers FALSE, and TCN_SELCHANGE follows.
    ClickTab(1);
    EXPECT_EQ(Sel(), 1);
    EXPECT_EQ(selAtChanging_, 0) << "asked while the old tab is still selected";
    EXPECT_EQ(notices_, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
    EXPECT_EQ(GetFocus(), tab_);

    notices_.clear();
    refuse_ = true;
    ClickTab(2);
    EXPECT_EQ(Sel(), 1);
    EXPECT_EQ(notices_, (std::vector<UINT>{TCN_SELCHANGING}));

    // The selected tab and the page say nothing.
    notices_.clear();
    refuse_ = false;
    ClickTab(1);
    // The point (150, 150) lies well inside the 300 by 200 control but below the row of tabs.
    PlatClickWindow(tab_, 150, 150, PLAT_BUTTON_LEFT);
    PlatPumpMessages();
    EXPECT_TRUE(notices_.empty());

    TCHITTESTINFO hit{{150, 150}, 0};
    EXPECT_EQ(SendMessageA(tab_, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), -1);
    EXPECT_EQ(hit.flags, static_cast<UINT>(TCHT_NOWHERE));
    RECT r = ItemRect(2);
    hit.pt = POINT{r.left + 2, r.top + 5};
    EXPECT_EQ(SendMessageA(tab_, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 2);
    EXPECT_EQ(hit.flags, static_cast<UINT>(TCHT_ONITEM));
}

TEST_F(TabTest, ArrowKeysMoveTheSelectionWithNotices)
{
    Insert(0, "One");
    Insert(1, "Two");
    // Key presses go to the window with the focus, so without this the tab would see none of them.
    SetFocus(tab_);
    PlatPressKey(VK_RIGHT);
    PlatPumpMessages();
    EXPECT_EQ(Sel(), 1);
    PlatPressKey(VK_RIGHT); // already the last
    PlatPumpMessages();
    EXPECT_EQ(Sel(), 1);
    EXPECT_EQ(keys_, (std::vector<WORD>{VK_RIGHT, VK_RIGHT}));
    // The second key adds a TCN_KEYDOWN but no TCN_SELCHANGING, since there is no tab to the right
    // to ask about.
    EXPECT_EQ(notices_, (std::vector<UINT>{TCN_KEYDOWN, TCN_SELCHANGING, TCN_SELCHANGE, TCN_KEYDOWN}));
    // Without this bit a dialog would take the arrow keys for moving between its controls.
    EXPECT_EQ(SendMessageA(tab_, WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS, DLGC_WANTARROWS);
}

TEST_F(TabTest, PageRectangleLiesBelowTheTabsAndConvertsBothWays)
{
    Insert(0, "Video");
    Insert(1, "Audio");
    RECT first = ItemRect(0);
    RECT second = ItemRect(1);
    EXPECT_EQ(second.left, first.right) << "side by side";
    EXPECT_EQ(second.top, first.top);
    EXPECT_GT(first.right - first.left, 20);

    // FALSE turns the control's rectangle into the page inside it, TRUE goes the other way.
    // Feeding the result back must give exactly 0, 0, 300, 200, so both directions have to use the
    // same margins.
    RECT page{0, 0, 300, 200};
    SendMessageA(tab_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&page));
    EXPECT_GE(page.top, first.bottom);
    EXPECT_GT(page.left, 0);
    EXPECT_LT(page.right, 300);
    EXPECT_LT(page.bottom, 200);
    SendMessageA(tab_, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&page));
    EXPECT_EQ(page.left, 0);
    EXPECT_EQ(page.top, 0);
    EXPECT_EQ(page.right, 300);
    EXPECT_EQ(page.bottom, 200);

    // A fixed item size sets the height and, with TCS_FIXEDWIDTH, the width.
    SendMessageA(tab_, TCM_SETITEMSIZE, 0, MAKELPARAM(80, 30));
    // The tab lacks TCS_FIXEDWIDTH, so just the height of 30 from the high word is checked, not
    // the 80.
    EXPECT_EQ(ItemRect(0).bottom - ItemRect(0).top, 30);
}

TEST_F(TabTest, SelectedTabIsRaisedAndJoinsThePage)
{
    Insert(0, "Input");
    Insert(1, "Output");
    SendMessageA(tab_, TCM_SETCURSEL, 1, 0);
    // The pixels are read from what has been drawn, so painting must be finished before the first
    // ClientPixel.
    UpdateWindow(parent_);
    PlatPumpMessages();
    RECT sel = ItemRect(1);
    RECT other = ItemRect(0);
    uint32_t light = FbColor(GetSysColor(COLOR_BTNHIGHLIGHT));
    uint32_t face = FbColor(GetSysColor(COLOR_BTNFACE));
    // The middle columns keep the samples away from the side edges of the tabs.
    int midSel = (sel.left + sel.right) / 2;
    int midOther = (other.left + other.right) / 2;
    // The selected tab's top edge stands above the others'.
    EXPECT_EQ(ClientPixel(tab_, midSel, sel.top - 2), light);
    // Two pixels above the item rectangle the other tab still shows the plain face; its own
    // highlight starts at its top.
    EXPECT_EQ(ClientPixel(tab_, midOther, other.top - 2), face);
    EXPECT_EQ(ClientPixel(tab_, midOther, other.top), light);
    // Under the selected tab the page's top edge is open; under the other not.
    EXPECT_EQ(ClientPixel(tab_, midSel, sel.bottom + 1), face);
    EXPECT_EQ(ClientPixel(tab_, midOther, other.bottom + 1), light);
    // Some text in each tab.
    uint32_t ink = FbColor(GetSysColor(COLOR_BTNTEXT));
    for (RECT r : {sel, other}) {
        int inked = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                inked += ClientPixel(tab_, x, y) == ink;
        // The limit is low on purpose: it proves that text was drawn without depending on the
        // exact glyphs.
        EXPECT_GT(inked, 10);
    }
}

TEST_F(TabTest, ImagesWidenTheirTabsAndAreDrawn)
{
    Insert(0, "Plain");
    Insert(1, "Plain", 0);
    RECT before = ItemRect(1);
    // Both tabs carry the same text, so a difference in width can come from the image alone. Index
    // 0 has no effect while no image list is set.
    EXPECT_EQ(before.right - before.left, ItemRect(0).right - ItemRect(0).left) << "no list yet";

    HIMAGELIST images = ImageList_Create(8, 8, ILC_COLOR32, 1, 0);
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = 8;
    // A negative height makes the rows run from the top down.
    bmi.bmiHeader.biHeight = -8;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP red = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The 64 pixels are the full 8 by 8 image, each red in the 0x00RRGGBB layout of a 32-bit DIB.
    for (int i = 0; i < 64; ++i)
        static_cast<uint32_t*>(bits)[i] = 0xFF0000;
    ASSERT_EQ(ImageList_Add(images, red, nullptr), 0);
    EXPECT_EQ(SendMessageA(tab_, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images)), 0);
    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(SendMessageA(tab_, TCM_GETIMAGELIST, 0, 0)), images);
    RECT after = ItemRect(1);
    // Growth beyond 8 means that a gap is added besides the image's own width.
    EXPECT_GT(after.right - after.left, before.right - before.left + 8);

    UpdateWindow(parent_);
    PlatPumpMessages();
    int reds = 0;
    for (int y = after.top; y < after.bottom; ++y)
        for (int x = after.left; x < after.right; ++x)
            reds += ClientPixel(tab_, x, y) == 0xFF0000;
    // Exactly 64 means the image is drawn once, unscaled, and neither clipped nor covered by the
    // text.
    EXPECT_EQ(reds, 64);
    // The control does not own the list.
    DestroyWindow(tab_);
    // The count is read after the tab is gone and before the test destroys the list itself; the
    // other order would query a dead handle.
    EXPECT_EQ(ImageList_GetImageCount(images), 1);
    ImageList_Destroy(images);
    DeleteObject(red);
}

} // namespace
