// The output picture rows of a video codec panel, bound to a CVideoOutput,
// following the CVideoCodec of the same output: a DV compressor fixes the
// picture, one with a block size takes a free width and height, any other
// one of its fixed sizes. The pass-through codec ("*") hides every row.
// The frame-rate and aspect-ratio combos also take typed values.
#pragma once

#include "zkpanels/ZkPanelsExport.h"

#include "zkbase/ObjectController.h"
#include "zkbase/VideoScaling.h"

#include "plat/afx.h"

class CEntryCombo;
class CEntryField;
class CVideoCodec;
class CVideoCompressor;
class CVideoOutput;

class ZKPANELS_API CVideoOutputController : public CObjectController {
public:
    static const char* const kScaleToFitText;
    static const char* const kLetterBoxText;
    static const char* const kPanScanText;

    CVideoOutputController();
    ~CVideoOutputController() override;

    bool ListenToMessage(LONG message, const void* p1, const void* p2) override;
    bool Respond(LONG what, CBroadcaster* sender, LPARAM a, LPARAM b) override;
    void Refresh() override;
    virtual char* GetText(bool& complete);
    using CObjectController::GetText;

    void SetControls(CButton* sameSize, CButton* specifySize, CEntryField* width, CEntryField* height,
                     CComboBox* size, CButton* sameFrameRate, CButton* specifyFrameRate, CEntryCombo* frameRate,
                     CEntryCombo* aspectRatio, CComboBox* scaling, CButton* regulateTimecode);
    void SetStatics(CStatic* sizeLabel, CStatic* xLabel, CStatic* frameRateLabel);
    void SetVideoCodec(CVideoCodec* codec);
    void SetVideoOutput(CVideoOutput* output);
    CVideoCodec* GetVideoCodec() const { return mCodec; }
    CVideoOutput* GetVideoOutput() const { return mOutput; }
    bool IsRemux() const { return mRemux; }
    // The codec's compressor in the catalogue; null without either.
    CVideoCompressor* GetCompressor() const;

    static CString GetFrameRateText(double rate);
    static CString GetAspectRatioText(double ratio);
    // The text of one fixed-size bit ("160 x 120"); empty for any other value.
    static CString GetFixedSizeText(unsigned long size);
    static CString GetFixedSizeText(unsigned long mask, unsigned long size);
    void AddFixedSize(unsigned long mask, unsigned long size);

    void PopulateSizeCombo();
    void PopulateFrameRateCombo();
    void PopulateAspectRatioCombo();
    void PopulateScalingCombo();

    void ReflectVideoCodec();
    void ReflectSizing();
    void ReflectKeepSize();
    void ReflectSize();
    void ReflectWidth();
    void ReflectHeight();
    void ReflectKeepFrameRate();
    void ReflectFrameRate();
    void ReflectAspectRatio();
    void ReflectScaling();
    void ReflectRegulateTimecode();

    void EnterSameSize();
    void EnterSpecifySize();
    void EnterSize();
    void EnterWidth();
    void EnterHeight();
    void EnterSameFrameRate();
    void EnterSpecifyFrameRate();
    void EnterFrameRate();
    void EnterFrameRateByEditing();
    void EnterAspectRatio();
    void EnterAspectRatioByEditing();
    void EnterScaling();
    void EnterScalingByEditing();
    void EnterRegulateTimecode();

private:
    // A compressor that takes one of its fixed sizes (neither DV nor with
    // a block size); null otherwise.
    CVideoCompressor* GetFixedSizeCompressor() const;
    void EnterFrameRateText(const CString& text);
    void EnterAspectRatioText(const CString& text);
    void EnterScalingText(const CString& text);

    CButton* mSameSizeButton;
    CButton* mSpecifySizeButton;
    CEntryField* mWidthField;
    CEntryField* mHeightField;
    CComboBox* mSizeCombo;
    CButton* mSameFrameRateButton;
    CButton* mSpecifyFrameRateButton;
    CEntryCombo* mFrameRateCombo;
    CEntryCombo* mAspectRatioCombo;
    CComboBox* mScalingCombo;
    CButton* mRegulateTimecodeButton;
    CStatic* mSizeLabel;
    CStatic* mXLabel;
    CStatic* mFrameRateLabel;
    CVideoCodec* mCodec;
    CVideoOutput* mOutput;
    bool mRemux;
};
