// The Windows Media rows of an output panel: the format version and the
// profile, bound to a CWmCodec. Only versions with a profile in the
// catalogue are offered, and only profiles of the chosen version that suit
// the output: audio without video for audio output, audio and video else.
#pragma once

#include "zkpanels/ZkPanelsExport.h"

#include "zkbase/ObjectController.h"

#include "plat/afx.h"

class CWmCodec;

class ZKPANELS_API CWindowsMediaController : public CObjectController {
public:
    explicit CWindowsMediaController(bool audioOnly);
    ~CWindowsMediaController() override;

    bool ListenToMessage(LONG message, const void* p1, const void* p2) override;
    bool Respond(LONG what, CBroadcaster* sender, LPARAM a, LPARAM b) override;
    void Refresh() override;
    virtual char* GetText(bool& complete);
    using CObjectController::GetText;

    void SetControls(CComboBox* version, CComboBox* profile);
    void SetProfileControls(CStatic* profileText, CButton* select, CButton* previous, CButton* next);
    void SetWmCodec(CWmCodec* codec);
    CWmCodec* GetWmCodec() const { return mCodec; }

    void PopulateVersionCombo();
    void PopulateProfileCombo();
    void ReflectVersion();
    void ReflectProfile();
    void EnterVersion();
    void EnterProfile();
    void PromptProfile();
    void PreviousProfile();
    void NextProfile();

private:
    void SetProfileAt(int index);

    bool mAudioOnly;
    CComboBox* mVersionCombo;
    CComboBox* mProfileCombo;
    CStatic* mProfileText;
    CButton* mSelectButton;
    CButton* mPreviousButton;
    CButton* mNextButton;
    CWmCodec* mCodec;
};
