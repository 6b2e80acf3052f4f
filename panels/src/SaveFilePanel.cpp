/*
 * Dialog panel that owns the controls of the save-file page and lends them to its controller,
 * which does the work on the file. The controls get their windows in the data exchange, are handed
 * over in OnInitDialog and are withdrawn in the destructor, so the controller does not keep
 * pointers to dead members.
 */
#include "zkpanels/SaveFilePanel.h"

#include "zkpanels/PanelTemplates.h"

#include "PanelArt.h"

#include "../res/PanelIds.h"

BEGIN_MESSAGE_MAP(CSaveFilePanel, CPanel)
ON_BN_CLICKED(IDC_SAVE_BROWSE, OnBrowse)
ON_BN_CLICKED(IDC_SAVE_EXPLORE, OnExplore)
ON_BN_CLICKED(IDC_SAVE_PLAY, OnPlay)
ON_BN_CLICKED(IDC_SAVE_OVERWRITE, OnOverwrite)
ON_BN_CLICKED(IDC_SAVE_ASK, OnAsk)
ON_BN_CLICKED(IDC_SAVE_RENAME, OnRename)
END_MESSAGE_MAP()

CSaveFilePanel::CSaveFilePanel(unsigned long applicationId, CWnd* parent)
    : CPanel(UPanelTemplates::SaveFile(applicationId), parent)
{
}

// The controller goes first: it stops listening to the path field.
CSaveFilePanel::~CSaveFilePanel()
{
    mController.SetControls(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    mController.SetFile(nullptr);
}

void CSaveFilePanel::DoDataExchange(CDataExchange* pDX)
{
    CPanel::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SAVE_RENAME, mRenameButton);
    DDX_Control(pDX, IDC_SAVE_ASK, mAskButton);
    DDX_Control(pDX, IDC_SAVE_OVERWRITE, mOverwriteButton);
    DDX_Control(pDX, IDC_SAVE_PATH, mPathField);
    DDX_Control(pDX, IDC_SAVE_PLAY, mPlayButton);
    DDX_Control(pDX, IDC_SAVE_EXPLORE, mExploreButton);
    DDX_Control(pDX, IDC_SAVE_BROWSE, mBrowseButton);
}

BOOL CSaveFilePanel::OnInitDialog()
{
    // Must come first: the base call runs DoDataExchange, which attaches the control members to
    // their windows. Before it the icons, tooltips and SetControls would meet members without a
    // window.
    CDialog::OnInitDialog();
    ZkPanels::SetButtonIcon(mPlayButton, IDI_PANEL_PLAY);
    ZkPanels::SetButtonIcon(mExploreButton, IDI_PANEL_EXPLORE);
    mController.SetControls(&mPathField, &mBrowseButton, &mExploreButton, &mPlayButton, &mOverwriteButton,
                            &mRenameButton, &mAskButton);
    mBrowseButton.SetTooltipText("Browse the file");
    mPlayButton.SetTooltipText("Play the selected file in the default media player");
    mExploreButton.SetTooltipText("Open the parent directory in Windows Explorer");
    // A file bound before the window existed shows now.
    mController.Refresh();
    return TRUE;
}

// The flag goes straight to the controller, which clears it when the bound file has no name.
CString CSaveFilePanel::GetDetailedText(bool& ok)
{
    return mController.GetText(ok);
}
