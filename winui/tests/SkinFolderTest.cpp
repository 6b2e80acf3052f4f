// The skin folder and its locations: skin.ini written and read back, a new
// folder re-loading every location, missing sections and keys, and the
// registered folder going away.
#include "zkwinui/SkinFolder.h"
#include "zkwinui/SkinLocation.h"

#include "TextCompare.h"
#include "WindowTestSupport.h"
#include "WinuiTestSupport.h"

#include <memory>

namespace {

// Counts the folder's load requests.
class CLoadCounter : public CListener {
public:
    int loads = 0;
    bool ListenToMessage(LONG message, const void* p1, const void* p2) override
    {
        if (message == CSkinFolder::kLoadAll)
            ++loads;
        return CListener::ListenToMessage(message, p1, p2);
    }
};

class SkinFolderTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // sSkinFolder is shared by the whole process, so a folder still registered from an earlier
        // test would change the results here.
        ASSERT_EQ(nullptr, CSkinFolder::sSkinFolder);
    }
    static void Place(CSkinLocation& location, ULONG left, ULONG top, ULONG width, ULONG height)
    {
        location.SetLeft(left);
        location.SetTop(top);
        location.SetWidth(width);
        location.SetHeight(height);
    }
    static void ExpectPlace(const CSkinLocation& location, ULONG left, ULONG top, ULONG width, ULONG height)
    {
        EXPECT_EQ(left, location.GetLeft());
        EXPECT_EQ(top, location.GetTop());
        EXPECT_EQ(width, location.GetWidth());
        EXPECT_EQ(height, location.GetHeight());
    }

    TempRegistry mRegistry;
    TempFolder mFirst;
    TempFolder mSecond;
};

TEST_F(SkinFolderTest, LocationsAreSavedAndLoadedBack)
{
    CSkinFolder folder(mFirst.Path().c_str());
    EXPECT_EQ(&folder, CSkinFolder::sSkinFolder);
    EXPECT_EQ(mFirst.File("skin.ini"), folder.GetIniFile()->GetInitFile());
    {
        CSkinLocation panel("Panel");
        CSkinLocation meter("Meter");
        Place(panel, 10, 20, 300, 40);
        Place(meter, static_cast<ULONG>(-5), 7, 64, 16);
        // Runs while panel and meter exist, since their current numbers are what gets written. The
        // end of the block destroys both, so the locations below can get these numbers only from
        // the file.
        CSkinFolder::SaveAll();
    }
    std::string ini = ReadWholeFile(mFirst.File("skin.ini"));
    EXPECT_NE(std::string::npos, ini.find("[Panel]"));
    // The location holds -5 as a wrapped unsigned number, yet the file shows the signed form.
    // Loading it must give the same wrapped value again.
    EXPECT_NE(std::string::npos, ini.find("Left=-5")); // signed decimal text
    EXPECT_NE(std::string::npos, ini.find("Width=300"));

    CSkinLocation panel("Panel");
    CSkinLocation meter("Meter");
    CSkinLocation missing("Missing");
    Place(missing, 1, 2, 3, 4);
    CSkinFolder::LoadAll();
    ExpectPlace(panel, 10, 20, 300, 40);
    ExpectPlace(meter, static_cast<ULONG>(-5), 7, 64, 16);
    ExpectPlace(missing, 1, 2, 3, 4); // no section: the numbers stay

    // A key that is missing keeps its number; the others are read.
    WriteWholeFile(mFirst.File("skin.ini"), "[Panel]\nTop=99\n");
    // The file now holds nothing but Top, so 20 becomes 99 while Left 10, Width 300 and Height 40
    // are kept.
    EXPECT_TRUE(panel.Load());
    ExpectPlace(panel, 10, 99, 300, 40);
}

TEST_F(SkinFolderTest, NewFolderReloadsEveryLocation)
{
    WriteWholeFile(mFirst.File("skin.ini"), "[Panel]\nLeft=1\nTop=2\nWidth=3\nHeight=4\n");
    WriteWholeFile(mSecond.File("skin.ini"), "[Panel]\nLeft=50\nTop=60\nWidth=70\nHeight=80\n");
    CSkinFolder folder(mFirst.Path().c_str());
    CSkinLocation panel("Panel");
    CLoadCounter counter;
    // The counter listens to the folder directly, so it counts requests to load, whether or not a
    // location found anything to read.
    folder.AddListener(&counter);
    CSkinFolder::LoadAll();
    ExpectPlace(panel, 1, 2, 3, 4);
    EXPECT_EQ(1, counter.loads);

    folder.SetFolder(mFirst.Path().c_str());
    EXPECT_EQ(1, counter.loads); // the same folder asks nothing

    folder.SetFolder(mSecond.Path().c_str());
    // SetFolder asked for the load itself; no LoadAll call is needed after a change of folder.
    EXPECT_EQ(2, counter.loads);
    EXPECT_STREQ(mSecond.Path().c_str(), folder.GetFolder());
    ExpectPlace(panel, 50, 60, 70, 80);
    // counter is destroyed before folder, as it was declared later, so it is detached while both
    // still exist.
    folder.RemoveListener(&counter);
}

TEST_F(SkinFolderTest, WithoutAFolderNothingIsReadOrWritten)
{
    CSkinLocation panel("Panel");
    Place(panel, 5, 6, 7, 8);
    EXPECT_FALSE(panel.Save());
    EXPECT_FALSE(panel.Load());
    CSkinFolder::LoadAll();
    CSkinFolder::SaveAll();
    ExpectPlace(panel, 5, 6, 7, 8);
    // GetValue returns the 0 passed as its default, which shows that the failed Save did not write
    // to the registry instead.
    EXPECT_EQ(0u, CRegistry("Panel", "Left", nullptr).GetValue(0));
}

TEST_F(SkinFolderTest, DestroyedFolderIsForgotten)
{
    // Held through a pointer so that the folder can be destroyed in mid-test while panel lives on.
    auto first = std::make_unique<CSkinFolder>(mFirst.Path().c_str());
    CSkinLocation panel("Panel");
    Place(panel, 11, 12, 13, 14);
    {
        CSkinFolder other(mSecond.Path().c_str());
        EXPECT_EQ(first.get(), CSkinFolder::sSkinFolder); // the first stays registered
    }
    // Destroying a folder that was not the registered one must leave the registration of the first
    // alone.
    EXPECT_EQ(first.get(), CSkinFolder::sSkinFolder);
    first.reset();
    EXPECT_EQ(nullptr, CSkinFolder::sSkinFolder);
    // The location had been attached to the first folder; that folder's destruction cut the link,
    // so no broadcaster is left.
    EXPECT_EQ(0, panel.GetBroadcasterCount());
    EXPECT_FALSE(panel.Save());

    // The location no longer reaches the old folder's skin.ini: with a new
    // folder registered it writes the registry, as a location made without
    // a folder does, and the new folder does not reach it.
    CSkinFolder next(mSecond.Path().c_str());
    EXPECT_EQ(&next, CSkinFolder::sSkinFolder);
    EXPECT_TRUE(panel.Save());
    EXPECT_EQ(11u, CRegistry("Panel", "Left", nullptr).GetValue(0));
    EXPECT_EQ(14u, CRegistry("Panel", "Height", nullptr).GetValue(0));
    EXPECT_FALSE(std::filesystem::exists(mFirst.File("skin.ini")));
    // panel is not attached to next, so saving everything through the new folder has nothing to
    // write and creates no skin.ini.
    CSkinFolder::SaveAll();
    EXPECT_FALSE(std::filesystem::exists(mSecond.File("skin.ini")));
}

TEST_F(SkinFolderTest, WindowLocationFollowsAndPlacesItsWindow)
{
    CSkinFolder folder(mFirst.Path().c_str());
    CWnd* child = Child(CRect(15, 25, 115, 75));
    CSkinWindowLocation location("Child", nullptr);
    EXPECT_FALSE(location.Load()); // no window
    location.SetWindow(child);
    // SetWindow reads the window's place at once: the rectangle from (15, 25) to (115, 75) gives
    // width 115 - 15 = 100 and height 75 - 25 = 50.
    ExpectPlace(location, 15, 25, 100, 50);
    EXPECT_TRUE(location.Save());

    child->MoveWindow(0, 0, 10, 10);
    ExpectPlace(location, 15, 25, 100, 50); // numbers follow only on request
    CSkinFolder::LoadAll();
    // The numbers saved before the move are read back, and loading them moves the window to its
    // old place.
    EXPECT_EQ(CRect(15, 25, 115, 75), InParent(child));

    WriteWholeFile(mFirst.File("skin.ini"), "[Child]\nLeft=40\nTop=30\nWidth=20\nHeight=10\n");
    EXPECT_TRUE(location.Load());
    // Right is 40 + 20 = 60 and bottom is 30 + 10 = 40, as the file stores sizes and not corners.
    EXPECT_EQ(CRect(40, 30, 60, 40), InParent(child));
    child->MoveWindow(1, 2, 3, 4);
    // The opposite direction to Load: the window's current place is copied into the numbers.
    location.GetWindowInfo();
    ExpectPlace(location, 1, 2, 3, 4);
}

} // namespace
