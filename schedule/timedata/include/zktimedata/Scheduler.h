/*
 * Keeps two recording times and, separately, whether each of them applies. Callers change a time
 * through the reference they get here, so the rules of CPersistDateTime decide what is accepted,
 * while the switches have their own setters, validators and side effects.
 */
#pragma once

#include "zktimedata/PersistDateTime.h"

// The recording schedule: a start and a stop date-time, each with its
// switch. The date-times are members that notify their own changes.
class ZKTIMEDATA_API CScheduler : public CPersistObject {
    ZKTIMEDATA_PERSIST_STUBS(CScheduler)
public:
    static constexpr LONG kType = ZkFourCC("scdl");
    static constexpr LONG kStartOnChanged = ZkFourCC("scdm");
    static constexpr LONG kStopOnChanged = ZkFourCC("scdn");

    CScheduler();
    CScheduler(const CScheduler& other);
    ~CScheduler() override;
    CScheduler& operator=(const CScheduler& other);

    void SaveSelf(CPersistStorage& storage) override;
    void LoadSelf(CPersistStorage& storage) override;

    // Accepts either value; a subclass can override it to impose its own rule.
    virtual bool ValidateStartOn(bool value) { return value; }
    virtual void SideEffectStartOnChanged() {}
    virtual bool ValidateStopOn(bool value) { return value; }
    virtual void SideEffectStopOnChanged() {}

    bool SetStartOn(bool value);
    bool SetStopOn(bool value);
    bool GetStartOn() const { return mStartOn; }
    bool GetStopOn() const { return mStopOn; }
    // Setters called on the result change this schedule in place, and the reference is valid only
    // as long as the schedule lives.
    CPersistDateTime& GetStartTime() { return mStartTime; }
    CPersistDateTime& GetStopTime() { return mStopTime; }

protected:
    bool mStartOn;
    CPersistDateTime mStartTime;
    bool mStopOn;
    CPersistDateTime mStopTime;
};
