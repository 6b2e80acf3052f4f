// CIPAddressCtrl over the IP address control.
#include "plat/afx.h"

#include <gtest/gtest.h>

namespace {

class IPAddressCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent_.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100,
                                     nullptr, nullptr));
        ASSERT_TRUE(ip_.Create(WS_VISIBLE | WS_TABSTOP, CRect(10, 10, 160, 32), &parent_, 20));
    }
    void TearDown() override
    {
        // Destroys the child control's window too, while both C++ objects still exist.
        parent_.DestroyWindow();
        PlatPumpMessages();
        AfxLockTempMaps();
        AfxUnlockTempMaps();
    }
    CWnd parent_;
    CIPAddressCtrl ip_;
};

TEST_F(IPAddressCtrlTest, AddressesGoInAndComeOutInBothForms)
{
    EXPECT_TRUE(ip_.IsBlank());
    // Starts nonzero, so the check shows that a blank control writes 0.
    DWORD value = 1;
    EXPECT_EQ(ip_.GetAddress(value), 0);
    EXPECT_EQ(value, 0u);

    ip_.SetAddress(MAKEIPADDRESS(192, 168, 1, 44));
    BYTE a = 0, b = 0, c = 0, d = 0;
    EXPECT_EQ(ip_.GetAddress(a, b, c, d), 4);
    EXPECT_EQ(a, 192);
    EXPECT_EQ(b, 168);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(d, 44);

    ip_.SetAddress(10, 0, 0, 254);
    EXPECT_EQ(ip_.GetAddress(value), 4);
    EXPECT_EQ(value, 0x0A0000FEu);
    EXPECT_FALSE(ip_.IsBlank());
    ip_.ClearAddress();
    EXPECT_TRUE(ip_.IsBlank());
}

TEST_F(IPAddressCtrlTest, FieldRangeAndFocusShapeWhatIsTyped)
{
    // Fields count from 0, so 3 is the last one. The typed 250 exceeds the upper limit and becomes
    // 100 when the focus leaves.
    ip_.SetFieldRange(3, 1, 100);
    ip_.SetFieldFocus(3);
    PlatPumpMessages();
    EXPECT_EQ(CWnd::GetFocus(), &ip_);
    PlatTypeText("250");
    PlatPumpMessages();
    parent_.SetFocus(); // leaving the control leaves the field
    PlatPumpMessages();
    DWORD value = 0;
    // The return value counts the filled fields, and only the fourth was typed.
    EXPECT_EQ(ip_.GetAddress(value), 1);
    EXPECT_EQ(FOURTH_IPADDRESS(value), 100u);
}

} // namespace
