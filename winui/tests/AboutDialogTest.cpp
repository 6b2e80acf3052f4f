/*
 * Opens the real about box and inspects it from inside through window messages. Each test
 * registers a callback with OnDialog before calling About, because About does not return until the
 * box is closed; the callback therefore ends by clicking IDOK. Local variables captured by
 * reference are still alive then, as the test function is waiting in About. The tests cover the
 * texts and banner, the module list and the web page button.
 */
#include "zkwinui/AboutDialog.h"

#include "DialogTestSupport.h"
#include "WinuiTestSupport.h"

#include "zkwinui/DirectoryUtils.h"
#include "zkwinui/WebAddresses.h"

#include "zksystem/Version.h"

#include "../res/DialogsIds.h"

#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using AboutDialogTest = DialogHookFixture;

// Reads one cell of the list view into a local buffer; text longer than 259 characters would be
// cut.
std::string CellText(HWND list, int row, int column)
{
    char text[260] = {};
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    ::SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
}

// Finds the banner by its static style instead of a control id: the first child whose type bits
// equal SS_BITMAP, or null when there is none.
HWND BannerOf(HWND dialog)
{
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if ((::GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP)
            return child;
    return nullptr;
}

TEST_F(AboutDialogTest, ShowsTheProductTheProgramsVersionAndTheBanner)
{
    // One byte longer than the size passed on, so the zero-filled last byte ends the string even
    // when the path is cut.
    char self[261] = {};
    ::GetModuleFileNameA(nullptr, self, 260);
    // The expected version is read from the running test program itself, so the test needs no
    // change at a new release.
    const std::string version = CVersion(self).GetVersionText();
    OnDialog([&version](HWND dialog) {
        EXPECT_EQ(Text(dialog), "About Tavolen");
        EXPECT_EQ(ItemText(dialog, IDC_ABOUT_PRODUCT), "Tavolen");
        EXPECT_EQ(ItemText(dialog, IDC_ABOUT_VERSION), version);
        HWND banner = BannerOf(dialog);
        ASSERT_NE(banner, nullptr);
        HBITMAP bitmap = reinterpret_cast<HBITMAP>(::SendMessageA(banner, STM_GETIMAGE, IMAGE_BITMAP, 0));
        ASSERT_NE(bitmap, nullptr);
        BITMAP info{};
        ASSERT_NE(::GetObjectA(bitmap, sizeof info, &info), 0);
        EXPECT_EQ(info.bmWidth, 396);
        EXPECT_EQ(info.bmHeight, 61);
        // The picture is the bitmap's size, centred over the list below it.
        RECT picture{}, list{};
        ::GetWindowRect(banner, &picture);
        ::GetWindowRect(::GetDlgItem(dialog, IDC_ABOUT_COMPONENTS), &list);
        EXPECT_EQ(picture.right - picture.left, 396);
        EXPECT_EQ(picture.bottom - picture.top, 61);
        // Halving whole numbers can drop half a pixel: edges 10 and 407 give 208 instead of 208.5.
        // A difference of one is therefore accepted.
        EXPECT_NEAR((picture.left + picture.right) / 2, (list.left + list.right) / 2, 1);
        SavePng(dialog, "AboutDialog.png");
        Click(dialog, IDOK);
    });
    CAboutDialog::About("Tavolen");
    // The count is checked after About returns, to show that the callback ran for exactly one
    // dialog.
    EXPECT_EQ(ShownCount(), 1);
    EXPECT_NE(version, "");
}

// The program directory of the tests is the build's bin folder: every
// module there is listed with its version, and nothing else.
TEST_F(AboutDialogTest, ListsTheModulesOfTheProgramDirectory)
{
    const std::string folder(UDirectoryUtils::GetAppDirectory());
    OnDialog([&folder](HWND dialog) {
        HWND list = ::GetDlgItem(dialog, IDC_ABOUT_COMPONENTS);
        EXPECT_EQ(::SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0), 240);
        EXPECT_EQ(::SendMessageA(list, LVM_GETCOLUMNWIDTH, 1, 0), 80);
        char caption[32] = {};
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT;
        column.pszText = caption;
        column.cchTextMax = sizeof caption;
        ::SendMessageA(list, LVM_GETCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
        EXPECT_STREQ(caption, "Component");
        ::SendMessageA(list, LVM_GETCOLUMNA, 1, reinterpret_cast<LPARAM>(&column));
        EXPECT_STREQ(caption, "Version");

        int rows = static_cast<int>(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
        bool winui = false;
        for (int row = 0; row < rows; ++row) {
            std::string name = CellText(list, row, 0);
            SCOPED_TRACE(name);
            EXPECT_EQ(name.find('/'), std::string::npos);
            // Taking the last three characters requires a name at least that long; substr throws
            // for a shorter one.
            EXPECT_EQ(name.substr(name.size() - 3), ".so");
            // The folder and name are joined directly, which relies on the folder ending with a
            // separator.
            EXPECT_EQ(CellText(list, row, 1), CVersion((folder + name).c_str()).GetVersionText());
            if (row > 0) {
                // Strictly less means sorted without regard to case and free of duplicates: "A.so"
                // followed by "a.so" compares as 0 and fails.
                EXPECT_LT(CString(CellText(list, row - 1, 0).c_str()).CompareNoCase(name.c_str()), 0);
            }
            // Looks for one module that must be present, so an empty list cannot pass by skipping
            // the loop.
            winui = winui || name == "libzkwinui.so";
        }
        EXPECT_TRUE(winui);
        Click(dialog, IDOK);
    });
    CAboutDialog::About("Tavolen");
}

// A stand-in opener on PATH tells what "More..." opened.
TEST_F(AboutDialogTest, MoreOpensTheProductsWebPage)
{
    TempFolder folder;
    const std::string opener = folder.File("xdg-open");
    WriteWholeFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + folder.File("opened.tmp") + "\"\nmv \"" +
                               folder.File("opened.tmp") + "\" \"" + folder.File("opened") + "\"\n");
    chmod(opener.c_str(), 0755);
    const char* path = getenv("PATH");
    const std::string oldPath = path ? path : "";
    setenv("PATH", (folder.Path() + ":" + oldPath).c_str(), 1);

    OnDialog([](HWND dialog) {
        Click(dialog, IDC_ABOUT_MORE);
        PlatPumpMessages();
        EXPECT_TRUE(::IsWindowVisible(dialog)); // the about box stays
        Click(dialog, IDOK);
    });
    CAboutDialog::About("Tavolen");

    const std::string record = folder.File("opened");
    // The opener runs as a separate process, so its record may appear after About has returned.
    // The loop waits up to 1000 times 10 ms, about ten seconds, and leaves as soon as the file
    // exists.
    for (int i = 0; i < 1000 && !std::filesystem::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The script prints one line per argument, so this also shows that the address arrived as a
    // single argument.
    EXPECT_EQ(ReadWholeFile(record), std::string(UWebAddresses::GetMakerAddress()) + "\n");
    // The environment belongs to the whole test process and would otherwise affect later tests.
    setenv("PATH", oldPath.c_str(), 1);
}

} // namespace
