// CIpPrompter: asks for an IPv4 address, kept as dotted text.
#pragma once

#include "zkwinui/ZkWinuiExport.h"

#include "plat/afx.h"

class ZKWINUI_API CIpPrompter : public CDialog {
public:
    explicit CIpPrompter(CWnd* parent = nullptr);
    ~CIpPrompter() override;

    // Shows the prompt and the address read from `address`; on OK the
    // address goes back as dotted text and the answer is true.
    static bool Prompt(const char* prompt, CString& address);

    void SetPromptText(const char* text) { mPromptText = text; }
    void SetResponseAddress(const char* address) { mResponseAddress = address; }
    CString& GetResponseAddress() { return mResponseAddress; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CString mResponseAddress;
    CIPAddressCtrl mAddressControl;
    CString mPromptText;
};
