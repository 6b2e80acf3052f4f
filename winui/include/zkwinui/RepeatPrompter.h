// CRepeatPrompter: a Yes/No question whose answer, once given with
// "Apply to All" ticked, answers every later question until Reset.
#pragma once

#include "zkwinui/ZkWinuiExport.h"

#include "plat/afx.h"

class ZKWINUI_API CRepeatPrompter : public CDialog {
public:
    explicit CRepeatPrompter(CWnd* parent = nullptr);
    ~CRepeatPrompter() override;

    void Reset();
    // True for Yes. Asks only while no answer applies to all.
    bool Prompt(const char* text);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnYes();
    void OnNo();

    DECLARE_MESSAGE_MAP()

private:
    bool mAnswer;
    int mApplyToAll;
    CString mText;
};
