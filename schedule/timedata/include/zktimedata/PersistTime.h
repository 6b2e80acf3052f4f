#pragma once

#include "zktimedata/ZkTimedataExport.h"

// A time of day: hour 0-23, minute and second 0-59. A value out of range
// is refused: the validator answers the stored one, so the setter changes
// nothing. Loaded values pass the same validators (without notices), so a
// damaged record never holds an impossible time.
class ZKTIMEDATA_API CPersistTime : public CPersistObject {
    ZKTIMEDATA_PERSIST_STUBS(CPersistTime)
public:
    static constexpr LONG kType = ZkFourCC("ptim");
    static constexpr LONG kHourChanged = ZkFourCC("ptin");
    // The minute and the second share one code.
    static constexpr LONG kMinuteChanged = ZkFourCC("ptio");
    static constexpr LONG kSecondChanged = ZkFourCC("ptio");

    CPersistTime();
    CPersistTime(const CPersistTime& other);
    ~CPersistTime() override;
    CPersistTime& operator=(const CPersistTime& other);

    // Hour, minute and second back to 0.
    void Clean() override;
    void SaveSelf(CPersistStorage& storage) override;
    void LoadSelf(CPersistStorage& storage) override;

    virtual USHORT ValidateHour(USHORT value);
    virtual void SideEffectHourChanged() {}
    virtual UCHAR ValidateMinute(UCHAR value);
    virtual void SideEffectMinuteChanged() {}
    virtual UCHAR ValidateSecond(UCHAR value);
    virtual void SideEffectSecondChanged() {}

    bool SetHour(USHORT value);
    bool SetMinute(UCHAR value);
    bool SetSecond(UCHAR value);
    USHORT GetHour() const { return mHour; }
    UCHAR GetMinute() const { return mMinute; }
    UCHAR GetSecond() const { return mSecond; }

protected:
    USHORT mHour;
    UCHAR mMinute;
    UCHAR mSecond;
};
