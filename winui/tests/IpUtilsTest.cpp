// Dotted IP address text both ways.
#include "zkwinui/IpUtils.h"

#include <gtest/gtest.h>

TEST(IpUtilsTest, ParseAndFormat)
{
    // In " 7.x.-1.99999999999" the leading blank is skipped, "x" counts as 0, -1 wraps to 255, and
    // 99999999999 modulo 256 is 255 too, giving 7.0.255.255.
    struct Case {
        const char* text;
        ULONG address;
        const char* formatted;
    } cases[] = {
        {"192.168.1.300", 0xC0A8012C, "192.168.1.44"}, // each part modulo 256
        {"10", 0x0A000000, "10.0.0.0"},
        {"10.1", 0x0A010000, "10.1.0.0"},
        {"127.0.0.1", 0x7F000001, "127.0.0.1"},
        {"255.255.255.255", 0xFFFFFFFF, "255.255.255.255"},
        {"1.2.3.4.5", 0x01020304, "1.2.3.4"}, // a fifth part is ignored
        {" 7.x.-1.99999999999", 0x0700FF00 | (99999999999ULL % 256), "7.0.255.255"},
        {"", 0, "0.0.0.0"},
        {nullptr, 0, "0.0.0.0"},
    };
    for (const Case& c : cases) {
        // The trace needs a real string, so the null case gets a substitute.
        SCOPED_TRACE(c.text ? c.text : "(null)");
        ULONG address = UIpUtils::ParseIpAddress(c.text);
        EXPECT_EQ(address, c.address);
        // Formats the parsed number, so missing parts come back as written zeros.
        EXPECT_EQ(UIpUtils::FormatIpAddress(address), c.formatted);
    }
}
