// The output format of a recording: the file type, and below it either the
// audio codec rows or the Windows Media profile rows in the same place. The
// two inner panels also serve alone.
#pragma once

#include "zkpanels/AudioCodecController.h"
#include "zkpanels/AudioCodecMonitor.h"
#include "zkpanels/CodecPanelLink.h"
#include "zkpanels/VideoOutputController.h"
#include "zkpanels/VideoTypeController.h"
#include "zkpanels/VideoWriterMonitor.h"
#include "zkpanels/WindowsMediaController.h"
#include "zkpanels/ZkPanelsExport.h"

#include "zkmedia/AudioWriterMonitor2.h"
#include "zkwinui/EntryCombo.h"
#include "zkwinui/Panel.h"
#include "zkwinui/TooltipButton.h"

// Puts the output format of a recording on screen in two codec panels that also work alone and an
// outer panel that holds both under a file type row. User actions reach the inline handlers
// through the message map and go straight to a controller, so the handlers hold no rules of their
// own. The controllers tie the controls to the settings objects, while monitors beside them watch
// the same settings. The settings are passed in as pointers and have to be set before the rows
// have anything to show.
class CVideoType;

class ZKPANELS_API CAudioCodecPanel : public CPanel, public ICodecPanelLink {
public:
    CAudioCodecPanel(unsigned long applicationId, CWnd* parent);
    ~CAudioCodecPanel() override;

    void SetAudioCodec(CAudioCodec* codec);
    // Overrides the link's empty default, so code that holds only an ICodecPanelLink can tell this
    // panel which container its lists have to suit. CWindowsMediaPanel keeps the default, and the
    // same call has no effect there.
    void SetSplitterType(ESplitterType type) override;
    void SetAllowRemux(bool allow);
    CString GetDetailedText(bool& ok) override;
    // The class is both the link and the panel, so it returns itself; the reference is good only
    // as long as this object lives.
    CPanel& GetLinkedPanel() override { return *this; }
    CAudioCodecController& GetController() { return mController; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnCodec() { mController.EnterAudioCodec(); }
    void OnSampleRate() { mController.EnterSampleRate(); }
    void OnBits() { mController.EnterBitsPerSample(); }
    void OnBitrate() { mController.EnterBitrate(); }
    void OnStereo() { mController.EnterStereo(); }
    void OnMono() { mController.EnterMono(); }
    DECLARE_MESSAGE_MAP()

private:
    // Declared before the controls, so it is destroyed after them. Its destructor must not use
    // control pointers it was given, because those members are already gone by then.
    CAudioCodecController mController;
    CAudioCodecMonitor mMonitor;
    CStatic mSampleRateLabel;
    CStatic mBitrateLabel;
    CStatic mCodecLabel;
    CStatic mResolutionLabel;
    CComboBox mBitrateCombo;
    CComboBox mResolutionCombo;
    CButton mMonoButton;
    CButton mStereoButton;
    CComboBox mSampleRateCombo;
    CButton mKeepOriginal;
    CComboBox mCodecCombo;
};

class ZKPANELS_API CWindowsMediaPanel : public CPanel, public ICodecPanelLink {
public:
    CWindowsMediaPanel(unsigned long applicationId, bool audioOnly, CWnd* parent);
    ~CWindowsMediaPanel() override;

    void SetWmCodec(CWmCodec* codec) { mController.SetWmCodec(codec); }
    // Codec and output are bound separately: the version and profile handlers go to mController,
    // while frame rate, aspect ratio and scaling go to mOutputController. A caller that sets only
    // one of the two leaves the other rows without a settings object.
    void SetVideoOutput(CVideoOutput* output) { mOutputController.SetVideoOutput(output); }
    CString GetDetailedText(bool& ok) override;
    CPanel& GetLinkedPanel() override { return *this; }
    CWindowsMediaController& GetController() { return mController; }
    CVideoOutputController& GetOutputController() { return mOutputController; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnVersion() { mController.EnterVersion(); }
    void OnProfile() { mController.EnterProfile(); }
    void OnSelect() { mController.PromptProfile(); }
    void OnPrevious() { mController.PreviousProfile(); }
    void OnNext() { mController.NextProfile(); }
    void OnFrameRate() { mOutputController.EnterFrameRate(); }
    void OnAspectRatio() { mOutputController.EnterAspectRatio(); }
    void OnScaling() { mOutputController.EnterScaling(); }
    DECLARE_MESSAGE_MAP()

private:
    void ShowFrameRateRow(bool show);

    CVideoOutputController mOutputController;
    CWindowsMediaController mController;
    CEntryCombo mFrameRateCombo;
    CStatic mScalingLabel;
    CStatic mAspectLabel;
    CStatic mProfileText;
    CTooltipButton mNextButton;
    CTooltipButton mPreviousButton;
    CTooltipButton mSelectButton;
    CEntryCombo mScalingCombo;
    CEntryCombo mAspectCombo;
    CComboBox mProfileCombo;
    CComboBox mVersionCombo;
};

class ZKPANELS_API CAudioOutputPanel : public CPanel {
public:
    CAudioOutputPanel(unsigned long applicationId, CWnd* parent);
    ~CAudioOutputPanel() override;

    void SetVideoType(CVideoType* type);
    CString GetDetailedText(bool& ok) override;
    CVideoTypeController& GetTypeController() { return mTypeController; }
    CAudioCodecPanel& GetCodecPanel() { return mCodecPanel; }
    CWindowsMediaPanel& GetWindowsMediaPanel() { return mWmPanel; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnFileType() { mTypeController.EnterSplitterType(); }
    DECLARE_MESSAGE_MAP()

private:
    // Outlives both inner panels on destruction because it is declared ahead of them, so its
    // destructor must not call through any panel link it still holds.
    CVideoTypeController mTypeController;
    CAudioCodecPanel mCodecPanel;
    CWindowsMediaPanel mWmPanel;
    CWmVideoWriterMonitor mWmMonitor;
    // The codec panel's own monitor keeps the codec to the container; a
    // second one here would not know the container and fight it.
    CAudioWriterMonitor2 mWriterMonitor;
    CStatic mCodecArea;
    CComboBox mFileTypeCombo;
};
