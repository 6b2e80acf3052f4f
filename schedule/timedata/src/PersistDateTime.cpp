/*
 * Adds a date to the time of day and keeps the day inside its month. ValidateDay measures against
 * the stored year and month, so these are settled first, both on loading and when a setter changes
 * them. The side effects of year and month then set the day again.
 */
#include "zktimedata/PersistDateTime.h"

#include "Property.h"

ZKTIMEDATA_PERSIST_IMPLEMENT(CPersistDateTime)

CPersistDateTime::CPersistDateTime() : mYear(kDefaultYear), mMonth(1), mDay(1) {}

CPersistDateTime::CPersistDateTime(const CPersistDateTime& other)
    : CPersistTime(other), mYear(other.mYear), mMonth(other.mMonth), mDay(other.mDay)
{
}

CPersistDateTime::~CPersistDateTime() = default;

CPersistDateTime& CPersistDateTime::operator=(const CPersistDateTime& other)
{
    CPersistTime::operator=(other);
    mYear = other.mYear;
    mMonth = other.mMonth;
    mDay = other.mDay;
    return *this;
}

bool CPersistDateTime::IsInstanceOf(LONG type)
{
    // Names the CPersistTime type itself, because the base call goes past that class.
    return type == kType || type == CPersistTime::kType || CPersistObject::IsInstanceOf(type);
}

void CPersistDateTime::Clean()
{
    // Goes past CPersistTime::Clean, which would zero the hour, minute and second.
    CPersistObject::Clean();
}

void CPersistDateTime::SaveSelf(CPersistStorage& storage)
{
    CPersistTime::SaveSelf(storage);
    storage.Save(mYear);
    storage.Save(mMonth);
    storage.Save(mDay);
}

void CPersistDateTime::LoadSelf(CPersistStorage& storage)
{
    CPersistTime::LoadSelf(storage);
    USHORT year = 0;
    UCHAR month = 0;
    UCHAR day = 0;
    storage.Load(year);
    storage.Load(month);
    storage.Load(day);
    // The day is held in the month just loaded.
    mYear = ValidateYear(year);
    // A month of 13 keeps the one held before, and the day is then fitted to that month.
    mMonth = ValidateMonth(month);
    mDay = ValidateDay(day);
}

UCHAR CPersistDateTime::DaysInMonth(USHORT year, UCHAR month)
{
    switch (month) {
    case 2: return year % 4 == 0 ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11: return 30;
    default: return month >= 1 && month <= 12 ? 31 : 0;
    }
}

UCHAR CPersistDateTime::ValidateMonth(UCHAR value)
{
    return value >= 1 && value <= 12 ? value : mMonth;
}

UCHAR CPersistDateTime::ValidateDay(UCHAR value)
{
    if (value == 0)
        return 1;
    UCHAR last = DaysInMonth(mYear, mMonth);
    // Without this, a stored month outside 1-12 would cut the day to 0.
    if (last == 0)
        last = 31;
    return value > last ? last : value;
}

void CPersistDateTime::SideEffectYearChanged()
{
    SetDay(mDay);
}

void CPersistDateTime::SideEffectMonthChanged()
{
    // In 2026, going from January 31 to February gives the 28th.
    SetDay(mDay);
}

ZKTIMEDATA_PROPERTY_SETTER(CPersistDateTime, Year, USHORT, kYearChanged)
ZKTIMEDATA_PROPERTY_SETTER(CPersistDateTime, Month, UCHAR, kMonthChanged)
ZKTIMEDATA_PROPERTY_SETTER(CPersistDateTime, Day, UCHAR, kDayChanged)
