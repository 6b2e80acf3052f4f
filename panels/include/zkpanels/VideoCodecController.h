// The compressor row of a video codec panel, bound to a CVideoCodec: the
// compressors the catalogue records as writable into the current
// container, the quality slider and the compressor's own dialogs. For AVI
// it can offer "Do not re-encode" (stored as "*").
#pragma once

#include "zkpanels/ZkPanelsExport.h"

#include "zkbase/ObjectController.h"
#include "zkmedia/MediaTypes.h"

#include "plat/afx.h"

class CVideoCodec;

class ZKPANELS_API CVideoCodecController : public CObjectController {
public:
    static const char* const kVideoRemuxText;

    CVideoCodecController();
    ~CVideoCodecController() override;

    bool ListenToMessage(LONG message, const void* p1, const void* p2) override;
    bool Respond(LONG what, CBroadcaster* sender, LPARAM a, LPARAM b) override;
    void Refresh() override;
    void Enable() override;
    void Disable() override;
    virtual char* GetText(bool& complete);
    using CObjectController::GetText;

    void SetControls(CComboBox* compressor, CButton* about, CButton* settings, CSliderCtrl* quality);
    void SetStatic(CStatic* qualityLabel, CStatic* qualityValue);
    void SetAllowRemux(bool allow) { mAllowRemux = allow; }
    void SetVideoCodec(CVideoCodec* codec);
    CVideoCodec* GetVideoCodec() const { return mCodec; }
    void SetSplitterType(ESplitterType type);
    ESplitterType GetSplitterType() const { return mSplitterType; }
    bool IsRemux() const { return mRemux; }

    void PopulateVideoCodecCombo();
    void ReflectVideoCodec();
    void ReflectQuality();
    void EnterVideoCodec();
    void EnterQuality();
    void ShowAboutDialog();
    void ShowSettingsDialog();

private:
    void EnableAll(bool enable);

    ESplitterType mSplitterType;
    bool mAllowRemux;
    bool mRemux;
    CVideoCodec* mCodec;
    CComboBox* mCompressorCombo;
    CButton* mAboutButton;
    CButton* mSettingsButton;
    CSliderCtrl* mQualitySlider;
    CStatic* mQualityLabel;
    CStatic* mQualityValue;
};
