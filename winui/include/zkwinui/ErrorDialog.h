// CErrorDialog: an error notice, with an optional action button (such as
// "Install DX") beside "Cancel". "Cancel" has the focus when it opens, so
// Enter cancels; only the action button itself answers true.
#pragma once

#include "zkwinui/ZkWinuiExport.h"

#include "plat/afx.h"

class ZKWINUI_API CErrorDialog : public CDialog {
public:
    explicit CErrorDialog(CWnd* parent = nullptr);
    ~CErrorDialog() override;

    // True exactly when the action button closed it; a null button text
    // gives a plain notice, which always answers false.
    static bool Prompt(const char* errorText, const char* buttonText);

    void SetErrorText(const char* text) { mErrorText = text; }
    void SetButtonText(const char* text) { mButtonText = text; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnPaint();

    DECLARE_MESSAGE_MAP()

private:
    CString mErrorText;
    CString mButtonText; // empty: no action button
    CStatic mFrame;
    CButton mActionButton;
    CStatic mMessage;
};
