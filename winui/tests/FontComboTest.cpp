// The font pickers: the size combo's choice of item or text, the font
// combo's list of faces, its lookups, its drawing and the ownership of its
// entries (a double free or a leak shows under the sanitizers).
#include "zkwinui/FontCombo.h"
#include "zkwinui/FontSizeCombo.h"

#include "DrawTestSupport.h"
#include "WindowTestSupport.h"

#include <cstring>
#include <set>
#include <string>

namespace {

class FontComboTest : public WindowFixture {
protected:
    // Builds an enumerated font as the system would report it. Height -16, width 7 and bold weight
    // are deliberately unlike the 90, 0 and FW_NORMAL the combo stores, so a lookup test can tell
    // that the combo replaced them. Face and script are copied unchecked, so each must fit its
    // fixed array with the terminator.
    static ENUMLOGFONTEX Font(const char* face, BYTE charSet, const char* script)
    {
        ENUMLOGFONTEX font{};
        std::strcpy(font.elfLogFont.lfFaceName, face);
        font.elfLogFont.lfCharSet = charSet;
        font.elfLogFont.lfHeight = -16;
        font.elfLogFont.lfWidth = 7;
        font.elfLogFont.lfWeight = FW_BOLD;
        std::strcpy(reinterpret_cast<char*>(font.elfScript), script);
        return font;
    }
    // Reads the combo's own text, which can hold a number that no list item has.
    static std::string Text(CComboBox& combo)
    {
        CString text;
        combo.GetWindowText(text);
        return std::string(text);
    }
};

// All steps run on one combo, so each starts from the selection and text the previous one left.
TEST_F(FontComboTest, SizeComboSelectsByPrefixOrShowsTheNumber)
{
    CFontSizeCombo sizes;
    ASSERT_TRUE(sizes.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | WS_VSCROLL, CRect(10, 10, 60, 200), mTop, 70));
    ASSERT_EQ(17, sizes.GetCount());
    EXPECT_EQ("12", Text(sizes)); // the size at construction, shown on creation
    EXPECT_EQ(4, sizes.GetCurSel());

    // No item begins with "15", so that size clears the selection and stands as plain text. Size 7
    // has no exact item either, but "72" begins with "7", so the last of the 17 items (index 16)
    // is chosen and the text reads 72, not 7.
    struct Case {
        int size;
        int selected;
        const char* text;
    } cases[] = {
        {1, 2, "10"}, // the first item beginning with "1"
        {15, CB_ERR, "15"},
        {7, 16, "72"},
        {36, 14, "36"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        sizes.Select(c.size);
        EXPECT_EQ(c.selected, sizes.GetCurSel());
        EXPECT_EQ(c.text, Text(sizes));
    }

    // Leading digits are read up to the first other character, so "12pt" gives 12. Text that is
    // empty or begins with a letter gives 0.
    struct Read {
        const char* text;
        int size;
    } reads[] = {{"12pt", 12}, {"", 0}, {"pt", 0}, {"9", 9}};
    for (const Read& r : reads) {
        SCOPED_TRACE(r.text);
        // Sets the text without touching the list, which shows that GetSize goes by the text and
        // not by the selected item.
        sizes.SetWindowText(r.text);
        EXPECT_EQ(r.size, sizes.GetSize());
    }

    // Replaces the "9" left by the loop; 48 has an item, so both selection and text must follow.
    sizes.SetSize(48);
    EXPECT_EQ(15, sizes.GetCurSel());
    EXPECT_EQ(48, sizes.GetSize());
}

TEST_F(FontComboTest, FontComboListsEachFaceOncePerCharacterSet)
{
    CFontCombo fonts;
    ASSERT_TRUE(fonts.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 200, 200), mTop, 71));
    // Neither style was passed to Create, so the combo must add both by itself. The index checks
    // below rely on the sorting.
    EXPECT_TRUE(fonts.GetStyle() & CBS_SORT);
    EXPECT_TRUE(fonts.GetStyle() & CBS_OWNERDRAWFIXED);
    int count = fonts.GetCount();
    ASSERT_GT(count, 0); // filled on creation
    // Face and character set together form the key: one face may appear again with another
    // character set, but insert reports false for a repeated pair.
    std::set<std::pair<std::string, int>> seen;
    std::string previous;
    for (int i = 0; i < count; ++i) {
        LOGFONT* font = fonts.GetFontInfo(i);
        ASSERT_NE(nullptr, font);
        EXPECT_TRUE(seen.insert({font->lfFaceName, font->lfCharSet}).second) << font->lfFaceName;
        // Whatever height and weight the enumeration reported, the stored font has these fixed
        // values.
        EXPECT_EQ(90, font->lfHeight);
        EXPECT_EQ(FW_NORMAL, font->lfWeight);
        // Each item's data is a pointer to its entry, valid only while the item exists.
        auto* entry = reinterpret_cast<CFontEntry*>(fonts.GetItemDataPtr(i));
        std::string name(entry->GetFontName());
        // The shown name is the face with the script in parentheses. This expects every face
        // filled in on creation to be Western.
        EXPECT_EQ(std::string(font->lfFaceName) + " (Western)", name);
        // The comparison is bytewise, so the combo's sort order has to agree with byte order for
        // the installed faces. The empty start value lets the first name pass.
        EXPECT_LE(previous, name);
        previous = name;
    }
    EXPECT_TRUE(seen.count({"DejaVu Sans", ANSI_CHARSET}));
}

TEST_F(FontComboTest, FontLookupsByFaceAndCharacterSet)
{
    CFontCombo fonts;
    ASSERT_TRUE(fonts.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 200, 200), mTop, 72));
    // Drops the faces loaded on creation, so that the indexes below depend only on the three fonts
    // added here.
    fonts.ResetFonts();
    ASSERT_EQ(0, fonts.GetCount());
    ENUMLOGFONTEX greek = Font("Arial", 161, "Greek");
    ENUMLOGFONTEX western = Font("Arial", ANSI_CHARSET, "Western");
    ENUMLOGFONTEX courier = Font("Courier New", ANSI_CHARSET, "Western");
    // Added out of order on purpose: the indexes below are those after sorting, not after
    // insertion.
    fonts.AddFont(&greek, TRUETYPE_FONTTYPE);
    fonts.AddFont(&courier, TRUETYPE_FONTTYPE);
    fonts.AddFont(&western, TRUETYPE_FONTTYPE);
    ASSERT_EQ(3, fonts.GetCount());

    // Sorted by name: Arial (Greek), Arial (Western), Courier New (Western).
    EXPECT_EQ(1, fonts.SelectFont("Arial", ANSI_CHARSET));
    EXPECT_EQ(1, fonts.GetCurSel());
    LOGFONT* chosen = fonts.GetSelectedFontInfo();
    ASSERT_NE(nullptr, chosen);
    EXPECT_STREQ("Arial", chosen->lfFaceName);
    EXPECT_EQ(ANSI_CHARSET, chosen->lfCharSet);
    // Height, width and weight were given as -16, 7 and bold; the entry keeps only the face and
    // character set.
    EXPECT_EQ(90, chosen->lfHeight);
    EXPECT_EQ(0, chosen->lfWidth);
    EXPECT_EQ(FW_NORMAL, chosen->lfWeight);
    EXPECT_EQ(0, fonts.GetFontIndex("Arial", 161));
    EXPECT_EQ(2, fonts.GetFontIndex("Courier New", ANSI_CHARSET));
    // Compares pointers: both overloads must give the same stored font, not two equal copies.
    EXPECT_EQ(fonts.GetFontInfo(2), fonts.GetFontInfo("Courier New", ANSI_CHARSET));

    // A match needs the whole face, in the same case, and the character set. "Arial Black" must
    // not be taken for "Arial", nor "arial" for "Arial".
    struct Miss {
        const char* face;
        BYTE charSet;
    } misses[] = {{"arial", ANSI_CHARSET}, {"Arial", SYMBOL_CHARSET}, {"Arial Black", ANSI_CHARSET}, {"", 0}};
    for (const Miss& m : misses) {
        SCOPED_TRACE(m.face);
        // Selects an item first, so that CB_ERR afterwards proves that a failed SelectFont clears
        // the selection rather than leaving it alone.
        fonts.SetCurSel(0);
        EXPECT_EQ(-1, fonts.SelectFont(m.face, m.charSet));
        EXPECT_EQ(CB_ERR, fonts.GetCurSel());
        EXPECT_EQ(nullptr, fonts.GetSelectedFontInfo());
        EXPECT_EQ(nullptr, fonts.GetFontInfo(m.face, m.charSet));
    }
    // With three entries the valid indexes are 0 to 2; the values just outside give null.
    EXPECT_EQ(nullptr, fonts.GetFontInfo(-1));
    EXPECT_EQ(nullptr, fonts.GetFontInfo(3));

    // Removing an item frees its entry; the others go with the window.
    fonts.DeleteString(0);
    // Arial (Greek) was item 0, so Arial (Western) moves up from 1 to 0.
    EXPECT_EQ(0, fonts.GetFontIndex("Arial", ANSI_CHARSET));
    fonts.DestroyWindow();
    // The C++ object outlives its window, and a lookup then must report a miss.
    EXPECT_EQ(-1, fonts.GetFontIndex("Arial", ANSI_CHARSET));
}

TEST_F(FontComboTest, EntriesAreFreedOnceWhicheverWayTheComboGoes)
{
    // By the object's destruction, with the window still up.
    auto* fonts = new CFontCombo;
    ASSERT_TRUE(fonts->Create(WS_CHILD | CBS_DROPDOWNLIST, CRect(10, 10, 200, 200), mTop, 73));
    ASSERT_GT(fonts->GetCount(), 0);
    delete fonts;

    // By ResetFonts, then the window's destruction.
    CFontCombo reset;
    ASSERT_TRUE(reset.Create(WS_CHILD | CBS_DROPDOWNLIST, CRect(10, 10, 200, 200), mTop, 74));
    // The combo must remain usable after a reset: LoadFonts fills it again, and these new entries
    // are the ones freed when mTop takes the window down below.
    reset.ResetFonts();
    EXPECT_EQ(0, reset.GetCount());
    reset.LoadFonts();
    EXPECT_GT(reset.GetCount(), 0);

    // By the parent's destruction.
    CFontCombo child;
    ASSERT_TRUE(child.Create(WS_CHILD | CBS_DROPDOWNLIST, CRect(10, 10, 200, 200), mTop, 75));
    mTop->DestroyWindow();
    // The window is gone, so the pointer must not be used for it again.
    mTop = nullptr;
    EXPECT_EQ(nullptr, child.m_hWnd);
}

TEST_F(FontComboTest, ItemsAreDrawnNavyWhenSelectedAndInTheirFace)
{
    CFontCombo fonts;
    ASSERT_TRUE(fonts.Create(WS_CHILD | CBS_DROPDOWNLIST, CRect(10, 10, 200, 200), mTop, 76));
    // Needs DejaVu Sans installed; without it the test stops here, before an invalid index reaches
    // the item data.
    int item = fonts.GetFontIndex("DejaVu Sans", ANSI_CHARSET);
    ASSERT_GE(item, 0);
    Canvas canvas(120, 40);
    // DrawItem is called directly with a hand-made request, so the combo need not be visible and
    // the pixels land on a canvas that can be read.
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_COMBOBOX;
    dis.itemID = static_cast<UINT>(item);
    dis.itemState = ODS_SELECTED;
    dis.hwndItem = fonts.m_hWnd;
    dis.hDC = canvas.Dc()->m_hDC;
    dis.rcItem = {0, 0, 99, 19};
    dis.itemData = fonts.GetItemData(item);
    fonts.DrawItem(&dis);
    EXPECT_EQ(RGB(0, 0, 128), canvas.At(0, 0));
    EXPECT_EQ(RGB(0, 0, 128), canvas.At(99, 19)); // the right and bottom edges are filled too
    EXPECT_EQ(RGB(255, 255, 255), canvas.At(100, 20));
    // The item covers 100 x 20 of the 120 x 40 canvas, which leaves 4800 - 2000 = 2800 white
    // pixels outside it. Any white beyond those comes from the text.
    EXPECT_GT(canvas.Count(RGB(255, 255, 255)), 120 * 40 - 100 * 20); // the white name

    // Unselected: white, black text. Data -1 draws only the background.
    Canvas plain(120, 40);
    dis.hDC = plain.Dc()->m_hDC;
    dis.itemState = 0;
    fonts.DrawItem(&dis);
    EXPECT_GT(plain.Count(RGB(0, 0, 0)), 0);
    Canvas empty(120, 40);
    dis.hDC = empty.Dc()->m_hDC;
    dis.itemData = static_cast<ULONG_PTR>(-1);
    fonts.DrawItem(&dis);
    // All 4800 pixels stay white, so no text was drawn.
    EXPECT_EQ(120 * 40, empty.Count(RGB(255, 255, 255)));
}

} // namespace
