/*
 * Drives the modal address prompt through a dialog hook: each test registers what to do with the
 * dialog, then calls Prompt, which opens it and returns once the hook has closed it. The caller's
 * string supplies the address shown and is rewritten only when the dialog ends with OK.
 */
#include "zkwinui/IpPrompter.h"

#include "DialogTestSupport.h"

#include "../res/DialogsIds.h"

namespace {

using IpPrompterTest = DialogHookFixture;

DWORD AddressOf(HWND dialog)
{
    DWORD address = 0;
    ::SendDlgItemMessageA(dialog, IDC_IP_ADDRESS, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address));
    return address;
}

TEST_F(IpPrompterTest, ShowsTheParsedAddressAndStoresTheEditedOne)
{
    struct Case {
        const char* given;
        DWORD shown;
    };
    const Case cases[] = {
        {"192.168.1.44", 0xC0A8012C},
        {"192.168.1.300", 0xC0A8012C}, // each part counts modulo 256
        {"10.1", 0x0A010000},
        {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        CString address(c.given);
        OnDialog([&c](HWND dialog) {
            EXPECT_EQ(Text(dialog), "Dialog");
            EXPECT_EQ(ItemText(dialog, IDC_PROMPT_TEXT), "Address of the server:");
            EXPECT_EQ(AddressOf(dialog), c.shown);
            HWND control = ::GetDlgItem(dialog, IDC_IP_ADDRESS);
            HWND focus = ::GetFocus();
            // The address control holds child edit fields, so the focus may be on one of them.
            EXPECT_TRUE(focus == control || ::IsChild(control, focus));
            ::SendDlgItemMessageA(dialog, IDC_IP_ADDRESS, IPM_SETADDRESS, 0, MAKEIPADDRESS(10, 0, 0, 7));
            SavePng(dialog, "IpPrompter.png");
            Click(dialog, IDOK);
        });
        EXPECT_TRUE(CIpPrompter::Prompt("Address of the server:", address));
        EXPECT_STREQ(address, "10.0.0.7");
    }
}

TEST_F(IpPrompterTest, CancelLeavesTheAddress)
{
    CString address("192.168.1.44");
    OnDialog([](HWND dialog) {
        ::SendDlgItemMessageA(dialog, IDC_IP_ADDRESS, IPM_SETADDRESS, 0, MAKEIPADDRESS(1, 2, 3, 4));
        // Escape comes after the edit, so there is a changed address to discard.
        PressKey(VK_ESCAPE);
    });
    EXPECT_FALSE(CIpPrompter::Prompt("Address:", address));
    EXPECT_STREQ(address, "192.168.1.44");
}

} // namespace
