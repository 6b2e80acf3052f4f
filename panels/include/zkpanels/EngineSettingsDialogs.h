// The two small dialogs of the engine's process-wide switches (sound card
// buffering, the decoded MPEG audio channel), and the base of dialogs that
// build graphs themselves.
#pragma once

#include "zkpanels/ZkPanelsExport.h"

#include "zkwinui/DirectShowScope.h"
#include "zkwinui/Panel.h"

#include "plat/afx.h"

class ZKPANELS_API CMpegAudioChannelPanel : public CPanel {
public:
    CMpegAudioChannelPanel();
    void SetChannel(long channel) { mChannel = channel; }
    long GetChannel() const { return mChannel; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnLeft() { Choose(1); }
    void OnRight() { Choose(2); }
    void OnBoth() { Choose(3); }
    DECLARE_MESSAGE_MAP()

private:
    void Choose(long channel);

    long mChannel;
    CButton mLeft;
    CButton mRight;
    CButton mBoth;
};

class ZKPANELS_API CSoundBufferingPanel : public CPanel {
public:
    CSoundBufferingPanel();
    void SetUseHardware(bool hardware) { mHardware = hardware; }
    bool GetUseHardware() const { return mHardware; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnHardware() { Choose(true); }
    void OnSoftware() { Choose(false); }
    DECLARE_MESSAGE_MAP()

private:
    void Choose(bool hardware);

    bool mHardware;
    CButton mHardwareButton;
    CButton mSoftwareButton;
};

class ZKPANELS_API CSoundcardSettingsDialog : public CDialog {
public:
    explicit CSoundcardSettingsDialog(CWnd* parent);
    // Edits UDirectShowSettings::sUseSoundCardBuffer; OK stores the choice.
    static void Do();
    void SetUseHardware(bool hardware) { mPanel.SetUseHardware(hardware); }
    bool GetUseHardware() const { return mPanel.GetUseHardware(); }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

private:
    CSoundBufferingPanel mPanel;
    CStatic mPlaceholder;
};

class ZKPANELS_API CDirectShowSettingsDialog : public CDialog {
public:
    explicit CDirectShowSettingsDialog(CWnd* parent);
    // Edits UDirectShowSettings::sMpegAudioChannel; OK stores the choice.
    static void Do();
    void SetChannel(long channel) { mPanel.SetChannel(channel); }
    long GetChannel() const { return mPanel.GetChannel(); }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

private:
    CMpegAudioChannelPanel mPanel;
    CStatic mPlaceholder;
};

// A dialog that holds COM for its thread while it exists.
class ZKPANELS_API CDirectShowDialog : public CDialog {
public:
    CDirectShowDialog(unsigned templateId, CWnd* parent) : CDialog(templateId, parent) {}

private:
    StDirectShow mDirectShow;
};
