/*
 * Checks how times, durations, names and schedules validate values, announce changes, and survive
 * saving and loading. A listener attached to an object collects the codes it sends, so a test can
 * compare their exact order with the values stored. Stored records are examined and built as plain
 * bytes: two helpers undo or apply the storage's byte substitution, and two more lay out records
 * by hand. That lets the tests feed in older versions and impossible values that the setters would
 * never let through.
 */
#include "zktimedata/NamedObject.h"
#include "zktimedata/PersistDuration.h"
#include "zktimedata/Scheduler.h"

#include "zkbase/MetaClass.h"
#include "zkbase/PersistStorage.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Records the change codes it hears.
class CCodes : public CListener {
public:
    explicit CCodes(CBroadcaster& b) { b.AddListener(this); }
    bool Respond(LONG what, CBroadcaster*, LPARAM, LPARAM) override
    {
        // Codes are appended in order of arrival and repeats are kept, so a test can tell one
        // notification from two with the same code.
        mCodes.push_back(what);
        return true;
    }
    std::vector<LONG> mCodes;
};

// The plain bytes (before substitution) of an object's record.
std::vector<UCHAR> Plain(CPersistObject& object)
{
    CPersistStorage storage;
    object.Save(storage);
    ULONG size = 0;
    UCHAR* data = storage.GetData(size);
    // Copied out of the storage's buffer, so the translation below works on the vector and leaves
    // the storage's own bytes as they were.
    std::vector<UCHAR> bytes(data, data + size);
    for (UCHAR& b : bytes)
        b = CPersistStorage::sLoadLookup[b];
    return bytes;
}

// Loads plain bytes into an object.
void LoadPlain(CPersistObject& object, std::vector<UCHAR> bytes)
{
    // The vector is passed by value, so this substitution changes a local copy and the caller's
    // plain bytes stay usable.
    for (UCHAR& b : bytes)
        b = CPersistStorage::sSaveLookup[b];
    CPersistStorage storage;
    storage.SetData(bytes.data(), static_cast<ULONG>(bytes.size()));
    object.Load(storage);
}

// Appends the value high byte first: 2300 is 0x08FC and becomes 00 00 08 FC.
void PutLong(std::vector<UCHAR>& out, ULONG v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<UCHAR>(v >> shift));
}

// A date-time record as it is stored: header, then the fields.
std::vector<UCHAR> DateTimeRecord(ULONG version, USHORT hour, UCHAR minute, UCHAR second, USHORT year, UCHAR month,
                                  UCHAR day)
{
    // The result is 20 bytes: a 12-byte header of three longs with the version last, then the time
    // in 4 bytes and the date in 4. Hour and year take two bytes each, high byte first.
    std::vector<UCHAR> r;
    PutLong(r, 7);
    PutLong(r, 900);
    PutLong(r, version);
    r.push_back(static_cast<UCHAR>(hour >> 8));
    r.push_back(static_cast<UCHAR>(hour));
    r.push_back(minute);
    r.push_back(second);
    r.push_back(static_cast<UCHAR>(year >> 8));
    r.push_back(static_cast<UCHAR>(year));
    r.push_back(month);
    r.push_back(day);
    return r;
}

// Two policies show in the table: an impossible hour, minute, second or month is refused and the
// old value stays, while an impossible day is moved to the nearest day of the current month.
TEST(PersistDateTimeTest, SettersFollowTheValidationTable)
{
    enum Field { kHour, kMinute, kSecond, kYear, kMonth, kDay };
    struct Case {
        const char* what;
        USHORT year;
        UCHAR month;
        UCHAR day;
        Field field;
        // An int, so that one column serves both the USHORT and the UCHAR setters; the switch
        // below casts it to the setter's type.
        int value;
        bool changed;
        int stored;
    };
    // The refused months start from 5 and not from the default 1, so a reset to the default would
    // not pass as a kept value. Day 40 in April ends at 30 and day 0 at 1. February has 29 days in
    // 2004 and 2100 here, and 28 in 2005.
    const Case cases[] = {
        {"hour 23", 2004, 1, 1, kHour, 23, true, 23},
        {"hour 24 refused", 2004, 1, 1, kHour, 24, false, 0},
        {"minute 59", 2004, 1, 1, kMinute, 59, true, 59},
        {"minute 60 refused", 2004, 1, 1, kMinute, 60, false, 0},
        {"second 60 refused", 2004, 1, 1, kSecond, 60, false, 0},
        {"month 12", 2004, 1, 1, kMonth, 12, true, 12},
        {"month 13 refused", 2004, 5, 1, kMonth, 13, false, 5},
        {"month 0 refused", 2004, 5, 1, kMonth, 0, false, 5},
        {"day 0 becomes 1", 2004, 5, 9, kDay, 0, true, 1},
        {"day 40 in April", 2004, 4, 1, kDay, 40, true, 30},
        {"day 31 in May", 2004, 5, 1, kDay, 31, true, 31},
        {"day 30 in February 2004", 2004, 2, 1, kDay, 30, true, 29},
        {"day 29 in February 2005", 2005, 2, 1, kDay, 29, true, 28},
        {"day 29 in February 2100", 2100, 2, 1, kDay, 29, true, 29},
        {"same day", 2004, 5, 9, kDay, 9, false, 9},
        {"any year", 2004, 1, 1, kYear, 65535, true, 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPersistDateTime t;
        // Year and month go in before the day, because the day is limited by the month and year
        // held at that moment.
        t.SetYear(c.year);
        t.SetMonth(c.month);
        t.SetDay(c.day);
        // Attached after the starting date is set, so only the setter under test can add codes.
        CCodes codes(t);
        bool changed = false;
        int stored = 0;
        switch (c.field) {
        case kHour: changed = t.SetHour(static_cast<USHORT>(c.value)); stored = t.GetHour(); break;
        case kMinute: changed = t.SetMinute(static_cast<UCHAR>(c.value)); stored = t.GetMinute(); break;
        case kSecond: changed = t.SetSecond(static_cast<UCHAR>(c.value)); stored = t.GetSecond(); break;
        case kYear: changed = t.SetYear(static_cast<USHORT>(c.value)); stored = t.GetYear(); break;
        case kMonth: changed = t.SetMonth(static_cast<UCHAR>(c.value)); stored = t.GetMonth(); break;
        case kDay: changed = t.SetDay(static_cast<UCHAR>(c.value)); stored = t.GetDay(); break;
        }
        EXPECT_EQ(changed, c.changed);
        EXPECT_EQ(stored, c.stored);
        // The return value and the notification must agree: a setter that answers false has to
        // stay silent, as with day 9 set to 9 again.
        EXPECT_EQ(codes.mCodes.empty(), !c.changed);
    }
}

// Covers the day that a change of month or year leaves past the month's end. The default year is
// 2004, so 31 March becomes 29 February, and moving on to 2005 makes it 28.
TEST(PersistDateTimeTest, AMonthOrYearChangeBringsTheDayIntoTheMonth)
{
    CPersistDateTime t;
    t.SetMonth(3);
    t.SetDay(31);
    CCodes codes(t);
    EXPECT_TRUE(t.SetMonth(2));
    EXPECT_EQ(t.GetDay(), 29);
    // The month change and the day change, each with the same code.
    EXPECT_EQ(codes.mCodes, (std::vector<LONG>{ZkFourCC("pdto"), ZkFourCC("pdto")}));

    codes.mCodes.clear();
    EXPECT_TRUE(t.SetYear(2005));
    EXPECT_EQ(t.GetDay(), 28);
    // The year's own code comes first, followed by the code for the day it forced from 29 to 28.
    EXPECT_EQ(codes.mCodes, (std::vector<LONG>{ZkFourCC("pdtn"), ZkFourCC("pdto")}));

    // The same end date reached the other way round: 31 March is valid in 2005, so the year change
    // leaves the day alone and the month change takes it straight to 28.
    CPersistDateTime u;
    u.SetMonth(3);
    u.SetDay(31);
    u.SetYear(2005);
    u.SetMonth(2);
    EXPECT_EQ(u.GetDay(), 28);
}

// Minute and second share one code while the hour has its own, and the refused hour 24 adds none.
// A duration lifts the limit on hours only: 1000 is kept, but minute 60 is still refused.
TEST(PersistTimeTest, ChangeCodesAndTheUnboundedDuration)
{
    CPersistTime t;
    CCodes codes(t);
    EXPECT_TRUE(t.SetHour(5));
    EXPECT_TRUE(t.SetMinute(6));
    EXPECT_TRUE(t.SetSecond(7));
    EXPECT_FALSE(t.SetHour(24));
    EXPECT_EQ(t.GetHour(), 5);
    EXPECT_EQ(codes.mCodes, (std::vector<LONG>{ZkFourCC("ptin"), ZkFourCC("ptio"), ZkFourCC("ptio")}));

    CPersistDuration d;
    EXPECT_TRUE(d.SetHour(24));
    EXPECT_TRUE(d.SetHour(1000));
    EXPECT_EQ(d.GetHour(), 1000);
    EXPECT_FALSE(d.SetMinute(60));

    CNamedObject n;
    EXPECT_EQ(n.GetName(), "Untitled");
    CCodes names(n);
    EXPECT_TRUE(n.SetName("Morning show"));
    // Setting the name already held answers false and sends nothing, so a single code is expected
    // below.
    EXPECT_FALSE(n.SetName("Morning show"));
    EXPECT_EQ(names.mCodes, (std::vector<LONG>{ZkFourCC("namf")}));
}

TEST(SchedulerTest, ADefaultScheduleSavesItsDocumentedBytes)
{
    CScheduler s;
    std::vector<UCHAR> bytes = Plain(s);
    // 12 bytes of the schedule's own header, then 42 of content: two switches of one byte and two
    // date-time records of 20 bytes each.
    ASSERT_EQ(bytes.size(), 12u + 42u);
    const UCHAR* own = bytes.data() + 12;
    EXPECT_EQ(own[0], 0); // start off
    EXPECT_EQ(own[1], 0); // stop off
    // Offsets of the start and stop records within the content: 2 skips the switches, and 22 skips
    // the first 20-byte record as well.
    for (int at : {2, 22}) {
        SCOPED_TRACE(at);
        const UCHAR* rec = own + at;
        // The version is the third long of the nested header, so it sits in bytes 8 to 11, high
        // byte first.
        EXPECT_EQ(rec[8] << 24 | rec[9] << 16 | rec[10] << 8 | rec[11], 2300); // version
        // The year's bytes 0x07 and 0xD4 make 2004.
        const UCHAR fields[] = {0, 0, 0, 0, 0x07, 0xD4, 1, 1};                // 00:00:00, 2004-01-01
        EXPECT_EQ(std::vector<UCHAR>(rec + 12, rec + 20), std::vector<UCHAR>(fields, fields + 8));
    }
}

// Start and stop get different values, so mixing up the two records would show. Each of the three
// listeners must hear exactly one kLoaded, which also proves that loading sends no change code per
// field.
TEST(SchedulerTest, RoundTripKeepsEveryFieldAndEachPartAnnouncesTheLoad)
{
    CScheduler s;
    s.SetStartOn(true);
    s.GetStartTime().SetYear(2026);
    s.GetStartTime().SetMonth(12);
    s.GetStartTime().SetDay(27);
    s.GetStartTime().SetHour(14);
    s.GetStartTime().SetMinute(30);
    s.GetStopTime().SetYear(2027);
    s.GetStopTime().SetMonth(2);
    s.GetStopTime().SetDay(28);
    s.GetStopTime().SetSecond(59);

    CScheduler loaded;
    CCodes top(loaded);
    CCodes start(loaded.GetStartTime());
    CCodes stop(loaded.GetStopTime());
    LoadPlain(loaded, Plain(s));
    // Compares whole records, headers included, and not just the fields checked one by one below.
    EXPECT_EQ(Plain(loaded), Plain(s));
    EXPECT_TRUE(loaded.GetStartOn());
    EXPECT_FALSE(loaded.GetStopOn());
    EXPECT_EQ(loaded.GetStartTime().GetHour(), 14);
    EXPECT_EQ(loaded.GetStopTime().GetDay(), 28);
    EXPECT_EQ(top.mCodes, (std::vector<LONG>{CPersistObject::kLoaded}));
    EXPECT_EQ(start.mCodes, (std::vector<LONG>{CPersistObject::kLoaded}));
    EXPECT_EQ(stop.mCodes, (std::vector<LONG>{CPersistObject::kLoaded}));

    // Copies hold the same fields; assignment copies the member times too.
    CScheduler copy(s);
    // A copy takes over the fields but keeps an identity of its own.
    EXPECT_NE(copy.GetObjectId(), s.GetObjectId());
    EXPECT_EQ(copy.GetStartTime().GetMinute(), 30);
    CScheduler assigned;
    assigned = s;
    EXPECT_EQ(assigned.GetStopTime().GetYear(), 2027);
    // The caller owns what Clone returns, hence the unique_ptr; the cast below relies on Clone
    // making the same class as its source.
    std::unique_ptr<CPersistObject> clone(s.Clone());
    ASSERT_TRUE(clone);
    EXPECT_EQ(static_cast<CScheduler*>(clone.get())->GetStartTime().GetDay(), 27);
}

// The layout is the same for all four versions, so one hand-built record serves them all. The
// version is written into the outer header and into both nested ones.
TEST(SchedulerTest, OlderRecordsReadAlike)
{
    for (ULONG version : {1000u, 2000u, 2200u, 2300u}) {
        SCOPED_TRACE(version);
        std::vector<UCHAR> bytes;
        PutLong(bytes, 3);
        PutLong(bytes, 800);
        PutLong(bytes, version);
        // Both switches are stored as 1 because a new schedule has them off, so a true value must
        // come from the record.
        bytes.push_back(1);
        bytes.push_back(1);
        std::vector<UCHAR> start = DateTimeRecord(version, 9, 15, 0, 2005, 6, 30);
        std::vector<UCHAR> stop = DateTimeRecord(version, 10, 45, 30, 2005, 6, 30);
        bytes.insert(bytes.end(), start.begin(), start.end());
        bytes.insert(bytes.end(), stop.begin(), stop.end());
        CScheduler s;
        LoadPlain(s, bytes);
        EXPECT_TRUE(s.GetStartOn());
        EXPECT_TRUE(s.GetStopOn());
        EXPECT_EQ(s.GetStartTime().GetHour(), 9);
        EXPECT_EQ(s.GetStartTime().GetMinute(), 15);
        EXPECT_EQ(s.GetStopTime().GetSecond(), 30);
        EXPECT_EQ(s.GetStopTime().GetMonth(), 6);
        // Saved again, the record is of this release.
        EXPECT_EQ(s.GetVersion(), CPersistObject::kVersion);
        std::vector<UCHAR> again = Plain(s);
        // Byte 11 is the low byte of the version. 2300 gives 0xFC, while 1000, 2000 and 2200 give
        // 0xE8, 0xD0 and 0x98, so this byte alone tells a new record from an older one.
        EXPECT_EQ(again[11], 2300 & 0xFF);
    }
}

// Each field is judged by itself: a refused one keeps the value held before the load while the
// rest of the record is still taken. The day is fitted to the month that results, so month 0 with
// day 31 keeps April and gives day 30.
TEST(SchedulerTest, ImpossibleLoadedValuesKeepTheValueHeld)
{
    struct Case {
        const char* what;
        USHORT hour;
        UCHAR minute, second;
        UCHAR month, day;
        int hourHeld, minuteHeld, secondHeld, monthHeld, dayHeld;
    };
    // The date-time held 08:20:10 2010-04-15 before the load.
    const Case cases[] = {
        {"valid", 23, 59, 59, 12, 31, 23, 59, 59, 12, 31},
        {"hour 24", 24, 0, 0, 1, 1, 8, 0, 0, 1, 1},
        {"minute 60, second 99", 1, 60, 99, 1, 1, 1, 20, 10, 1, 1},
        {"month 13", 1, 1, 1, 13, 10, 1, 1, 1, 4, 10},
        {"month 0, day 31", 1, 1, 1, 0, 31, 1, 1, 1, 4, 30},
        {"day 0", 1, 1, 1, 5, 0, 1, 1, 1, 5, 1},
        {"day 30 in February", 1, 1, 1, 2, 30, 1, 1, 1, 2, 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPersistDateTime t;
        // The held values differ from the defaults, so a kept value cannot be confused with a
        // freshly reset one.
        t.SetYear(2010);
        t.SetMonth(4);
        t.SetDay(15);
        t.SetHour(8);
        t.SetMinute(20);
        t.SetSecond(10);
        LoadPlain(t, DateTimeRecord(2300, c.hour, c.minute, c.second, 2010, c.month, c.day));
        EXPECT_EQ(t.GetHour(), c.hourHeld);
        EXPECT_EQ(t.GetMinute(), c.minuteHeld);
        EXPECT_EQ(t.GetSecond(), c.secondHeld);
        EXPECT_EQ(t.GetMonth(), c.monthHeld);
        EXPECT_EQ(t.GetDay(), c.dayHeld);
    }
    // A plain time is cleaned to midnight first.
    CPersistTime time;
    // Hour 8 must not survive: the stored hour 30 is refused, and the result is 0 and not 8,
    // unlike the date-time above.
    time.SetHour(8);
    std::vector<UCHAR> r = DateTimeRecord(2300, 30, 5, 6, 0, 0, 0);
    // Cuts the four date bytes, leaving the 12-byte header and the hour, minute and second of a
    // plain time.
    r.resize(16);
    LoadPlain(time, r);
    EXPECT_EQ(time.GetHour(), 0);
    EXPECT_EQ(time.GetMinute(), 5);
}

// Creation by code works only for classes whose Initialize has registered their type and creator.
// Date-times and durations must also answer to 'ptim', the type they extend.
TEST(TimeDataMetaClassTest, EveryTypeIsMadeByItsCode)
{
    struct Case {
        const char* code;
        LONG type;
        std::vector<LONG> instanceOf;
    };
    const Case cases[] = {
        {"name", ZkFourCC("name"), {ZkFourCC("name")}},
        {"ptim", ZkFourCC("ptim"), {ZkFourCC("ptim")}},
        {"pdtm", ZkFourCC("pdtm"), {ZkFourCC("pdtm"), ZkFourCC("ptim")}},
        {"pdur", ZkFourCC("pdur"), {ZkFourCC("pdur"), ZkFourCC("ptim")}},
        {"scdl", ZkFourCC("scdl"), {ZkFourCC("scdl")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        std::unique_ptr<CPersistObject> o(CMetaClassController::CreateOne(c.type));
        ASSERT_TRUE(o);
        EXPECT_EQ(o->GetObjectType(), c.type);
        for (LONG t : c.instanceOf)
            EXPECT_TRUE(o->IsInstanceOf(t));
        // 'pdtn' is the code sent for a year change and not a type, and it differs from 'pdtm' by
        // one letter, so a loose comparison would fail here.
        EXPECT_FALSE(o->IsInstanceOf(ZkFourCC("pdtn")));
    }
    // A stream re-creates a scheduler by its code.
    CScheduler s;
    // A new schedule has its stop switch off, so finding it on afterwards proves that the content
    // was read and not just an object created.
    s.SetStopOn(true);
    CPersistStorage storage;
    s.SaveComplete(storage);
    storage.ResetLoad(true);
    std::unique_ptr<CPersistObject> back(CPersistObject::LoadComplete(storage, CScheduler::kType));
    ASSERT_TRUE(back);
    EXPECT_TRUE(static_cast<CScheduler*>(back.get())->GetStopOn());
}

} // namespace
