#pragma once

#include "zktimedata/PersistTime.h"

// A calendar date with a time of day (local time). Months are 1-12; a day
// is brought into its month (0 becomes 1, past the end the last day, with
// February 29 in every year divisible by 4); a change of year or month
// brings the day into the new month again.
class ZKTIMEDATA_API CPersistDateTime : public CPersistTime {
    ZKTIMEDATA_PERSIST_STUBS(CPersistDateTime)
public:
    static constexpr LONG kType = ZkFourCC("pdtm");
    static constexpr LONG kYearChanged = ZkFourCC("pdtn");
    // The month and the day share one code.
    static constexpr LONG kMonthChanged = ZkFourCC("pdto");
    static constexpr LONG kDayChanged = ZkFourCC("pdto");

    static constexpr USHORT kDefaultYear = 2004;

    CPersistDateTime();
    CPersistDateTime(const CPersistDateTime& other);
    ~CPersistDateTime() override;
    CPersistDateTime& operator=(const CPersistDateTime& other);

    // Keeps every field: Load overwrites them, and a refused field keeps
    // the value it had.
    void Clean() override;
    void SaveSelf(CPersistStorage& storage) override;
    void LoadSelf(CPersistStorage& storage) override;

    virtual USHORT ValidateYear(USHORT value) { return value; }
    virtual void SideEffectYearChanged();
    virtual UCHAR ValidateMonth(UCHAR value);
    virtual void SideEffectMonthChanged();
    virtual UCHAR ValidateDay(UCHAR value);
    virtual void SideEffectDayChanged() {}

    bool SetYear(USHORT value);
    bool SetMonth(UCHAR value);
    bool SetDay(UCHAR value);
    USHORT GetYear() const { return mYear; }
    UCHAR GetMonth() const { return mMonth; }
    UCHAR GetDay() const { return mDay; }

    // The days of a month by the rule above (0 for a month out of range).
    static UCHAR DaysInMonth(USHORT year, UCHAR month);

protected:
    USHORT mYear;
    UCHAR mMonth;
    UCHAR mDay;
};
