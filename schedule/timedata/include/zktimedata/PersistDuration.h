#pragma once

#include "zktimedata/PersistTime.h"

// A length of time: as a time of day, but the hours are unbounded.
class ZKTIMEDATA_API CPersistDuration : public CPersistTime {
    ZKTIMEDATA_PERSIST_STUBS(CPersistDuration)
public:
    static constexpr LONG kType = ZkFourCC("pdur");

    CPersistDuration();
    CPersistDuration(const CPersistDuration& other);
    ~CPersistDuration() override;
    CPersistDuration& operator=(const CPersistDuration& other);

    USHORT ValidateHour(USHORT value) override { return value; }
};
