#include "zkwinui/WebAddresses.h"

#include <gtest/gtest.h>

#include "TextCompare.h"

#include "WinuiTestSupport.h"
#include "zkbase/ApplicationId.h"
#include "zkwinui/DirectoryUtils.h"
#include "zkwinui/Registry.h"

namespace {

TEST(WebAddressesTest, OnlyHttpAndHttpsAddressesPass)
{
    struct Case
    {
        const char* text;
        bool web;
    };
    const Case cases[] = {
        {"http://www.example.org/", true}, {"HTTPS://example.org/dl?x=1", true}, {"https://a", true},
        {"http://", false},                {"https:///etc/passwd", false},       {"file:///etc/passwd", false},
        {"ftp://example.org/", false},     {"javascript:alert(1)", false},       {"/usr/bin/xterm", false},
        {"--help", false},                 {"", false},                          {nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(UWebAddresses::IsWebAddress(c.text), c.web);
    }
    EXPECT_TRUE(UWebAddresses::IsWebAddress(UWebAddresses::GetMakerAddress()));
}

// settings.ini sits in the program directory; this is the one test that
// writes it.
TEST(WebAddressesTest, TagsAreReadFromAndWrittenToSettingsIni)
{
    const std::string path(UDirectoryUtils::GetAppDirectory() + "settings.ini");
    std::filesystem::remove(path);
    CIniProfile settings;
    settings.SetIniFile(path.c_str());
    auto link = [&settings](const char* tag) { return CRegistry("Link", tag, &settings).GetTextValue("<none>"); };
    const std::string maker = UWebAddresses::GetMakerAddress();

    // Without a product holder the product page is the maker's, written nowhere.
    EXPECT_EQ(UWebAddresses::GetProductAddress(), maker);
    EXPECT_FALSE(std::filesystem::exists(path));

    // A missing tag is written back with the maker's address.
    EXPECT_EQ(UWebAddresses::GetDxDownloadAddress(), maker);
    EXPECT_EQ(link("Download DX"), maker);
    EXPECT_EQ(UWebAddresses::GetMatroskaDownloadAddress(), maker);
    EXPECT_EQ(link("Download Matroska"), maker);

    // A maintainer's own address is used as it stands.
    CRegistry("Link", "Download WMF", &settings).SetTextValue("https://downloads.example.org/wmf");
    EXPECT_EQ(UWebAddresses::GetWmfDownloadAddress(), "https://downloads.example.org/wmf");

    // Anything that is not a web address gives the maker's address and stays.
    CRegistry("Link", "Download QT", &settings).SetTextValue("/usr/bin/xterm");
    EXPECT_EQ(UWebAddresses::GetQuickTimeDownloadAddress(), maker);
    EXPECT_EQ(link("Download QT"), "/usr/bin/xterm");

    // The product page is tagged with the product's short name.
    StApplicationId product(49853);
    CRegistry("Link", "Tavolen", &settings).SetTextValue("http://tavolen.example.org/");
    EXPECT_EQ(UWebAddresses::GetProductAddress(), "http://tavolen.example.org/");
    EXPECT_EQ(UWebAddresses::GetApplicationAddress(49853), "http://tavolen.example.org/");
    std::filesystem::remove(path);
}

} // namespace
