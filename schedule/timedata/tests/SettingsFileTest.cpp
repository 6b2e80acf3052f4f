// A schedule kept in a settings file, one numbered value per field, and
// read back after the file was edited by hand.
#include "zktimedata/Scheduler.h"

#include "zkwinui/RegistryPersistStorage.h"

#include "TempFolder.h"

#include "plat/kernel.h"

#include <gtest/gtest.h>

namespace {

TEST(SchedulerSettingsFileTest, HandEditedImpossibleValuesKeepTheValuesHeld)
{
    TempFolder folder("timedata");
    std::string ini = folder.File("Tavolen.ini");
    CScheduler saved;
    saved.SetStartOn(true);
    CPersistDateTime& start = saved.GetStartTime();
    start.SetYear(2027);
    start.SetMonth(5);
    start.SetDay(31);
    start.SetHour(7);
    {
        CRegistryPersistStorage storage("Settings", ini.c_str());
        saved.Save(storage);
        ASSERT_TRUE(storage.Finish());
    }
    // Values 0-4 are the header and the switches; the start time's record
    // follows: header 5-7, hour 8, minute 9, second 10, year 11, month 12,
    // day 13.
    ASSERT_EQ(GetPrivateProfileIntA("Settings", "12", -1, ini.c_str()), 5);
    WritePrivateProfileStringA("Settings", "8", "99", ini.c_str());
    WritePrivateProfileStringA("Settings", "12", "13", ini.c_str());
    WritePrivateProfileStringA("Settings", "13", "45", ini.c_str());

    CScheduler loaded;
    loaded.GetStartTime().SetMonth(4);
    loaded.GetStartTime().SetHour(6);
    CRegistryPersistStorage storage("Settings", ini.c_str());
    ASSERT_TRUE(storage.HasData());
    loaded.Load(storage);
    EXPECT_TRUE(loaded.GetStartOn());
    EXPECT_EQ(loaded.GetStartTime().GetYear(), 2027);
    EXPECT_EQ(loaded.GetStartTime().GetHour(), 6);  // 99 refused
    EXPECT_EQ(loaded.GetStartTime().GetMonth(), 4); // 13 refused
    EXPECT_EQ(loaded.GetStartTime().GetDay(), 30);  // 45 held in April
}

} // namespace
