// The "File Type" row: the container of an output format, and which codec
// panels apply to it.
#pragma once

#include "zkpanels/ZkPanelsExport.h"

#include "zkbase/ObjectController.h"
#include "zkmedia/MediaTypes.h"

#include "plat/afx.h"

// Ties the file type list to a CVideoType and decides which codec panels go with the chosen
// container. The three virtual Show methods give a yes or no for each kind of panel, so a subclass
// can change one decision alone. Panels are reached through ICodecPanelLink, which keeps this
// class independent of the concrete panels.
class CExpandPanel;
class CVideoType;
class ICodecPanelLink;

class ZKPANELS_API CVideoTypeController : public CObjectController {
public:
    explicit CVideoTypeController(bool audioOnly);
    ~CVideoTypeController() override;

    bool ListenToMessage(LONG message, const void* p1, const void* p2) override;
    bool Respond(LONG what, CBroadcaster* sender, LPARAM a, LPARAM b) override;
    void Refresh() override;
    virtual bool ShowVideoCodecPanel();
    virtual bool ShowAudioCodecPanel();
    virtual bool ShowWindowsMediaPanel();
    virtual char* GetText(bool& complete);
    using CObjectController::GetText;

    void SetControls(CComboBox* fileType);
    void SetWindows(ICodecPanelLink* audioCodec, ICodecPanelLink* windowsMedia);
    // Fuller form of SetWindows: it adds the video codec panel and pairs each of the three panels
    // with a CExpandPanel.
    void SetExpandPanels(CExpandPanel* videoExpand, ICodecPanelLink* videoCodec, CExpandPanel* audioExpand,
                         ICodecPanelLink* audioCodec, CExpandPanel* wmExpand, ICodecPanelLink* windowsMedia);
    // Only stores the flag; the call itself does not show or hide a panel.
    void SetAutoPanel(bool autoPanel) { mAutoPanel = autoPanel; }
    void SetVideoType(CVideoType* type);
    CVideoType* GetVideoType() const { return mVideoType; }
    bool IsAudioOnly() const { return mAudioOnly; }

    void PopulateSplitterTypeCombo();
    void ReflectSplitterType();
    void EnterSplitterType();

    // The label of a type in the mode's list; null for a type it lacks.
    static const char* GetLabel(bool audioOnly, ESplitterType type);

private:
    void Decide(CExpandPanel* expand, ICodecPanelLink* panel, bool show, bool announce);

    bool mAutoPanel;
    // Has no setter, so the mode stays as the constructor set it.
    bool mAudioOnly;
    CComboBox* mFileTypeCombo;
    CVideoType* mVideoType;
    CExpandPanel* mVideoExpand;
    ICodecPanelLink* mVideoCodecPanel;
    CExpandPanel* mAudioExpand;
    ICodecPanelLink* mAudioCodecPanel;
    CExpandPanel* mWmExpand;
    ICodecPanelLink* mWmPanel;
};
