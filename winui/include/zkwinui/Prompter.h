// CPrompter: asks for a line of text.
#pragma once

#include "zkwinui/ZkWinuiExport.h"

#include "plat/afx.h"

class ZKWINUI_API CPrompter : public CDialog {
public:
    explicit CPrompter(CWnd* parent = nullptr);
    ~CPrompter() override;

    // Shows the prompt and the response's text; on OK the edited text goes
    // back into response and the answer is true.
    static bool Prompt(const char* prompt, CString& response);

    void SetPromptText(const char* text) { mPromptText = text; }
    void SetResponseText(const char* text) { mResponseText = text; }
    CString& GetResponseText() { return mResponseText; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

private:
    CEdit mResponseEdit;
    CString mPromptText;
    CString mResponseText;
};
