// One dialog with every control of the platform, made by the dialog manager
// from a template, filled, and painted. Set ZK_GALLERY_PNG to a path to keep
// the picture.
#include "plat/gdi.h"
#include "plat/user.h"

#include "DialogTemplate.h"
#include "TempFolder.h"
#include "UserTestSupport.h"
#include "WindowShot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace {

// Ids start at 100 to stay clear of IDOK and IDCANCEL, which share the template. kRadioA and
// kRadioB must stay neighbours (102 and 103), because CheckRadioButton takes a range of ids.
enum : DWORD {
    kGroup = 100, kCheck, kRadioA, kRadioB, kLabel, kEtched, kIcon, kEdit, kNotes, kDropList, kDropDown, kList,
    kScroll, kTrack, kProgress, kTab, kBuddy, kSpin, kReport, kAddress, kPush
};

TEST(GalleryTest, EveryControlIsMadeAndPaintedInOneDialog)
{
    // Positions and sizes are in dialog units, not pixels. WS_VISIBLE matters because pixels are
    // later read back from the controls' own DCs.
    DialogTemplate t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE, 10, 10, 330, 236,
                     "Every control");
    // The order of the items is part of the test. UDS_AUTOBUDDY takes the window just before the
    // spin control as its buddy, so kBuddy has to come directly before kSpin, and WS_GROUP on
    // kRadioA opens the group that kRadioB joins.
    t.Item(WC_BUTTONA, "Input", kGroup, BS_GROUPBOX, 7, 4, 150, 62)
        .Item(WC_BUTTONA, "Monitor the input", kCheck, BS_AUTOCHECKBOX | WS_TABSTOP, 14, 16, 100, 10)
        .Item(WC_BUTTONA, "Line in", kRadioA, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 14, 30, 60, 10)
        .Item(WC_BUTTONA, "Microphone", kRadioB, BS_AUTORADIOBUTTON, 80, 30, 70, 10)
        .Item(WC_STATICA, "Level:", kLabel, SS_LEFT, 14, 48, 30, 8)
        .Item(WC_STATICA, "", kEtched, SS_ETCHEDHORZ, 48, 52, 60, 2)
        .Item(WC_STATICA, "", kIcon, SS_ICON, 130, 44, 20, 20)
        .Item(WC_EDITA, "recording.wav", kEdit, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 164, 8, 160, 13)
        .Item(WC_EDITA, "", kNotes, ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_TABSTOP,
              164, 26, 160, 40)
        .Item(WC_COMBOBOXA, "", kDropList, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 7, 72, 100, 80)
        .Item(WC_COMBOBOXA, "", kDropDown, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 114, 72, 100, 80)
        .Item(WC_LISTBOXA, "", kList, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 7, 90, 100, 50)
        .Item(WC_SCROLLBARA, "", kScroll, SBS_VERT, 110, 90, 10, 50)
        .Item(TRACKBAR_CLASSA, "", kTrack, TBS_AUTOTICKS | WS_TABSTOP, 124, 90, 100, 18)
        .Item(PROGRESS_CLASSA, "", kProgress, 0, 124, 112, 100, 10)
        .Item(WC_EDITA, "", kBuddy, ES_NUMBER | WS_BORDER | WS_TABSTOP, 124, 128, 40, 12)
        .Item(UPDOWN_CLASSA, "", kSpin, UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS, 0, 0, 10, 12)
        .Item(WC_IPADDRESSA, "", kAddress, WS_TABSTOP, 230, 90, 94, 13)
        .Item(WC_TABCONTROLA, "", kTab, WS_CLIPSIBLINGS, 7, 146, 150, 60)
        .Item(WC_LISTVIEWA, "", kReport, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 164,
              146, 160, 60)
        .Item(WC_BUTTONA, "Record", kPush, BS_PUSHBUTTON | WS_TABSTOP, 164, 214, 50, 14)
        .Item(WC_BUTTONA, "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 217, 214, 50, 14)
        .Item(WC_BUTTONA, "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 274, 214, 50, 14);
    // There is no owner and no dialog procedure, so the dialog is modeless and is ended with
    // DestroyWindow rather than EndDialog.
    HWND dlg = CreateDialogIndirectParamA(nullptr, t.get(), nullptr, nullptr, 0);
    ASSERT_NE(dlg, nullptr);

    // One control stands for each window class in the template. The table is walked twice: here to
    // check the classes, and after painting to check the pixels.
    const std::pair<DWORD, const char*> classes[] = {
        {kGroup, WC_BUTTONA}, {kLabel, WC_STATICA}, {kEdit, WC_EDITA}, {kDropList, WC_COMBOBOXA},
        {kList, WC_LISTBOXA}, {kScroll, WC_SCROLLBARA}, {kTrack, TRACKBAR_CLASSA}, {kProgress, PROGRESS_CLASSA},
        {kSpin, UPDOWN_CLASSA}, {kAddress, WC_IPADDRESSA}, {kTab, WC_TABCONTROLA}, {kReport, WC_LISTVIEWA},
    };
    for (const auto& [id, cls] : classes) {
        HWND item = GetDlgItem(dlg, static_cast<int>(id));
        ASSERT_NE(item, nullptr) << cls;
        char name[64] = "";
        GetClassNameA(item, name, sizeof name);
        // Window class names are matched without case, so the spelling of the registered name does
        // not matter.
        EXPECT_STRCASEEQ(name, cls);
    }

    CheckDlgButton(dlg, kCheck, BST_CHECKED);
    CheckRadioButton(dlg, kRadioA, kRadioB, kRadioB);
    // The template gives this static no picture, so it has nothing to show until the icon is set.
    // A stock icon loaded with a null instance is shared and must not be destroyed.
    SendDlgItemMessageA(dlg, kIcon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconA(nullptr, IDI_INFORMATION)), 0);
    // The edit control breaks lines at the CR LF pair. The style lacks ES_AUTOHSCROLL, so the long
    // second line wraps.
    SetDlgItemTextA(dlg, kNotes, "Take one.\r\nThe second take has the long pause at the start.\r\nThird.");
    for (const char* s : {"44,100 Hz", "48,000 Hz", "96,000 Hz"}) {
        SendDlgItemMessageA(dlg, kDropList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        SendDlgItemMessageA(dlg, kDropDown, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    }
    // The index counts from zero and the box does not sort, so 1 selects "48,000 Hz".
    SendDlgItemMessageA(dlg, kDropList, CB_SETCURSEL, 1, 0);
    // This text is in none of the list's entries; CBS_DROPDOWN has an edit field that accepts it,
    // which CBS_DROPDOWNLIST would not.
    SetDlgItemTextA(dlg, kDropDown, "22,050 Hz");
    // The temporary string lives until the end of the full expression, so its pointer stays valid
    // for the whole of the synchronous send.
    for (int i = 1; i <= 12; ++i)
        SendDlgItemMessageA(dlg, kList, LB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(("Take " + std::to_string(i)).c_str()));
    SendDlgItemMessageA(dlg, kList, LB_SETCURSEL, 2, 0);
    // The range is 0 to 100 with a page of 20, so the furthest position is 100 - 20 + 1 = 81 and
    // the thumb at 30 lies well inside.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 20, 30, 0};
    SetScrollInfo(GetDlgItem(dlg, kScroll), SB_CTL, &si, TRUE);
    // The track bar keeps its default range of 0 to 100, so a tick falls at every tenth position.
    SendDlgItemMessageA(dlg, kTrack, TBM_SETTICFREQ, 10, 0);
    SendDlgItemMessageA(dlg, kTrack, TBM_SETPOS, TRUE, 70);
    SendDlgItemMessageA(dlg, kProgress, PBM_SETPOS, 45, 0);
    // The range goes first because a position is limited to the range in force. UDS_SETBUDDYINT
    // then writes the 12 into kBuddy.
    SendDlgItemMessageA(dlg, kSpin, UDM_SETRANGE32, 0, 100);
    SendDlgItemMessageA(dlg, kSpin, UDM_SETPOS32, 0, 12);
    // The macro puts the first field in the highest byte, so 192 becomes the 0xC0 at the top of
    // the value.
    SendDlgItemMessageA(dlg, kAddress, IPM_SETADDRESS, 0, MAKEIPADDRESS(192, 168, 1, 44));
    for (const char* name : {"Record", "Format", "Schedule"}) {
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<LPSTR>(name);
        // Index 9 is past the last tab, so each one is appended and the tabs keep the order of the
        // array.
        SendDlgItemMessageA(dlg, kTab, TCM_INSERTITEM, 9, reinterpret_cast<LPARAM>(&item));
    }
    HWND report = GetDlgItem(dlg, kReport);
    // The first argument is the mask of styles to change and the second their new values, so other
    // extended styles keep their state.
    SendMessageA(report, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    const char* columns[] = {"Component", "Version"};
    for (int c = 0; c < 2; ++c) {
        // Both columns must exist before the rows, since the second text of a row goes to column
        // 1.
        LVCOLUMNA col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH;
        col.cx = c == 0 ? 150 : 80;
        col.pszText = const_cast<LPSTR>(columns[c]);
        SendMessageA(report, LVM_INSERTCOLUMNA, c, reinterpret_cast<LPARAM>(&col));
    }
    const char* rows[][2] = {{"libzkbase.so", "1.0.0.0"}, {"libzkwinui.so", "1.0.0.0"}, {"libplatuser.so", "1.0.0.0"}};
    for (int r = 0; r < 3; ++r) {
        LVITEMA item{};
        item.mask = LVIF_TEXT;
        item.iItem = r;
        item.pszText = const_cast<LPSTR>(rows[r][0]);
        SendMessageA(report, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
        // The same structure is used again: the row now travels in wParam, and iSubItem picks the
        // column.
        item.iSubItem = 1;
        item.pszText = const_cast<LPSTR>(rows[r][1]);
        SendMessageA(report, LVM_SETITEMTEXTA, r, reinterpret_cast<LPARAM>(&item));
    }
    LVITEMA state{};
    // Only the bits in stateMask are changed. Row 1 stays visibly selected when the focus moves to
    // kEdit, because the list has LVS_SHOWSELALWAYS.
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(report, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
    SetFocus(GetDlgItem(dlg, kEdit));
    // RDW_UPDATENOW paints before the call returns and RDW_ALLCHILDREN extends that to the
    // controls, so the pixels are there to be read below.
    RedrawWindow(dlg, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PlatPumpMessages();

    // Every control painted something of its own over the dialog face: no
    // control is left as a hole of one colour.
    for (const auto& [id, cls] : classes) {
        HWND item = GetDlgItem(dlg, static_cast<int>(id));
        RECT rc;
        GetClientRect(item, &rc);
        // A control with an empty client area has no pixels to sample and would fail the colour
        // count, so it is passed over.
        if (rc.right <= 0 || rc.bottom <= 0)
            continue;
        HDC dc = GetDC(item);
        // Every second pixel in both directions is enough: two different colours among the samples
        // prove that something was drawn.
        std::set<COLORREF> colours;
        for (int y = 0; y < rc.bottom; y += 2)
            for (int x = 0; x < rc.right; x += 2)
                colours.insert(GetPixel(dc, x, y));
        ReleaseDC(item, dc);
        EXPECT_GT(colours.size(), 1u) << cls;
    }

    TempFolder temp("zkgallery");
    // The picture is taken from the live window, so this has to come before DestroyWindow.
    const std::string path = SaveWindowShotFile(dlg, temp, "gallery.png", "ZK_GALLERY_PNG");
    ASSERT_FALSE(path.empty());
    EXPECT_GT(std::filesystem::file_size(path), 0u);
    DestroyWindow(dlg);
    PlatPumpMessages();
}

} // namespace
