// "Record to:": the output file and the rule for an existing one.
#pragma once

#include "zkpanels/SaveFileController.h"
#include "zkpanels/ZkPanelsExport.h"

#include "zkwinui/EntryField.h"
#include "zkwinui/Panel.h"
#include "zkwinui/TooltipButton.h"

// Owns the controls for the output path and the rule for an existing file, and passes both the
// owner's settings and the user's button presses to one controller. The three rule buttons each
// have their own controller call. The panel keeps no copy of the file, media info or media type,
// so the controller is the one place to look for their state.
class ZKPANELS_API CSaveFilePanel : public CPanel {
public:
    CSaveFilePanel(unsigned long applicationId, CWnd* parent);
    ~CSaveFilePanel() override;

    void SetFile(CSaveFile* file) { mController.SetFile(file); }
    void SetMediaInfo(CMediaInfo* info) { mController.SetMediaInfo(info); }
    void SetMediaType(LONG mediaType) { mController.SetMediaType(mediaType); }
    void AllowPromptOverwrite(bool allow) { mController.AllowPromptOverwrite(allow); }
    // Public so that the panel's owner can have the typed path taken over; none of the inline
    // button handlers below makes this call.
    void EnterFilePath() { mController.EnterFilePath(); }
    CString GetDetailedText(bool& ok) override;

    CSaveFileController& GetController() { return mController; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    void OnBrowse() { mController.PromptFilePath(); }
    void OnExplore() { mController.OpenFolder(); }
    void OnPlay() { mController.OpenFile(); }
    void OnOverwrite() { mController.EnterFileReplaceOverwrite(); }
    void OnAsk() { mController.EnterFileReplaceAsk(); }
    void OnRename() { mController.EnterFileReplaceRename(); }

    DECLARE_MESSAGE_MAP()

private:
    CSaveFileController mController;
    CButton mRenameButton;
    CButton mAskButton;
    CButton mOverwriteButton;
    CEntryField mPathField;
    CTooltipButton mPlayButton;
    CTooltipButton mExploreButton;
    CTooltipButton mBrowseButton;
};
