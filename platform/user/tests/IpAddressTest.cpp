// The IP address control: typing across fields, Backspace back over them,
// ranges held as a field is left, blank fields and the notices.
#include "plat/gdi.h"
#include "plat/user.h"
#include "plat/user/ipaddress.h"

#include "UserTestSupport.h"
#include "WindowShot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Holds a parent that records the control's notices, the address control itself, and an edit
// control that serves as another place for the focus to go.
class IpAddressTest : public UserTest {
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        parent_ = CreateWindowExA(0, kTestClass, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100, nullptr, nullptr,
                                  nullptr, nullptr);
        ASSERT_NE(parent_, nullptr);
        // Counts EN_CHANGE and answers IPN_FIELDCHANGED. EN_CHANGE still falls through to the
        // default handling, while every WM_NOTIFY is answered here with 0.
        Recorder::Get().On(parent_, [this](HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
            if (msg == WM_COMMAND && HIWORD(wParam) == EN_CHANGE)
                ++changes_;
            if (msg == WM_NOTIFY) {
                NMIPADDRESS* nm = reinterpret_cast<NMIPADDRESS*>(lParam);
                if (nm->hdr.code == IPN_FIELDCHANGED) {
                    // The value is stored before any replacement, so fields_ shows what the
                    // control reported and not what the parent put in.
                    fields_.push_back({nm->iField, nm->iValue});
                    // -1 is a real value, a blank field, so replacing is switched off by anything
                    // below it.
                    if (replace_ >= -1 && nm->iField == replaceField_)
                        nm->iValue = replace_;
                }
                *result = 0;
                return true;
            }
            return false;
        });
        ip_ = CreateWindowExA(0, WC_IPADDRESSA, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 150, 22, parent_,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(9)), nullptr, nullptr);
        ASSERT_NE(ip_, nullptr);
        other_ = CreateWindowExA(0, WC_EDITA, "", WS_CHILD | WS_VISIBLE, 10, 50, 100, 20, parent_, nullptr,
                                 nullptr, nullptr);
        PlatPumpMessages();
    }
    void TearDown() override
    {
        // The child controls go with the parent. A window that is already gone must not be
        // destroyed twice.
        if (IsWindow(parent_))
            DestroyWindow(parent_);
        UserTest::TearDown();
    }

    DWORD Address(int* filled = nullptr)
    {
        // The filler makes an address that was never written stand out from a blank one, which
        // reads 0.
        DWORD a = 0xDEADBEEF;
        // The message returns how many fields hold a number, the only way to tell a blank field
        // from a typed 0.
        int n = static_cast<int>(SendMessageA(ip_, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&a)));
        if (filled)
            *filled = n;
        return a;
    }

    void Type(const char* text)
    {
        // Typing only queues the keys; the pump lets the control handle them before the test reads
        // it with SendMessageA.
        PlatTypeText(text);
        PlatPumpMessages();
    }

    void Key(UINT vk)
    {
        PlatPressKey(vk);
        PlatPumpMessages();
    }

    HWND parent_ = nullptr;
    HWND ip_ = nullptr;
    HWND other_ = nullptr;
    int changes_ = 0;
    // Field index and reported value of each IPN_FIELDCHANGED, in order of arrival; a blank field
    // gives -1.
    std::vector<std::pair<int, int>> fields_;
    int replaceField_ = -1;
    // -2 leaves the reported values alone.
    int replace_ = -2;
};

TEST_F(IpAddressTest, TypedDottedAddressReadsBackWithTheFirstFieldHigh)
{
    SetFocus(ip_);
    // Three digits already move on to the next field, so the dot after "192" must not skip the
    // field just entered.
    Type("192.168.1.44");
    int filled = 0;
    // The first field is the high byte, so this address is 0xC0A8012C.
    EXPECT_EQ(Address(&filled), static_cast<DWORD>(MAKEIPADDRESS(192, 168, 1, 44)));
    EXPECT_EQ(filled, 4);
    EXPECT_EQ(FIRST_IPADDRESS(Address()), 192u);
    EXPECT_EQ(FOURTH_IPADDRESS(Address()), 44u);
    // The digits are 3 + 3 + 1 + 2 = 9; the dots add no change.
    EXPECT_EQ(changes_, 9) << "one EN_CHANGE per digit";
    char text[20] = "";
    GetWindowTextA(ip_, text, sizeof text);
    EXPECT_STREQ(text, "192.168.1.44");
}

TEST_F(IpAddressTest, ThreeDigitsMoveOnAndTheNextDigitsReplaceTheSelectedField)
{
    SendMessageA(ip_, IPM_SETADDRESS, 0, MAKEIPADDRESS(1, 2, 3, 4));
    EXPECT_EQ(changes_, 0) << "setting from the program is not a user change";
    // Entering a field this way selects its text, so the next digit replaces it instead of being
    // appended.
    SendMessageA(ip_, IPM_SETFOCUS, 0, 0);
    PlatPumpMessages();
    Type("10");   // replaces the selected "1"
    Type("020");  // "10" + "0" makes three digits: on to field 1, whose "2" is replaced by "20"
    EXPECT_EQ(Address(), static_cast<DWORD>(MAKEIPADDRESS(100, 20, 3, 4)));
    // The dot leaves field 1 with its "20" and selects the "3" of field 2, which the 7 replaces.
    Type(".7");
    EXPECT_EQ(Address(), static_cast<DWORD>(MAKEIPADDRESS(100, 20, 7, 4)));
    Type(".."); // the first dot moves on to the last field, where a dot does nothing
    // The dot that did nothing also left the "4" selected, so 9 replaces it and does not make 49.
    Type("9");
    EXPECT_EQ(Address(), static_cast<DWORD>(MAKEIPADDRESS(100, 20, 7, 9)));
}

TEST_F(IpAddressTest, BackspaceErasesBackAcrossFields)
{
    SetFocus(ip_);
    Type("10.0.0.5");
    Key(VK_BACK); // field 3 empty
    Key(VK_BACK); // into field 2, erasing its "0"
    int filled = 0;
    // Only "10" and the first "0" are left. The blank fields read as 0 in the address, but are
    // missing from the count.
    EXPECT_EQ(Address(&filled), static_cast<DWORD>(MAKEIPADDRESS(10, 0, 0, 0)));
    EXPECT_EQ(filled, 2);
    // Landing in field 2 proves that the second Backspace moved the caret as well as erasing.
    Type("7");
    EXPECT_EQ(Address(), static_cast<DWORD>(MAKEIPADDRESS(10, 0, 7, 0)));
    // Home goes to the start of the first field, not of the current one, so two Deletes remove
    // "10". Fields 1 and 2 still hold "0" and "7", hence a count of 2.
    Key(VK_HOME);
    Key(VK_DELETE);
    Key(VK_DELETE);
    EXPECT_EQ(Address(&filled), static_cast<DWORD>(MAKEIPADDRESS(0, 0, 7, 0)));
    EXPECT_EQ(filled, 2);
}

TEST_F(IpAddressTest, LeavingAFieldHoldsItInRangeAndTellsTheParent)
{
    EXPECT_TRUE(SendMessageA(ip_, IPM_SETRANGE, 0, MAKEIPRANGE(10, 200)));
    // Fields run from 0 to 3, so 4 is refused; the next call is refused because its low end, 9, is
    // above its high end, 3.
    EXPECT_FALSE(SendMessageA(ip_, IPM_SETRANGE, 4, MAKEIPRANGE(0, 1)));
    EXPECT_FALSE(SendMessageA(ip_, IPM_SETRANGE, 1, MAKEIPRANGE(9, 3)));
    struct Case {
        const char* typed;
        int first;
    };
    // A field is left either by its third digit or by a dot. Against 10 to 200, 250 and 999 drop
    // to 200, 5 rises to 10 and 99 stays.
    const Case cases[] = {{"250", 200}, {"5.", 10}, {"99.", 99}, {"999", 200}};
    for (const Case& c : cases) {
        SendMessageA(ip_, IPM_CLEARADDRESS, 0, 0);
        SendMessageA(ip_, IPM_SETFOCUS, 0, 0);
        PlatPumpMessages();
        // Clearing and focusing may leave notices of their own, so the list is emptied just before
        // typing.
        fields_.clear();
        Type(c.typed);
        EXPECT_EQ(static_cast<int>(FIRST_IPADDRESS(Address())), c.first) << c.typed;
        ASSERT_FALSE(fields_.empty()) << c.typed;
        // The parent is told the value already brought into range, not the one typed.
        EXPECT_EQ(fields_[0], std::make_pair(0, c.first));
    }
    // Leaving the control leaves the field too; a blank field reads -1.
    SendMessageA(ip_, IPM_CLEARADDRESS, 0, 0);
    SendMessageA(ip_, IPM_SETFOCUS, 2, 0);
    PlatPumpMessages();
    fields_.clear();
    SetFocus(other_);
    PlatPumpMessages();
    EXPECT_EQ(fields_, (std::vector<std::pair<int, int>>{{2, -1}}));

    // The parent may put another value in.
    replaceField_ = 1;
    // Field 1 is left with 3 typed in it; the parent answers 77, and the control must keep that.
    replace_ = 77;
    SendMessageA(ip_, IPM_SETFOCUS, 1, 0);
    PlatPumpMessages();
    Type("3");
    SetFocus(other_);
    PlatPumpMessages();
    EXPECT_EQ(SECOND_IPADDRESS(Address()), 77u);
}

TEST_F(IpAddressTest, BlankFieldsCountAndClearAddressBlanksAll)
{
    EXPECT_TRUE(SendMessageA(ip_, IPM_ISBLANK, 0, 0));
    int filled = -1;
    EXPECT_EQ(Address(&filled), 0u);
    EXPECT_EQ(filled, 0);
    SendMessageA(ip_, IPM_SETFOCUS, 1, 0);
    PlatPumpMessages();
    Type("0");
    EXPECT_FALSE(SendMessageA(ip_, IPM_ISBLANK, 0, 0)) << "a typed 0 is not blank";
    EXPECT_EQ(Address(&filled), 0u);
    EXPECT_EQ(filled, 1);
    // All bits set is a valid address and must not be taken for blank or for an error.
    SendMessageA(ip_, IPM_SETADDRESS, 0, MAKEIPADDRESS(255, 255, 255, 255));
    EXPECT_EQ(Address(&filled), 0xFFFFFFFFu);
    EXPECT_EQ(filled, 4);
    SendMessageA(ip_, IPM_CLEARADDRESS, 0, 0);
    EXPECT_TRUE(SendMessageA(ip_, IPM_ISBLANK, 0, 0));

    // IPM_SETFOCUS past the last field goes to the first blank one.
    SetWindowTextA(ip_, "1.2..4");
    // Nothing between two dots leaves field 2 blank: it reads 0 and is not counted.
    EXPECT_EQ(Address(&filled), static_cast<DWORD>(MAKEIPADDRESS(1, 2, 0, 4)));
    EXPECT_EQ(filled, 3);
    SendMessageA(ip_, IPM_SETFOCUS, 9, 0);
    PlatPumpMessages();
    Type("3");
    EXPECT_EQ(Address(&filled), static_cast<DWORD>(MAKEIPADDRESS(1, 2, 3, 4)));
}

TEST_F(IpAddressTest, TheParentMayDestroyTheControlOnAChange)
{
    // This replaces the fixture's handler, so changes_ and fields_ stay untouched here.
    Recorder::Get().On(parent_, [this](HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT* result) {
        if (msg == WM_COMMAND && HIWORD(wParam) == EN_CHANGE && IsWindow(ip_))
            DestroyWindow(ip_);
        *result = 0;
        return msg == WM_COMMAND;
    });
    SetFocus(ip_);
    // All three keys are queued before the pump. The first destroys the control in the middle of
    // its own notice, and the other two are handled after it is gone.
    Type("123");
    EXPECT_FALSE(IsWindow(ip_));
}

TEST_F(IpAddressTest, ClickPicksAFieldAndArrowsCrossThem)
{
    SendMessageA(ip_, IPM_SETADDRESS, 0, MAKEIPADDRESS(1, 2, 3, 4));
    RECT rc;
    GetClientRect(ip_, &rc);
    // Each field takes a quarter of the width, so 5/8 is the middle of the third one.
    PlatClickWindow(ip_, rc.right * 5 / 8, rc.bottom / 2, PLAT_BUTTON_LEFT); // the third field
    PlatPumpMessages();
    EXPECT_EQ(GetFocus(), ip_);
    Type("5");
    // A click places the caret after the "3" and selects nothing, so 5 is appended to make 35.
    EXPECT_EQ(Address(), static_cast<DWORD>(MAKEIPADDRESS(1, 2, 35, 4)));
    Key(VK_RIGHT); // to field 3
    // The first Right only crossed to the start of field 3; this one passes the "4", so that 6
    // makes 46.
    Key(VK_RIGHT);
    Type("6");
    EXPECT_EQ(Address(), static_cast<DWORD>(MAKEIPADDRESS(1, 2, 35, 46)));
    // From the end of "46" two steps reach its start, and the third crosses the field border.
    Key(VK_LEFT);
    Key(VK_LEFT);
    Key(VK_LEFT); // back into field 2 at its end
    Key(VK_BACK);
    EXPECT_EQ(Address(), static_cast<DWORD>(MAKEIPADDRESS(1, 2, 3, 46)));
}

} // namespace

namespace {

// A dialog-like window with a report list and an address, as the program's
// small dialogs show them.
TEST_F(IpAddressTest, PaintsFourFieldsBesideAReportList)
{
    RegisterRecordingClass("ZkFaceWindow", nullptr, GetSysColorBrush(COLOR_BTNFACE));
    HWND dialog = CreateWindowExA(0, "ZkFaceWindow", "About", WS_POPUP | WS_VISIBLE, 20, 20, 360, 220, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(dialog, nullptr);
    // The dialog is not a child of parent_, so the TearDown above doesn't reach it; it is entered
    // in the inherited made_ instead.
    made_.push_back(dialog);
    HWND list = CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS,
                                10, 10, 340, 130, dialog, nullptr, nullptr, nullptr);
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<char*>("Component");
    column.cx = 240;
    SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
    column.pszText = const_cast<char*>("Version");
    column.cx = 80;
    SendMessageA(list, LVM_INSERTCOLUMNA, 1, reinterpret_cast<LPARAM>(&column));
    const char* rows[][2] = {{"zkbase.so", "2.3.0.0"},  {"zksystem.so", "2.3.0.0"}, {"zkwinui.so", "2.3.0.1"},
                             {"zkmedia.so", "2.3.0.0"}, {"zkengine.so", "2.3.0.0"}, {"zktiming.ax", "2.3.0.0"},
                             {"zkaudiofmt.ax", "2.3.0.0"}, {"zksinks.ax", "2.3.0.0"}};
    for (int i = 0; i < 8; ++i) {
        LVITEMA item{};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        item.pszText = const_cast<char*>(rows[i][0]);
        // Inserting sets the text of the first column only; the second needs its own message with
        // iSubItem 1.
        SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
        item.iSubItem = 1;
        item.pszText = const_cast<char*>(rows[i][1]);
        SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
    LVITEMA state{};
    state.state = state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
    SetFocus(list);
    HWND ip = CreateWindowExA(0, WC_IPADDRESSA, "", WS_CHILD | WS_VISIBLE, 10, 160, 160, 22, dialog, nullptr,
                              nullptr, nullptr);
    SendMessageA(ip, IPM_SETADDRESS, 0, MAKEIPADDRESS(192, 168, 1, 44));
    // The painting has to be done before the pixels are read below.
    UpdateWindow(dialog);
    PlatPumpMessages();
    KeepWindowShot(dialog, "report-and-address.png", "ZK_SHOT_DIR");

    PlatWindowSurface s{};
    ASSERT_TRUE(PlatGetWindowSurface(ip, &s));
    RECT client;
    GetClientRect(ip, &client);
    // Each quarter of the field row holds some text.
    for (int field = 0; field < 4; ++field) {
        int dark = 0;
        for (int y = 4; y < client.bottom - 4; ++y) {
            // stride is in bytes, so the row address is worked out on bits before the cast to
            // 32-bit pixels. s.client is where the client area starts within the surface.
            const uint32_t* row = reinterpret_cast<const uint32_t*>(s.bits + (s.client.y + y) * s.stride);
            // The margins keep each scan inside its own quarter: at a client width of 160, field 1
            // covers x from 43 to 73.
            for (int x = field * client.right / 4 + 3; x < (field + 1) * client.right / 4 - 6; ++x)
                if ((row[s.client.x + x] & 0xFF) < 0x80)
                    ++dark;
        }
        EXPECT_GT(dark, 5) << "field " << field;
    }
}

} // namespace
