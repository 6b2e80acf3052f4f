#pragma once

#include "zkbase/ZkBaseExport.h"

// What a long task tells a progress display: the text of the current step
// and the fraction done (0 to 1), optionally with a child action for the
// detail of the current step.
class ZKBASE_API CProgressAction {
public:
    virtual ~CProgressAction();

    // The text of the current step; the base gives the empty text in a
    // scratch piece.
    virtual char* GetText();
    // The fraction done; the base gives 0.
    virtual double GetProgress();
    // The action of the current sub-step; the base has none.
    virtual CProgressAction* GetChildAction();

    bool HasDetail();
    // The child's text; null without a child.
    char* GetDetailText();
    // The child's progress; 0 without a child.
    double GetDetailProgress();
    // Sets `progress` to the child's progress and gives the child's text.
    char* GetDetail(double& progress);
};
