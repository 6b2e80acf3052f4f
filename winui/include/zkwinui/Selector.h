// CSelector: a choice of one line from a list.
#pragma once

#include "zkwinui/ZkWinuiExport.h"

#include "zkbase/PointerList.h"

#include "plat/afx.h"

class ZKWINUI_API CSelector : public CDialog {
public:
    explicit CSelector(CWnd* parent = nullptr);
    ~CSelector() override;

    void SetTitle(const char* title) { mTitle = title; }
    void SetPromptText(const char* text) { mPromptText = text; }
    // Appends a choice for the next Prompt; a selected one becomes the
    // response text, which preselects the first line it begins.
    void AddSelection(const char* text, bool selected);
    // True when closed with OK on a line; the pending choices are used up.
    bool Prompt();
    CString& GetResponseText() { return mResponseText; }
    // The list's selected line into the response text; false (response
    // unchanged) when no line is selected.
    bool RetrieveResponseText();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnDblclkListSelect();

    DECLARE_MESSAGE_MAP()

private:
    void ReleasePending();

    CString mTitle;
    CPointerList mPendingChoices; // CString*, owned
    CString mResponseText;
    CListBox mList;
    CString mPromptText;
};
