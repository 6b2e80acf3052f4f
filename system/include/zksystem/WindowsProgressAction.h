#pragma once

#include "zksystem/ZkSystemExport.h"

#include "zkbase/ProgressAction.h"

// A progress action that also tells the time passed since its task started
// and an estimate of the time left, from the fraction GetProgress reports.
// Times are in whole seconds, from the system tick count; a fraction
// outside 0..1 is taken as 0 (no estimate) or 1 (nothing left).
class ZKSYSTEM_API CWindowsProgressAction : public CProgressAction {
public:
    CWindowsProgressAction();
    ~CWindowsProgressAction() override;

    virtual void StartProgress();
    virtual double GetPassedTime();
    virtual double GetEstimateTime();
    // The child action's times; 0 without a child, or with a child that
    // keeps no times.
    virtual double GetDetailPassedTime();
    virtual double GetDetailEstimateTime();

protected:
    DWORD mStart;
    DWORD mLast;
    char mText[128];
};
