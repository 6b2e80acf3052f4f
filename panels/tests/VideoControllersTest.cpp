// The video codec and video output rows bound to a document's output
// format, on the real catalogue with the compressor records a probe would
// find: one with a block size, one with fixed sizes, a DV encoder.
#include "../../engine/tests/EngineTestSupport.h"

#include "zkpanels/VideoCodecController.h"
#include "zkpanels/VideoOutputController.h"

#include "zkbase/StringBuffer.h"
#include "zkengine/DirectShowFilter.h"
#include "zkengine/DirectShowSystem.h"
#include "zkengine/DxCompressor.h"
#include "zkmedia/ConvertVideo.h"
#include "zkmedia/VideoType.h"
#include "zkwinui/EntryCombo.h"
#include "zkwinui/EntryField.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// The fixture drives both controllers through bare controls in a plain top window, with no dialog
// to forward notifications. Setting a check, a selection or a slider position from code sends none
// either, so a test changes the control and then calls the matching Enter method. The other
// direction needs no call: a setter on the document's codec or output is expected to show in the
// controls at once.
class VideoControllersTest : public enginetest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // This is a static, so it is cleared before the system is constructed and set back in
        // TearDown; otherwise the setting would carry over into later tests.
        CDirectShowSystem::sNeedsAudio = false;
        mSystem = std::make_unique<CDirectShowSystem>();
        // The number is the block size: 16 here, 0 for the fixed-size codec and 1 for DV. The mux
        // marks below decide which containers list a codec, so changing one also changes the lists
        // expected in CompressorListByContainer.
        CVideoCompressor* blocky = mSystem->CreateVideoCompressor("Blocky Codec", 16);
        blocky->SetMuxSupport(kMuxSupported, kSplitterAvi);
        blocky->SetMuxSupport(kMuxSupported, kSplitterMp4);
        CVideoCompressor* fixed = mSystem->CreateVideoCompressor("Fixed Codec", 0);
        // Bits 0 and 2 are set and bit 1 is clear, so the size list is expected to hold exactly
        // these two entries.
        fixed->SetFixedSizes(1 | 4); // 160 x 120, 320 x 240
        fixed->SetMuxSupport(kMuxSupported, kSplitterAvi);
        fixed->SetMuxSupport(kMuxNotSupported, kSplitterMp4);
        CVideoCompressor* dv = mSystem->CreateVideoCompressor("DV Video Encoder", 1);
        dv->SetMuxSupport(kMuxSupported, kSplitterDvFile);
        dv->SetMuxSupport(kMuxSupported, kSplitterAvi);

        // A CFrameWnd deletes itself once its window is destroyed, so TearDown calls DestroyWindow
        // and there is no delete.
        mTop = new CFrameWnd;
        // A failed ASSERT leaves SetUp at once and the test body is skipped, but TearDown still
        // runs. That is why TearDown checks both the pointer and the window handle.
        ASSERT_TRUE(mTop->Create(nullptr, "Top", WS_POPUP | WS_VISIBLE, CRect(0, 0, 640, 400)));
        const DWORD child = WS_CHILD | WS_VISIBLE;
        // The id counts on through all the loops below, so no two controls share one.
        int id = 100;
        for (CButton* radio : {&mSameSize, &mSpecifySize, &mSameRate, &mSpecifyRate})
            ASSERT_TRUE(radio->Create("radio", child | BS_AUTORADIOBUTTON, CRect(5, 5, 80, 20), mTop, id++));
        ASSERT_TRUE(mTimecode.Create("Regulate Timecode", child | BS_AUTOCHECKBOX, CRect(5, 25, 150, 40), mTop, id++));
        for (CEntryField* field : {&mWidth, &mHeight})
            ASSERT_TRUE(field->Create(child | WS_BORDER | ES_AUTOHSCROLL, CRect(5, 45, 60, 65), mTop, id++));
        // For a combo box the rectangle's height includes the dropped list, hence 130 pixels for a
        // one-line control. These three are pick-only lists.
        for (CComboBox* combo : {&mSize, &mScaling, &mCompressor})
            ASSERT_TRUE(combo->Create(child | CBS_DROPDOWNLIST | WS_VSCROLL, CRect(5, 70, 200, 200), mTop, id++));
        // CBS_DROPDOWN gives these two an edit part, so rates and ratios outside the list can be
        // typed.
        for (CEntryCombo* combo : {&mFrameRate, &mAspect})
            ASSERT_TRUE(combo->Create(child | CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL, CRect(5, 95, 200, 220),
                                      mTop, id++));
        for (CStatic* label : {&mSizeLabel, &mXLabel, &mRateLabel, &mQualityLabel, &mQualityValue})
            ASSERT_TRUE(label->Create("label", child, CRect(210, 5, 260, 20), mTop, id++));
        for (CButton* button : {&mAbout, &mSettings})
            ASSERT_TRUE(button->Create("button", child | BS_PUSHBUTTON, CRect(210, 30, 260, 50), mTop, id++));
        ASSERT_TRUE(mQuality.Create(child | TBS_HORZ, CRect(5, 120, 200, 140), mTop, id++));
        // No controller knows this edit. It is there to take the focus, so that the field under
        // test loses it.
        ASSERT_TRUE(mOther.Create(child | WS_BORDER, CRect(5, 150, 60, 170), mTop, id++));

        mOutputRows.SetControls(&mSameSize, &mSpecifySize, &mWidth, &mHeight, &mSize, &mSameRate, &mSpecifyRate,
                                &mFrameRate, &mAspect, &mScaling, &mTimecode);
        mOutputRows.SetStatics(&mSizeLabel, &mXLabel, &mRateLabel);
        mCodecRow.SetControls(&mCompressor, &mAbout, &mSettings, &mQuality);
        mCodecRow.SetStatic(&mQualityLabel, &mQualityValue);
    }
    void TearDown() override
    {
        // The models are let go first, while the controls still exist. From here on no change or
        // destruction of a model can reach rows whose windows are gone.
        mOutputRows.SetVideoCodec(nullptr);
        mOutputRows.SetVideoOutput(nullptr);
        mCodecRow.SetVideoCodec(nullptr);
        if (mTop && mTop->GetSafeHwnd())
            mTop->DestroyWindow();
        mSystem.reset();
        CDirectShowSystem::sNeedsAudio = true;
        CDirectShowFilter::sPromptError = false;
        // Messages still queued by the destroyed windows are delivered now rather than during the
        // next test.
        PlatPumpMessages();
        // When the lock count drops back to zero, MFC deletes its temporary window objects.
        // Locking and unlocking once therefore clears the wrappers made during the test, which
        // would otherwise wait for idle time.
        AfxLockTempMaps();
        AfxUnlockTempMaps();
        EngineTest::TearDown();
    }
    CVideoType& Type() { return mDocument.GetVideoType(); }
    CVideoCodec& Codec() { return Type().GetVideoCodec(); }
    CVideoOutput& Output() { return Type().GetVideoOutput(); }
    // Tests set the codec name and most output values before calling this, so the first fill of
    // the controls is checked as well as later updates.
    void BindOutputRows()
    {
        mOutputRows.SetVideoCodec(&Codec());
        mOutputRows.SetVideoOutput(&Output());
    }
    // No selection is reported as an empty string. GetCurSel gives -1 in that case, which is no
    // valid index for GetLBText, so it must be caught first.
    static std::string Selected(CComboBox& combo)
    {
        const int index = combo.GetCurSel();
        if (index < 0)
            return "";
        CString text;
        combo.GetLBText(index, text);
        return std::string(text);
    }
    // On an editable combo this reads the edit part, so it still returns a typed value for which
    // Selected gives an empty string.
    static std::string Text(CWnd& window)
    {
        CString text;
        window.GetWindowText(text);
        return std::string(text);
    }
    static std::vector<std::string> Entries(CComboBox& combo)
    {
        std::vector<std::string> out;
        for (int i = 0; i < combo.GetCount(); ++i) {
            CString text;
            combo.GetLBText(i, text);
            out.emplace_back(text);
        }
        return out;
    }
    // The control's own style bit is read instead of IsWindowVisible, which would also depend on
    // every parent window being visible.
    static bool Shown(CWnd& window) { return (window.GetStyle() & WS_VISIBLE) != 0; }
    // The search starts at -1 to cover the whole list. If the text is missing, the ASSERT returns
    // only from this helper: the test is marked failed but carries on with the old selection.
    static void Pick(CComboBox& combo, const std::string& text)
    {
        const int index = combo.FindStringExact(-1, text.c_str());
        ASSERT_GE(index, 0) << text;
        combo.SetCurSel(index);
    }
    // The user types into a field or combo and leaves it.
    void TypeInto(CWnd& field, const char* text)
    {
        // Leaving the field is what commits the text, so the order matters: focus in, set the
        // text, focus out to mOther, then pump the queued messages. No Enter call is needed after
        // this helper.
        field.SetFocus();
        field.SetWindowText(text);
        mOther.SetFocus();
        PlatPumpMessages();
    }
    // The completeness flag is dropped, since these tests compare only the text. Any controller
    // other than mOutputRows is answered by mCodecRow.
    std::string Summary(CObjectController& controller)
    {
        bool complete = true;
        if (&controller == &mOutputRows)
            return mOutputRows.GetText(complete);
        return mCodecRow.GetText(complete);
    }

    std::unique_ptr<CDirectShowSystem> mSystem;
    CConvertVideo mDocument;
    CVideoOutputController mOutputRows;
    CVideoCodecController mCodecRow;
    CFrameWnd* mTop = nullptr;
    CButton mSameSize, mSpecifySize, mSameRate, mSpecifyRate, mTimecode, mAbout, mSettings;
    CEntryField mWidth, mHeight;
    CEdit mOther;
    CComboBox mSize, mScaling, mCompressor;
    CEntryCombo mFrameRate, mAspect;
    CStatic mSizeLabel, mXLabel, mRateLabel, mQualityLabel, mQualityValue;
    CSliderCtrl mQuality;
};

} // namespace

// The rows are bound once and then only the codec name changes, so each case starts from the rows
// the previous one left. Going from a fixed-size codec to DV, for example, must hide the size list
// again.
TEST_F(VideoControllersTest, RowsFollowTheCompressorKind)
{
    struct Case {
        const char* codec;
        bool sizeRows, freeSize, fixedSize, rateRows;
    };
    // Specify is the chosen size, so a free size shows its fields.
    const Case cases[] = {
        {"Blocky Codec", true, true, false, true},
        {"Fixed Codec", true, false, true, true},
        {"DV Video Encoder", false, false, false, true},
        {"No Such Codec", false, false, false, false},
        {"*", false, false, false, false},
    };
    // With the input's size or rate kept, the entry fields would be hidden whatever the codec, and
    // the table could not tell the codecs apart.
    Output().SetKeepSize(false);
    Output().SetKeepFrameRate(false);
    BindOutputRows();
    for (const Case& c : cases) {
        Codec().SetDisplayName(c.codec);
        EXPECT_EQ(Shown(mSizeLabel), c.sizeRows) << c.codec;
        EXPECT_EQ(Shown(mSameSize), c.sizeRows) << c.codec;
        EXPECT_EQ(Shown(mSpecifySize), c.sizeRows) << c.codec;
        EXPECT_EQ(Shown(mWidth), c.freeSize) << c.codec;
        EXPECT_EQ(Shown(mXLabel), c.freeSize) << c.codec;
        EXPECT_EQ(Shown(mHeight), c.freeSize) << c.codec;
        EXPECT_EQ(Shown(mSize), c.fixedSize) << c.codec;
        EXPECT_EQ(Shown(mRateLabel), c.rateRows) << c.codec;
        EXPECT_EQ(Shown(mSameRate), c.rateRows) << c.codec;
        EXPECT_EQ(Shown(mTimecode), c.rateRows) << c.codec;
        // The rate list does not follow its label. For an unknown codec the label and radio button
        // are hidden while the list stays; only the pass-through name "*" hides it.
        EXPECT_EQ(Shown(mFrameRate), std::string(c.codec) != "*") << c.codec;
    }
}

// Width and height are followed from the controls to the model and back, including values the
// model corrects.
TEST_F(VideoControllersTest, FreeSizeBothWays)
{
    Codec().SetDisplayName("Blocky Codec");
    Output().SetKeepSize(true);
    BindOutputRows();
    EXPECT_EQ(mSameSize.GetCheck(), BST_CHECKED);
    EXPECT_FALSE(Shown(mWidth)); // the input's size is kept

    // SetCheck changes only the button. EnterSpecifySize is what carries the choice to the model
    // and brings up the fields.
    mSpecifySize.SetCheck(BST_CHECKED);
    mOutputRows.EnterSpecifySize();
    EXPECT_FALSE(Output().GetKeepSize());
    EXPECT_TRUE(Shown(mWidth));
    // No width has been set yet, so 320 is the one a new document starts with.
    EXPECT_EQ(Text(mWidth), "320");

    TypeInto(mWidth, "640");
    TypeInto(mHeight, "480");
    EXPECT_EQ(Output().GetWidth(), 640);
    EXPECT_EQ(Output().GetHeight(), 480);
    EXPECT_EQ(Summary(mOutputRows), "640 x 480");

    // The model's validator raises a small side; the field shows what it holds.
    TypeInto(mWidth, "8");
    EXPECT_EQ(Output().GetWidth(), 32);
    EXPECT_EQ(Text(mWidth), "32");
    // A number too large for a side is taken as the largest, not wrapped.
    TypeInto(mWidth, "70000");
    // Cut to sixteen bits, 70000 would become 4464 (70000 - 65536), which looks like a believable
    // width. Comparing with 65535 rules that out.
    EXPECT_EQ(Output().GetWidth(), 65535);
    // The stored value typed again re-shows it.
    TypeInto(mHeight, " 480");
    EXPECT_EQ(Text(mHeight), "480");

    Output().SetHeight(576);
    EXPECT_EQ(Text(mHeight), "576");
}

// A codec with fixed sizes gets one list in place of two fields, so a single pick has to set both
// width and height.
TEST_F(VideoControllersTest, FixedSizesBothWays)
{
    Codec().SetDisplayName("Fixed Codec");
    Output().SetWidth(640);
    Output().SetHeight(480);
    BindOutputRows();
    EXPECT_EQ(Entries(mSize), (std::vector<std::string>{"160 x 120", "320 x 240"}));
    EXPECT_EQ(Selected(mSize), ""); // 640 x 480 is not offered

    Pick(mSize, "160 x 120");
    mOutputRows.EnterSize();
    EXPECT_EQ(Output().GetWidth(), 160);
    EXPECT_EQ(Output().GetHeight(), 120);
    EXPECT_EQ(Selected(mSize), "160 x 120");

    // The sides change one at a time. After the first call the size is 320 x 120, which is not in
    // the list; the second call completes a listed size and the selection must follow.
    Output().SetWidth(320);
    Output().SetHeight(240);
    EXPECT_EQ(Selected(mSize), "320 x 240");
    // A size the compressor lacks shows as no selection, not the old one.
    Output().SetWidth(352);
    EXPECT_EQ(Selected(mSize), "");
}

// Both combos take a listed value or a typed one, and a typed value has to reach the model without
// being forced onto the nearest entry.
TEST_F(VideoControllersTest, FrameRateAndAspectRatioListsAndTyping)
{
    Codec().SetDisplayName("Blocky Codec");
    Output().SetKeepFrameRate(false);
    Output().SetFrameRate(25);
    BindOutputRows();
    EXPECT_EQ(Entries(mFrameRate),
              (std::vector<std::string>{"5.00", "10.00", "12.00", "15.00", "23.976", "24 fps - Film", "25 fps - PAL",
                                        "29.97 fps - NTSC", "30.00", "50.00", "60.00"}));
    EXPECT_EQ(Selected(mFrameRate), "25 fps - PAL");

    Pick(mFrameRate, "29.97 fps - NTSC");
    mOutputRows.EnterFrameRate();
    // The comparison is exact, so the pick must store the very double that the literal 29.97
    // gives, not a value computed as 30000 / 1001.
    EXPECT_EQ(Output().GetFrameRate(), 29.97);
    Pick(mFrameRate, "15.00");
    mOutputRows.EnterFrameRate();
    EXPECT_EQ(Output().GetFrameRate(), 15.0);

    // 12.5 falls between the entries 12.00 and 15.00. The model takes it as typed, the list shows
    // no selection, and the edit part shows it with two decimals.
    TypeInto(mFrameRate, "12.5");
    EXPECT_EQ(Output().GetFrameRate(), 12.5);
    EXPECT_EQ(Selected(mFrameRate), "");
    EXPECT_EQ(Text(mFrameRate), "12.50");
    Output().SetFrameRate(23.976);
    EXPECT_EQ(Selected(mFrameRate), "23.976");

    EXPECT_EQ(Entries(mAspect), (std::vector<std::string>{"4 x 3 - TV", "16 x 9 - Wide", "2.11", "2.35"}));
    EXPECT_EQ(Selected(mAspect), "4 x 3 - TV");
    Pick(mAspect, "16 x 9 - Wide");
    mOutputRows.EnterAspectRatio();
    // The full quotient 1.777... is stored. A rounded 1.78 would fail this exact comparison.
    EXPECT_EQ(Output().GetAspectRatio(), 16.0 / 9.0);
    TypeInto(mAspect, "1.85");
    EXPECT_EQ(Output().GetAspectRatio(), 1.85);
    EXPECT_EQ(Text(mAspect), "1.85");
    Output().SetAspectRatio(2.35);
    EXPECT_EQ(Selected(mAspect), "2.35");

    // Keeping the input's rate hides the rate list.
    mSameRate.SetCheck(BST_CHECKED);
    // This needs a codec that shows the rate rows; with "*" the list would be hidden already and
    // the check would prove nothing.
    mOutputRows.EnterSameFrameRate();
    EXPECT_TRUE(Output().GetKeepFrameRate());
    EXPECT_FALSE(Shown(mFrameRate));
}

// Both settings are read before anything changes them, which also fixes the defaults of a new
// document: letterbox scaling, and the timecode regulated.
TEST_F(VideoControllersTest, ScalingAndTimecode)
{
    Codec().SetDisplayName("Blocky Codec");
    BindOutputRows();
    EXPECT_EQ(Entries(mScaling),
              (std::vector<std::string>{"Scale to Fit", "Letterbox / Pillarbox", "Pan & Scan / Tilt & Scan"}));
    EXPECT_EQ(Selected(mScaling), "Letterbox / Pillarbox");
    Pick(mScaling, "Pan & Scan / Tilt & Scan");
    mOutputRows.EnterScaling();
    EXPECT_EQ(Output().GetScaling(), kVideoPanAndScan);
    Output().SetScaling(kVideoScaleToFit);
    EXPECT_EQ(Selected(mScaling), "Scale to Fit");
    // The value 3 matches none of the three entries. The list stays on a valid entry instead of
    // going blank, unlike the size list, which clears its selection for a size it lacks.
    Output().SetScaling(TVideoScaling(3));
    EXPECT_EQ(Selected(mScaling), "Scale to Fit"); // no entry of its own

    EXPECT_EQ(mTimecode.GetCheck(), BST_CHECKED);
    mTimecode.SetCheck(BST_UNCHECKED);
    mOutputRows.EnterRegulateTimecode();
    EXPECT_FALSE(Output().GetRegulateTimecode());
    Output().SetRegulateTimecode(true);
    EXPECT_EQ(mTimecode.GetCheck(), BST_CHECKED);
}

// The sizing rule is set directly on the model, with no writer monitor bound that could change it
// back. The codec stays the same throughout, so the radios can be reacting only to the rule.
TEST_F(VideoControllersTest, SizingRuleEnablesTheSameAsInputRadios)
{
    Codec().SetDisplayName("Blocky Codec");
    BindOutputRows();
    const struct {
        ESizeType sizing;
        bool sameSize, sameRate;
    } cases[] = {{kSizeCompressorFixed, false, true}, {kSizeDv, false, false}, {kSizeFree, true, true}};
    for (const auto& c : cases) {
        Output().SetSizing(c.sizing);
        EXPECT_EQ(mSameSize.IsWindowEnabled() != FALSE, c.sameSize) << c.sizing;
        EXPECT_EQ(mSameRate.IsWindowEnabled() != FALSE, c.sameRate) << c.sizing;
    }
}

// DV is summed up by its television standard, not by its size: 25 frames per second gives PAL and
// 29.97 gives NTSC. With another codec and the input's size kept, there is nothing to say and the
// text is empty.
TEST_F(VideoControllersTest, DvSummaryByFrameRate)
{
    Codec().SetDisplayName("DV Video Encoder");
    BindOutputRows();
    Output().SetFrameRate(25);
    EXPECT_EQ(Summary(mOutputRows), "PAL");
    Output().SetFrameRate(29.97);
    EXPECT_EQ(Summary(mOutputRows), "NTSC");
    Codec().SetDisplayName("Fixed Codec");
    Output().SetKeepSize(true);
    EXPECT_EQ(Summary(mOutputRows), "");
}

// The document dies at the end of the inner block while the controller is still bound to it. The
// controller has to drop both pointers by itself, as nobody calls its setters with null.
TEST_F(VideoControllersTest, OutputRowsForgetModelsThatGoAway)
{
    {
        CConvertVideo document;
        document.GetVideoType().GetVideoCodec().SetDisplayName("Blocky Codec");
        mOutputRows.SetVideoCodec(&document.GetVideoType().GetVideoCodec());
        mOutputRows.SetVideoOutput(&document.GetVideoType().GetVideoOutput());
        EXPECT_EQ(Text(mWidth), "320");
    }
    EXPECT_EQ(mOutputRows.GetVideoCodec(), nullptr);
    EXPECT_EQ(mOutputRows.GetVideoOutput(), nullptr);
    // With no model left, leaving a field, entering a scaling and refreshing must each do nothing
    // rather than use the old pointers.
    TypeInto(mWidth, "400");
    mOutputRows.EnterScaling();
    mOutputRows.Refresh();
    EXPECT_EQ(Summary(mOutputRows), "");
}

// The list depends on the container, the compressors' mux marks and the remux setting. The codec
// name stays the same, so each change in the list comes from one of those.
TEST_F(VideoControllersTest, CompressorListByContainer)
{
    Codec().SetDisplayName("Blocky Codec");
    mCodecRow.SetVideoCodec(&Codec());
    // In catalogue order; its image writers are not written into AVI.
    EXPECT_EQ(Entries(mCompressor), (std::vector<std::string>{"Blocky Codec", "DV Video Encoder", "Fixed Codec"}));
    EXPECT_EQ(Selected(mCompressor), "Blocky Codec");

    mCodecRow.SetSplitterType(kSplitterMp4);
    // Only Blocky Codec is marked for MP4. Fixed Codec is marked as not supported there and the DV
    // encoder has no mark for it; both are left out.
    EXPECT_EQ(Entries(mCompressor), (std::vector<std::string>{"Blocky Codec"}));
    // Allowing remux is not enough to get the entry: the MP4 list stays as it was even after a
    // refresh, and "Do not re-encode" appears only once the container is AVI again.
    mCodecRow.SetAllowRemux(true);
    mCodecRow.Refresh();
    EXPECT_EQ(Entries(mCompressor), (std::vector<std::string>{"Blocky Codec"}));
    mCodecRow.SetSplitterType(kSplitterAvi);
    EXPECT_EQ(Entries(mCompressor).front(), "Do not re-encode");
    mCodecRow.SetSplitterType(kSplitterImageFiles);
    EXPECT_EQ(Entries(mCompressor), (std::vector<std::string>{"BMP", "GIF", "JPEG"}));
    EXPECT_EQ(Selected(mCompressor), ""); // Blocky Codec is not offered here
}

// One codec is followed through picks, model changes and the quality slider. The steps build on
// each other, so their order matters.
TEST_F(VideoControllersTest, CompressorChoiceBothWays)
{
    Codec().SetDisplayName("Blocky Codec");
    Codec().SetQuality(40);
    // Set before the codec is bound, so the first fill of the list already has the "Do not
    // re-encode" entry picked further down.
    mCodecRow.SetAllowRemux(true);
    mCodecRow.SetVideoCodec(&Codec());
    EXPECT_EQ(mQuality.GetPos(), 40);
    EXPECT_EQ(Text(mQualityValue), "40");
    // No compressor here can be created, so none offers its dialogs.
    EXPECT_FALSE(Shown(mAbout));
    EXPECT_FALSE(Shown(mSettings));
    EXPECT_TRUE(Shown(mQuality));

    Pick(mCompressor, "Fixed Codec");
    mCodecRow.EnterVideoCodec();
    EXPECT_EQ(std::string(Codec().GetDisplayName()), "Fixed Codec");
    EXPECT_EQ(Summary(mCodecRow), "Fixed Codec");

    Pick(mCompressor, "Do not re-encode");
    mCodecRow.EnterVideoCodec();
    // The label is only for the list. The model stores "*", the same name that hides the size and
    // rate rows in the other controller.
    EXPECT_EQ(std::string(Codec().GetDisplayName()), "*");
    EXPECT_TRUE(mCodecRow.IsRemux());
    EXPECT_FALSE(Shown(mQuality));
    EXPECT_FALSE(Shown(mQualityLabel));
    EXPECT_FALSE(Shown(mQualityValue));

    // Leaving pass-through from the model's side must bring the quality controls back, not just
    // move the selection.
    Codec().SetDisplayName("DV Video Encoder");
    EXPECT_EQ(Selected(mCompressor), "DV Video Encoder");
    EXPECT_TRUE(Shown(mQuality));
    Codec().SetDisplayName("Gone Codec");
    EXPECT_EQ(Selected(mCompressor), "");

    mQuality.SetPos(70);
    // SetPos sends no scroll message, so the new position reaches the codec only through this
    // call. It does so even though the codec named at this point is not in the list.
    mCodecRow.EnterQuality();
    EXPECT_EQ(Codec().GetQuality(), 70);
    EXPECT_EQ(Text(mQualityValue), "70");
    Codec().SetQuality(20);
    EXPECT_EQ(mQuality.GetPos(), 20);
    // The stored quality again: the slider stays, the model is unchanged.
    mCodecRow.EnterQuality();
    EXPECT_EQ(mQuality.GetPos(), 20);

    mCodecRow.Disable();
    EXPECT_FALSE(mCompressor.IsWindowEnabled());
    mCodecRow.Enable();
    EXPECT_TRUE(mCompressor.IsWindowEnabled());
}

// As for the output rows, the document dies while bound. Every entry point, the settings dialog
// included, must then return quietly, and the list is left empty.
TEST_F(VideoControllersTest, CodecRowForgetsACodecThatGoesAway)
{
    {
        CConvertVideo document;
        mCodecRow.SetVideoCodec(&document.GetVideoType().GetVideoCodec());
        EXPECT_NE(mCodecRow.GetVideoCodec(), nullptr);
    }
    EXPECT_EQ(mCodecRow.GetVideoCodec(), nullptr);
    mCodecRow.EnterVideoCodec();
    mCodecRow.EnterQuality();
    mCodecRow.ShowSettingsDialog();
    mCodecRow.Refresh();
    EXPECT_EQ(mCompressor.GetCount(), 0);
    EXPECT_EQ(Summary(mCodecRow), "");
}
