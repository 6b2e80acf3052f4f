// The wrapper factory: type -> class, name, CLSID, prompt and pin changes.
#include "EngineTestSupport.h"

#include <memory>
#include <string>

#include "zkengine/DirectShowGraph.h"
#include "zkengine/FilterUtils.h"

using namespace enginetest;

namespace {

enum EFactory { kSplitter, kMultiplexer, kVideoDecoder, kAudioDecoder };

// Gives the four factories one signature so that a table can drive them. The graph is null because
// the wrappers are only inspected and never create their filter. The caller owns the result.
CDirectShowFilter* Make(EFactory factory, LONG type, unsigned short alternative)
{
    switch (factory) {
    case kSplitter:
        return UFilterUtils::CreateSplitter(nullptr, type, alternative);
    case kMultiplexer:
        return UFilterUtils::CreateMultiplexer(nullptr, type, alternative);
    case kVideoDecoder:
        return UFilterUtils::CreateVideoDecoder(nullptr, type, alternative);
    case kAudioDecoder:
        return UFilterUtils::CreateAudioDecoder(nullptr, type, alternative);
    }
    // Reached only by a value outside the enumeration.
    return nullptr;
}

// Formats a GUID in upper case with braces, the form used in the table. The text has 38
// characters, 32 digits, 4 hyphens and 2 braces, so with its end mark it fits the 40 bytes.
std::string Text(const GUID& id)
{
    char text[40];
    snprintf(text, sizeof(text), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(id.Data1),
             id.Data2, id.Data3, id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5],
             id.Data4[6], id.Data4[7]);
    return text;
}

} // namespace

// Checks the rows by their visible properties. A CLSID does not identify a row: splitters 1004 and
// 1006 share one, as do video decoders 6 and 7, so the name has to be checked as well.
TEST(FilterUtils, FactoryTable)
{
    struct Case {
        EFactory factory;
        LONG type;
        // A null name makes the remaining fields of the row irrelevant, as the loop stops after
        // checking that there is no wrapper.
        const char* name; // null: no wrapper
        const char* clsid;
        EPromptKind prompt;
        bool dmo;
    } cases[] = {
        {kSplitter, 1, "AVI Splitter", "{1B544C20-FD0B-11CE-8C63-00AA0044B51E}", kPromptMicrosoft, false},
        {kSplitter, 5, "WAV Parser", "{D51BD5A1-7548-11CF-A520-0080C77EF58A}", kPromptMicrosoft, false},
        {kSplitter, 1004, "Ligos MPEG-2 Splitter", "{CB51EFC1-40D6-11D3-B265-00A0C9A3A56F}", kPromptNone, false},
        {kSplitter, 1006, "MainConcept MPEG-2 Splitter", "{CB51EFC1-40D6-11D3-B265-00A0C9A3A56F}", kPromptNone,
         false},
        {kSplitter, 14, "MPEG-2 Demux", "{AFB6C280-2C41-11D3-8A60-0000F81E0E4A}", kPromptNone, false},
        {kSplitter, 4, nullptr, nullptr, kPromptNone, false},
        {kSplitter, 15, nullptr, nullptr, kPromptNone, false},
        {kMultiplexer, 1, "AVI Mux", "{E2510970-F137-11CE-8B67-00AA00A3F1A6}", kPromptMicrosoft, false},
        {kMultiplexer, 5, "WAV Muax", "{34D08FDA-F970-493B-BF28-A2C1B960C6A6}", kPromptOwn, false},
        {kMultiplexer, 1000, "OGG Mux", "{8CAE96B7-85B1-4605-B23C-17FF5262B296}", kPromptNone, false},
        {kMultiplexer, 2010, "Matroska Mux", "{1E1299A2-9D42-4F12-8791-D79E376F4143}", kPromptNone, false},
        {kMultiplexer, 2, nullptr, nullptr, kPromptNone, false},
        {kVideoDecoder, 6, "Indeo 32 Decoder", "{31345649-0000-0010-8000-00AA00389B71}", kPromptNone, false},
        {kVideoDecoder, 7, "Indeo 44 Decoder", "{31345649-0000-0010-8000-00AA00389B71}", kPromptNone, false},
        {kVideoDecoder, 11, "MPEG-2 Decoder", "{9BC1B781-85E3-11D2-98D0-0080C84E9C39}", kPromptNone, false},
        {kVideoDecoder, 1024, "Cyberlink Video Decoder", "{9BC1B781-85E3-11D2-98D0-0080C84E9C39}", kPromptNone,
         false},
        {kVideoDecoder, 13, "WM Video Decoder DMO", "{82D353DF-90BD-4382-8BC2-3F6192B76E34}", kPromptMicrosoft,
         true},
        {kVideoDecoder, 2020, "WM Screen Decoder DMO", "{7BAFB3B1-D8F4-4279-9253-27DA423108DE}", kPromptMicrosoft,
         true},
        {kVideoDecoder, 14, nullptr, nullptr, kPromptNone, false},
        {kAudioDecoder, 4, "MP3 Decoder", "{38BE3000-DBF4-11D0-860E-00A024CFEF6D}", kPromptMicrosoft, false},
        {kAudioDecoder, 6, "WM Audio Decoder DMO", "{2EEB4ADF-4578-4D10-BCA7-BB955F56320A}", kPromptMicrosoft, true},
        {kAudioDecoder, 1000, "OGG Vorbis Decoder", "{02391F44-2767-4E6A-A484-9B47B506F3A4}", kPromptNone, false},
        {kAudioDecoder, 2011, "MainConcept MPEG Audio Decoder", "{2BE4D130-6F2E-4B3A-B0BD-E880917238DC}",
         kPromptNone, false},
        {kAudioDecoder, 2, nullptr, nullptr, kPromptNone, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.factory) + " " + std::to_string(c.type));
        // Held as the base class, since the four factories return different types.
        std::unique_ptr<CDirectShowFilter> wrapper(Make(c.factory, c.type, 0));
        // Any alternative but 0 gives nothing.
        EXPECT_EQ(std::unique_ptr<CDirectShowFilter>(Make(c.factory, c.type, 1)), nullptr);
        if (c.name == nullptr) {
            EXPECT_EQ(wrapper, nullptr);
            continue;
        }
        ASSERT_NE(wrapper, nullptr);
        EXPECT_STREQ(wrapper->GetName(), c.name);
        EXPECT_EQ(Text(wrapper->GetId()), c.clsid);
        // One prompt kind is read back through two flags: own sets the first, Microsoft the
        // second, and none leaves both false.
        EXPECT_EQ(wrapper->IsOwnComponent(), c.prompt == kPromptOwn);
        EXPECT_EQ(wrapper->IsSystemComponent(), c.prompt == kPromptMicrosoft);
        EXPECT_EQ(wrapper->IsDmo(), c.dmo);
        // A DMO needs a category besides its id; for other filters the category must stay null.
        EXPECT_EQ(!IsEqualGUID(wrapper->GetDmoCategory(), GUID_NULL), c.dmo);
    }
}

// A row can change the pins its wrapper class starts with: how a pin is searched for, its tag, its
// major type and whether it is dynamic. Each changed pin is set against one that keeps its
// defaults.
TEST(FilterUtils, PinChangesOfTheRows)
{
    std::unique_ptr<CSplitterFilter> avi(UFilterUtils::CreateSplitter(nullptr, 1, 0));
    // The AVI splitter's stream pin is found by its tag, while the WAV parser's, checked below, is
    // not.
    EXPECT_TRUE(avi->GetStreamOutputPin()->IsSearchByTag());
    EXPECT_STREQ(avi->GetStreamOutputPin()->GetTag(), "Stream");
    std::unique_ptr<CSplitterFilter> wav(UFilterUtils::CreateSplitter(nullptr, 5, 0));
    EXPECT_FALSE(wav->GetStreamOutputPin()->IsSearchByTag());
    EXPECT_EQ(wav->GetAudioOutputPin()->GetMajorType(), MEDIATYPE_Audio);

    // Same CLSID, but only the Cyberlink row retags its pins.
    std::unique_ptr<CVideoDecoderFilter> cyberlink(UFilterUtils::CreateVideoDecoder(nullptr, 1024, 0));
    std::unique_ptr<CVideoDecoderFilter> mpeg2(UFilterUtils::CreateVideoDecoder(nullptr, 11, 0));
    EXPECT_TRUE(cyberlink->GetInputPin()->IsSearchByTag());
    EXPECT_TRUE(cyberlink->GetOutputPin()->IsSearchByTag());
    EXPECT_STREQ(cyberlink->GetOutputPin()->GetTag(), "Video");
    EXPECT_FALSE(mpeg2->GetInputPin()->IsSearchByTag());
    EXPECT_EQ(mpeg2->GetOutputPin()->GetMajorType(), MEDIATYPE_Video);

    std::unique_ptr<CMultiplexerFilter> aviMux(UFilterUtils::CreateMultiplexer(nullptr, 1, 0));
    // A null major type means that the pin is not tied to video. The AVI row has this on its video
    // input, and both of its inputs are dynamic.
    EXPECT_EQ(aviMux->GetVideoInputPin()->GetMajorType(), GUID_NULL);
    EXPECT_TRUE(aviMux->GetVideoInputPin()->IsDynamic());
    EXPECT_TRUE(aviMux->GetAudioInputPin()->IsDynamic());
    std::unique_ptr<CMultiplexerFilter> wavMux(UFilterUtils::CreateMultiplexer(nullptr, 5, 0));
    // Here the audio input loses its major type without becoming dynamic, and the video input
    // keeps its own.
    EXPECT_EQ(wavMux->GetAudioInputPin()->GetMajorType(), GUID_NULL);
    EXPECT_FALSE(wavMux->GetAudioInputPin()->IsDynamic());
    EXPECT_EQ(wavMux->GetVideoInputPin()->GetMajorType(), MEDIATYPE_Video);
    // Rows can also be found by name. The wrapper is then built directly from the row, without
    // going through the factory's type number.
    const SFilterRow* gif = UFilterUtils::FindMultiplexerRow("Animated Gif Mux");
    ASSERT_NE(gif, nullptr);
    CMultiplexerWrapper gifMux(nullptr, *gif);
    EXPECT_TRUE(gifMux.GetVideoInputPin()->IsDynamic());
    EXPECT_EQ(gifMux.GetAudioInputPin()->GetMajorType(), MEDIATYPE_Audio);
}

// A well-formed text survives the way there and back. The others must give the null GUID: one has
// 11 digits in its last group instead of 12, one has a plus where the last hyphen belongs, and one
// is a null pointer.
TEST(FilterUtils, GuidText)
{
    EXPECT_EQ(Text(GuidFromText("{4A2286E0-7BEF-11CE-9BD9-0000E202599C}")), "{4A2286E0-7BEF-11CE-9BD9-0000E202599C}");
    EXPECT_EQ(GuidFromText("{4A2286E0-7BEF-11CE-9BD9-0000E202599}"), GUID_NULL);
    EXPECT_EQ(GuidFromText("{4A2286E0-7BEF-11CE-9BD9+0000E202599C}"), GUID_NULL);
    EXPECT_EQ(GuidFromText(nullptr), GUID_NULL);
}

class FilterUtilsGraphTest : public EngineTest {};

// Asks COM directly whether a filter's class can be created and expects the wrapper to agree, so
// the test holds whether or not the filter is installed.
TEST_F(FilterUtilsGraphTest, RowsCreateWhatThePlatformProvides)
{
    // Other makers' filters the platform does not provide fail and leave the
    // wrapper released; the ones it provides are created by their row's id.
    CDirectShowGraph graph;
    ASSERT_TRUE(graph.Create());
    // Declared after the graph they point to, so they are destroyed before it, even when an
    // assertion ends the test early.
    std::unique_ptr<CDirectShowFilter> wrappers[] = {
        std::unique_ptr<CDirectShowFilter>(UFilterUtils::CreateSplitter(&graph, 1, 0)),
        std::unique_ptr<CDirectShowFilter>(UFilterUtils::CreateSplitter(&graph, 1002, 0)),
        std::unique_ptr<CDirectShowFilter>(UFilterUtils::CreateVideoDecoder(&graph, 13, 0)),
        std::unique_ptr<CDirectShowFilter>(UFilterUtils::CreateVideoDecoder(&graph, 1040, 0)),
        std::unique_ptr<CDirectShowFilter>(UFilterUtils::CreateAudioDecoder(&graph, 4, 0)),
        std::unique_ptr<CDirectShowFilter>(UFilterUtils::CreateMultiplexer(&graph, 1, 0)),
    };
    for (auto& wrapper : wrappers) {
        ASSERT_NE(wrapper, nullptr);
        IBaseFilter* probe = nullptr;
        // This result is the yardstick for wrapper->Create below. The instance itself is not
        // needed and is released at once.
        bool present = SUCCEEDED(CoCreateInstance(wrapper->GetId(), nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                                  reinterpret_cast<void**>(&probe)));
        if (probe != nullptr)
            probe->Release();
        // A DMO is not compared with the result above, since its id is not created directly as a
        // filter. The check is only that Create's answer and the filter pointer agree.
        if (wrapper->IsDmo()) {
            // Made inside the DMO wrapper filter: whatever the answer, it is
            // the wrapper's state.
            bool created = wrapper->Create();
            EXPECT_EQ(wrapper->GetFilter() != nullptr, created) << wrapper->GetName();
            wrapper->Release();
            continue;
        }
        EXPECT_EQ(wrapper->Create(), present) << wrapper->GetName();
        // A failed Create must leave no filter pointer behind.
        EXPECT_EQ(wrapper->GetFilter() != nullptr, present) << wrapper->GetName();
        // Called after a failed Create too, which must be harmless.
        wrapper->Release();
    }
    // The AVI splitter is the platform's.
    EXPECT_TRUE(wrappers[0]->Create());
    // This wrapper was already created and released in the loop, so the Create above also shows
    // that one can be used again. It has to be released once more before the graph goes.
    wrappers[0]->Release();
    graph.Release();
}
