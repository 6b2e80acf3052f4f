// Answers every modal dialog and message box while it lives, so a test
// that makes the engine prompt never waits for a user: each prompt's text
// (the texts of the dialog's controls, one a line) is kept and the prompt
// is cancelled. The catalogue turns prompting on when it is built: set
// CDirectShowFilter::sPromptError as the test needs it.
#pragma once

#include <string>
#include <vector>

#include "plat/afx.h"
#include "plat/user.h"

namespace enginetest {

class PromptAnswer {
public:
    PromptAnswer()
    {
        sTexts = &mTexts;
        mOldDialog = PlatSetDialogHook(&OnDialog);
        mOldBox = PlatSetMessageBoxHook(&OnBox);
    }
    ~PromptAnswer()
    {
        PlatSetDialogHook(mOldDialog);
        PlatSetMessageBoxHook(mOldBox);
        sTexts = nullptr;
        // The temporary window objects the prompts made.
        AfxLockTempMaps();
        AfxUnlockTempMaps();
    }
    PromptAnswer(const PromptAnswer&) = delete;
    PromptAnswer& operator=(const PromptAnswer&) = delete;

    // The prompts answered so far, each as the text it showed.
    const std::vector<std::string>& Texts() const { return mTexts; }

private:
    static void OnDialog(HWND dialog)
    {
        std::string text;
        ::EnumChildWindows(
            dialog,
            [](HWND child, LPARAM data) -> BOOL {
                char buffer[1024] = {};
                if (::IsWindowVisible(child) && ::GetWindowTextA(child, buffer, int(sizeof buffer)) > 0) {
                    *reinterpret_cast<std::string*>(data) += buffer;
                    *reinterpret_cast<std::string*>(data) += '\n';
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&text));
        if (sTexts != nullptr)
            sTexts->push_back(text);
        ::EndDialog(dialog, IDCANCEL);
    }
    static int OnBox(HWND, LPCSTR text, LPCSTR, UINT)
    {
        if (sTexts != nullptr)
            sTexts->push_back(text != nullptr ? text : "");
        return IDCANCEL;
    }

    static inline std::vector<std::string>* sTexts = nullptr;
    std::vector<std::string> mTexts;
    PLATDIALOGHOOK mOldDialog = nullptr;
    PLATMESSAGEBOXHOOK mOldBox = nullptr;
};

} // namespace enginetest
