/*
 * Turns a format number or a filter name into a filter wrapper. Four constant tables hold one row
 * per name with the class id as text, the prompt kind, the DMO flag and the pin changes. The
 * Create methods for splitters, multiplexers and decoders mostly map a type number to a name, look
 * up its row and hand it to a wrapper constructor, which applies the row to what its base class
 * has built. Encoders skip the tables and are made straight from a friendly name. The dialog
 * methods build on that: they make a temporary encoder, use it and delete it before returning.
 */
#include "zkengine/FilterUtils.h"

#include "zkengine/OwnFilterWrappers.h"
#include "zkengine/WriterWrappers.h"
#include "zkengine/CompressorWrappers.h"
#include "zkengine/DecoderWrappers.h"
#include "zkengine/DirectShowSystem.h"
#include "zkengine/DxCompressor.h"

#include <cstring>
#include <new>

namespace {

// Category for video rows with the DMO flag set; CVideoDecoderWrapper passes it to SetCreation,
// while the other rows pass GUID_NULL.
DEFINE_GUID(DMOCATEGORY_VIDEO_DECODER_ID, 0x4a69b442, 0x28be, 0x4991, 0x96, 0x9c, 0xb5, 0x00, 0xad, 0xf5, 0xd8, 0xa8);
DEFINE_GUID(DMOCATEGORY_AUDIO_DECODER_ID, 0x57f2db8b, 0xe6bb, 0x4513, 0x9d, 0x43, 0xdc, 0xd2, 0xa6, 0x59, 0x31, 0x25);

// Names are the keys, so a name must be unique within its table, while a class id may repeat: "AC3
// Splitter" and "AC-3 Parser" are two names for one id. The switch in CreateSplitter spells the
// names out again, so renaming a row here without changing its case makes that type return null.
const SFilterRow kSplitters[] = {
    {"3ivx Splitter", "{52B63861-DC93-11CE-A099-00AA00479A58}", kPromptNone, false, kPinsAsBuilt},
    {"AC3 Splitter", "{280A3020-86CF-11D1-ABE6-00A0C905F375}", kPromptNone, false, kPinsAsBuilt},
    {"AC-3 Parser", "{280A3020-86CF-11D1-ABE6-00A0C905F375}", kPromptNone, false, kPinsAsBuilt},
    {"Audible Decoder", "{D05F33E0-3F75-11D3-A176-006008944486}", kPromptNone, false, kPinsAsBuilt},
    {"AVI Splitter", "{1B544C20-FD0B-11CE-8C63-00AA0044B51E}", kPromptMicrosoft, false, kStreamOutByTag},
    {"DV Splitter", "{4EB31670-9FC6-11CF-AF6E-00AA00B67A42}", kPromptMicrosoft, false, kPinsAsBuilt},
    {"Live DV Splitter", "{4EB31670-9FC6-11CF-AF6E-00AA00B67A42}", kPromptMicrosoft, false, kPinsAsBuilt},
    {"Matroska Splitter", "{149D2E01-C32E-4939-80F6-C07B81015A7A}", kPromptNone, false, kPinsAsBuilt},
    {"MPEG-1 Splitter", "{336475D0-942A-11CE-A870-00AA002FEAB5}", kPromptMicrosoft, false, kPinsAsBuilt},
    {"MPEG-2 Demux", "{AFB6C280-2C41-11D3-8A60-0000F81E0E4A}", kPromptNone, false, kPinsAsBuilt},
    {"MPEG-2 Demultiplexer", "{AFB6C280-2C41-11D3-8A60-0000F81E0E4A}", kPromptNone, false, kPinsAsBuilt},
    {"MPEG-2 Splitter", "{3AE86B20-7BE8-11D1-ABE6-00A0C905F375}", kPromptNone, false, kPinsAsBuilt},
    {"Elecard MPEG-2 Splitter", "{731B8592-4001-46D4-B1A5-33EC792B4501}", kPromptNone, false, kPinsAsBuilt},
    {"Ligos MPEG-2 Splitter", "{CB51EFC1-40D6-11D3-B265-00A0C9A3A56F}", kPromptNone, false, kPinsAsBuilt},
    {"MainConcept MPEG-2 Splitter", "{CB51EFC1-40D6-11D3-B265-00A0C9A3A56F}", kPromptNone, false, kPinsAsBuilt},
    {"Pixela MPEG-2 Splitter", "{F1388BEE-7140-4CD8-BF10-4565147E2B35}", kPromptNone, false, kPinsAsBuilt},
    {"OGG Splitter", "{F07E245F-5A1F-4D1E-8BFF-DC31D84A55AB}", kPromptNone, false, kPinsAsBuilt},
    {"OpenMG Splitter", "{742976CB-10BF-46B4-B649-AEBB0D7CFBA9}", kPromptNone, false, kPinsAsBuilt},
    {"Real Splitter", "{E21BE468-5C18-43EB-B0CC-DB93A847D769}", kPromptNone, false, kPinsAsBuilt},
    {"RealMedia Splitter", "{E21BE468-5C18-43EB-B0CC-DB93A847D769}", kPromptNone, false, kPinsAsBuilt},
    {"WAV Parser", "{D51BD5A1-7548-11CF-A520-0080C77EF58A}", kPromptMicrosoft, false, kPinsAsBuilt},
};

// "Cyberlink Video Decoder" and "MPEG-2 Decoder" carry the same class id and differ in pin
// handling: only the first has kVideoPinsByTag. The row chosen by name therefore decides how the
// pins are set up, not the class id.
const SFilterRow kVideoDecoders[] = {
    {"3ivx Video Decoder", "{0E6772C0-DD80-11D4-B58F-A86B66D0611C}", kPromptNone, false, kPinsAsBuilt},
    {"Avi Decoder", "{CF49D4E0-1115-11CE-B03A-0020AF0BA770}", kPromptMicrosoft, false, kPinsAsBuilt},
    {"Cyberlink Video Decoder", "{9BC1B781-85E3-11D2-98D0-0080C84E9C39}", kPromptNone, false, kVideoPinsByTag},
    {"Divx Decoder", "{78766964-0000-0010-8000-00AA00389B71}", kPromptNone, false, kPinsAsBuilt},
    {"Divx MPEG-4 Decoder", "{82CCD3E0-F71A-11D0-9FE5-00609778AAAA}", kPromptNone, false, kPinsAsBuilt},
    {"DV Decoder", "{B1B77C00-C3E4-11CF-AF79-00AA00B67A42}", kPromptMicrosoft, false, kPinsAsBuilt},
    {"ffd MPEG-4 Decoder", "{04FE9017-F873-410E-871E-AB91661A4EF7}", kPromptNone, false, kPinsAsBuilt},
    {"Indeo 32 Decoder", "{31345649-0000-0010-8000-00AA00389B71}", kPromptNone, false, kPinsAsBuilt},
    {"Indeo 44 Decoder", "{31345649-0000-0010-8000-00AA00389B71}", kPromptNone, false, kPinsAsBuilt},
    {"Indeo 51 Decoder", "{30355649-0000-0010-8000-00AA00389B71}", kPromptNone, false, kPinsAsBuilt},
    {"InterVideo Video Decoder", "{0246CA20-776D-11D2-8010-00104B9B8592}", kPromptNone, false, kVideoPinsByTag},
    {"Mjpeg Decoder", "{301056D0-6DFF-11D2-9EEB-006008039E37}", kPromptMicrosoft, false, kPinsAsBuilt},
    {"MPEG-1 Decoder", "{FEB50740-7BEF-11CE-9BD9-0000E202599C}", kPromptMicrosoft, false, kPinsAsBuilt},
    {"MPEG-2 Decoder", "{9BC1B781-85E3-11D2-98D0-0080C84E9C39}", kPromptNone, false, kPinsAsBuilt},
    {"Elecard MPEG-2 Decoder", "{F50B3F13-19C4-11CF-AA9A-02608C9BABA2}", kPromptNone, false, kPinsAsBuilt},
    {"Ligos MPEG-2 Decoder", "{CB51EFC2-40D6-11D3-B265-00A0C9A3A56F}", kPromptNone, false, kPinsAsBuilt},
    {"MainConcept MPEG-2 Decoder", "{2BE4D140-6F2E-4B3A-B0BD-E880917238DC}", kPromptNone, false, kPinsAsBuilt},
    {"MPEG-4 Decoder", "{82CCD3E0-F71A-11D0-9FE5-00609778EA66}", kPromptNone, false, kPinsAsBuilt},
    {"MPEG-43 Decoder DMO", "{CBA9E78B-49A3-49EA-93D4-6BCBA8C4DE07}", kPromptMicrosoft, true, kPinsAsBuilt},
    {"MPEG-4 Decoder DMO", "{F371728A-6052-4D47-827C-D039335DFE0A}", kPromptMicrosoft, true, kPinsAsBuilt},
    {"MPEG-4s Decoder DMO", "{2A11BAE2-FE6E-4249-864B-9E9ED6E8DBC2}", kPromptMicrosoft, true, kPinsAsBuilt},
    {"Real Video Decoder", "{238D0F23-5DC9-45A6-9BE2-666160C324DD}", kPromptNone, false, kPinsAsBuilt},
    {"WM Screen Decoder DMO", "{7BAFB3B1-D8F4-4279-9253-27DA423108DE}", kPromptMicrosoft, true, kPinsAsBuilt},
    {"WM Video Decoder DMO", "{82D353DF-90BD-4382-8BC2-3F6192B76E34}", kPromptMicrosoft, true, kPinsAsBuilt},
    {"Xvid MPEG-4 Decoder", "{64697678-0000-0010-8000-00AA00389B71}", kPromptNone, false, kPinsAsBuilt},
};

const SFilterRow kAudioDecoders[] = {
    {"3ivx Audio Decoder", "{68D0B5CF-3EC6-4113-86DF-8A34456B3A0C}", kPromptNone, false, kPinsAsBuilt},
    {"AC3 Decoder", "{A753A1EC-973E-4718-AF8E-A3F554D45C44}", kPromptNone, false, kPinsAsBuilt},
    {"ACELP.Net Decoder", "{4009F700-AEBA-11D1-8344-00C04FB92EB7}", kPromptMicrosoft, false, kPinsAsBuilt},
    {"ACM Converter", "{6A08CF80-0E18-11CF-A24D-0020AFD79767}", kPromptMicrosoft, false, kPinsAsBuilt},
    {"Core Vorbis Decoder", "{0835DC4B-AA01-48C3-A42D-FD62C530A3E1}", kPromptNone, false, kPinsAsBuilt},
    {"InterVideo Audio Decoder", "{7E2E0DC1-31FD-11D2-9C21-00104B3801F6}", kPromptNone, false, kPinsAsBuilt},
    {"MP3 Decoder", "{38BE3000-DBF4-11D0-860E-00A024CFEF6D}", kPromptMicrosoft, false, kPinsAsBuilt},
    {"MPEG Audio Decoder", "{4A2286E0-7BEF-11CE-9BD9-0000E202599C}", kPromptMicrosoft, false, kPinsAsBuilt},
    {"Ligos MPEG Audio Decoder", "{451AD9C2-4CEB-4C5A-BC90-463E4F3C1E0C}", kPromptNone, false, kPinsAsBuilt},
    {"MainConcept MPEG Audio Decoder", "{2BE4D130-6F2E-4B3A-B0BD-E880917238DC}", kPromptNone, false, kPinsAsBuilt},
    {"OGG Vorbis Decoder", "{02391F44-2767-4E6A-A484-9B47B506F3A4}", kPromptNone, false, kPinsAsBuilt},
    {"Real Audio Decoder", "{941A4793-A705-4312-8DFC-C11CA05F397E}", kPromptNone, false, kPinsAsBuilt},
    {"WM Audio Decoder DMO", "{2EEB4ADF-4578-4D10-BCA7-BB955F56320A}", kPromptMicrosoft, true, kPinsAsBuilt},
    {"WM Speech Decoder DMO", "{874131CB-4ECC-443B-8948-746B89595D20}", kPromptMicrosoft, true, kPinsAsBuilt},
};

// Lookup is case-sensitive, so "AVI Mux" and "Avi Mux" need a row each, and likewise "OGG Mux" and
// "Ogg Mux". The spelling "WAV Muax" is a key too and is used again in CreateMultiplexer.
const SFilterRow kMultiplexers[] = {
    {"3ivx Mux", "{12C79975-0C8E-46BF-A680-2BAB64E2F4A4}", kPromptNone, false, kBothInputsAnyDynamic},
    {"Animated Gif Mux", "{A7DA0165-6CA6-40AB-BB17-F198FEEBCD41}", kPromptNone, false, kVideoInputAnyDynamic},
    {"AVI Mux", "{E2510970-F137-11CE-8B67-00AA00A3F1A6}", kPromptMicrosoft, false, kBothInputsAnyDynamic},
    {"Avi Mux", "{E2510970-F137-11CE-8B67-00AA00A3F1A6}", kPromptMicrosoft, false, kBothInputsAnyDynamic},
    {"DV Mux", "{129D7E40-C10D-11D0-AFB9-00AA00B67A42}", kPromptMicrosoft, false, kBothInputsAnyDynamic},
    {"Matroska Mux", "{1E1299A2-9D42-4F12-8791-D79E376F4143}", kPromptNone, false, kBothInputsAnyDynamic},
    {"Mp3 Mux", "{82EE0F98-EF8B-435C-8732-F83AF759B14D}", kPromptOwn, false, kAudioInputAny},
    {"OGG Mux", "{8CAE96B7-85B1-4605-B23C-17FF5262B296}", kPromptNone, false, kBothInputsAnyDynamic},
    {"Ogg Mux", "{8CAE96B7-85B1-4605-B23C-17FF5262B296}", kPromptNone, false, kBothInputsAnyDynamic},
    {"WAV Muax", "{34D08FDA-F970-493B-BF28-A2C1B960C6A6}", kPromptOwn, false, kAudioInputAny},
    {"Wav Mux", "{34D08FDA-F970-493B-BF28-A2C1B960C6A6}", kPromptOwn, false, kAudioInputAny},
};

// Linear search for an exact name, where the first match wins and a null name matches nothing. The
// result points into a constant table, so it stays valid for the whole run and must not be
// deleted.
template <size_t N> const SFilterRow* FindRow(const SFilterRow (&rows)[N], const char* name)
{
    for (const SFilterRow& row : rows) {
        if (name != nullptr && std::strcmp(row.name, name) == 0)
            return &row;
    }
    return nullptr;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads exactly the given number of hex digits and moves p past them. "FD0B" builds up as 15, 253,
// 4048, 64779. On a bad character, the closing zero included, it stops with p on that character
// and value half built, so callers must not use value after false. More than 16 digits could
// overflow value.
bool ReadHex(const char*& p, int digits, unsigned long long& value)
{
    value = 0;
    for (int i = 0; i < digits; ++i) {
        int d = HexDigit(*p);
        if (d < 0)
            return false;
        value = value * 16 + unsigned(d);
        ++p;
    }
    return true;
}

} // namespace

// Parses the braced text form strictly and gives GUID_NULL for null or malformed text. For
// "{1B544C20-FD0B-11CE-8C63-00AA0044B51E}" Data1 is 0x1B544C20, Data2 is 0xFD0B, Data3 is 0x11CE,
// and Data4 takes the bytes 8C 63 00 AA 00 44 B5 1E in reading order.
GUID GuidFromText(const char* text)
{
    GUID id = GUID_NULL;
    // The fixed length of 38 covers two braces, four dashes and 32 hex digits. Checking it first
    // means the parsing below cannot run past the end of the text.
    if (text == nullptr || std::strlen(text) != 38 || text[0] != '{' || text[37] != '}')
        return GUID_NULL;
    const char* p = text + 1;
    unsigned long long v = 0;
    // ReadHex has to come first: it leaves p on the character after the digits, which must be the
    // dash, and the increment then steps over it to the next group.
    if (!ReadHex(p, 8, v) || *p++ != '-')
        return GUID_NULL;
    id.Data1 = static_cast<DWORD>(v);
    if (!ReadHex(p, 4, v) || *p++ != '-')
        return GUID_NULL;
    id.Data2 = static_cast<WORD>(v);
    if (!ReadHex(p, 4, v) || *p++ != '-')
        return GUID_NULL;
    id.Data3 = static_cast<WORD>(v);
    for (int i = 0; i < 8; ++i) {
        // Data4 spans the last two groups: bytes 0 and 1 come before the fourth dash and bytes 2
        // to 7 after it, so the dash is consumed when i is 2.
        if (i == 2 && *p++ != '-')
            return GUID_NULL;
        if (!ReadHex(p, 2, v))
            return GUID_NULL;
        id.Data4[i] = static_cast<BYTE>(v);
    }
    return id;
}

CSplitterWrapper::CSplitterWrapper(CDirectShowGraph* graph, const SFilterRow& row) : CSplitterFilter(graph, row.name)
{
    // The prompt column becomes two flags, own and Microsoft, and kPromptNone leaves both false. A
    // class id text that does not parse arrives here as GUID_NULL. The dmo column is not read for
    // splitters, so a row that sets it would still get no category.
    SetCreation(GuidFromText(row.clsid), row.prompt == kPromptOwn, row.prompt == kPromptMicrosoft, GUID_NULL);
    // pinChanges is tested as a bit mask. The base constructor has already made the pins, so they
    // can be changed here; the null test covers a pin whose allocation failed.
    if ((row.pinChanges & kStreamOutByTag) && mStreamOutputPin != nullptr) {
        mStreamOutputPin->SetIndex(-1);
        mStreamOutputPin->SearchTag("Stream", true);
    }
}

CVideoDecoderWrapper::CVideoDecoderWrapper(CDirectShowGraph* graph, const SFilterRow& row)
    : CVideoDecoderFilter(graph, row.name)
{
    SetCreation(GuidFromText(row.clsid), row.prompt == kPromptOwn, row.prompt == kPromptMicrosoft,
                row.dmo ? DMOCATEGORY_VIDEO_DECODER_ID : GUID_NULL);
    if (row.pinChanges & kVideoPinsByTag) {
        if (mInputPin != nullptr)
            mInputPin->SearchTag("Video", true);
        if (mOutputPin != nullptr)
            mOutputPin->SearchTag("Video", true);
    }
}

CAudioDecoderWrapper::CAudioDecoderWrapper(CDirectShowGraph* graph, const SFilterRow& row)
    : CAudioDecoderFilter(graph, row.name)
{
    SetCreation(GuidFromText(row.clsid), row.prompt == kPromptOwn, row.prompt == kPromptMicrosoft,
                row.dmo ? DMOCATEGORY_AUDIO_DECODER_ID : GUID_NULL);
}

CMultiplexerWrapper::CMultiplexerWrapper(CDirectShowGraph* graph, const SFilterRow& row)
    : CMultiplexerFilter(graph, row.name)
{
    SetCreation(GuidFromText(row.clsid), row.prompt == kPromptOwn, row.prompt == kPromptMicrosoft, GUID_NULL);
    // CMultiplexerFilter gives its inputs the major types video and audio; this widens a pin to
    // GUID_NULL for both major type and subtype. The output pin starts out as GUID_NULL and is
    // left alone.
    auto retype = [](CFilterPin* pin, bool dynamic) {
        if (pin == nullptr)
            return;
        pin->SetMediaType(GUID_NULL, GUID_NULL);
        if (dynamic)
            pin->MakeDynamic(true);
    };
    if (row.pinChanges & kBothInputsAnyDynamic) {
        retype(mVideoInputPin, true);
        retype(mAudioInputPin, true);
    }
    if (row.pinChanges & kVideoInputAnyDynamic)
        retype(mVideoInputPin, true);
    if (row.pinChanges & kAudioInputAny)
        retype(mAudioInputPin, false);
}

const SFilterRow* UFilterUtils::FindSplitterRow(const char* name)
{
    return FindRow(kSplitters, name);
}

const SFilterRow* UFilterUtils::FindVideoDecoderRow(const char* name)
{
    return FindRow(kVideoDecoders, name);
}

const SFilterRow* UFilterUtils::FindAudioDecoderRow(const char* name)
{
    return FindRow(kAudioDecoders, name);
}

const SFilterRow* UFilterUtils::FindMultiplexerRow(const char* name)
{
    return FindRow(kMultiplexers, name);
}

namespace {

// Builds the wrapper and returns it as its base type. Null stands for either an unknown name or a
// failed allocation, and callers cannot tell which. The caller owns the object.
template <class Wrapper, class Family>
Family* Make(CDirectShowGraph* graph, const SFilterRow* row)
{
    return row != nullptr ? new (std::nothrow) Wrapper(graph, *row) : nullptr;
}

} // namespace

// Each type has one candidate, numbered 0, so any other alternative gives null, as do numbers
// without a case such as 4 or 6. Type 5, for example, gives "WAV Parser", whose row brings in its
// class id and kPromptMicrosoft. Rows like "Matroska Splitter" have no number here and are found
// by name through FindSplitterRow.
CSplitterFilter* UFilterUtils::CreateSplitter(CDirectShowGraph* graph, ESplitterType type, unsigned short alternative)
{
    if (alternative != 0)
        return nullptr;
    const char* name = nullptr;
    switch (type) {
    case 1: name = "AVI Splitter"; break;
    case 2: name = "MPEG-1 Splitter"; break;
    case 3: name = "MPEG-2 Splitter"; break;
    case 5: name = "WAV Parser"; break;
    case 7: name = "Real Splitter"; break;
    case 8: name = "DV Splitter"; break;
    case 14: name = "MPEG-2 Demux"; break;
    case 17: name = "3ivx Splitter"; break;
    case 1000: name = "OGG Splitter"; break;
    case 1001: name = "AC3 Splitter"; break;
    case 1002: name = "OpenMG Splitter"; break;
    case 1003: name = "Pixela MPEG-2 Splitter"; break;
    case 1004: name = "Ligos MPEG-2 Splitter"; break;
    case 1005: name = "Elecard MPEG-2 Splitter"; break;
    case 1006: name = "MainConcept MPEG-2 Splitter"; break;
    default: return nullptr;
    }
    return Make<CSplitterWrapper, CSplitterFilter>(graph, FindSplitterRow(name));
}

// Shares its type numbers with CreateSplitter, so 8 gives "DV Splitter" there and "DV Mux" here.
// Not every number works in both: 2010 has a case only here and 2 only there.
CMultiplexerFilter* UFilterUtils::CreateMultiplexer(CDirectShowGraph* graph, ESplitterType type,
                                                    unsigned short alternative)
{
    if (alternative != 0)
        return nullptr;
    const char* name = nullptr;
    switch (type) {
    case 1:
        // Types 1 and 5 have classes of their own and return before the table lookup below; they
        // are handed a name, not a row.
        return new (std::nothrow) CAviMux(graph, "AVI Mux");
    case 5:
        return new (std::nothrow) CWavMuxWrapper(graph, "WAV Muax");
    case 8: name = "DV Mux"; break;
    case 17: name = "3ivx Mux"; break;
    case 1000: name = "OGG Mux"; break;
    case 2010: name = "Matroska Mux"; break;
    default: return nullptr;
    }
    return Make<CMultiplexerWrapper, CMultiplexerFilter>(graph, FindMultiplexerRow(name));
}

// The numbers are read as EVideoType and do not carry over to the other Create methods: 5 is "DV
// Decoder" here but "WAV Parser" in CreateSplitter and "MPEG Audio Decoder" in CreateAudioDecoder.
CVideoDecoderFilter* UFilterUtils::CreateVideoDecoder(CDirectShowGraph* graph, EVideoType type,
                                                      unsigned short alternative)
{
    if (alternative != 0)
        return nullptr;
    const char* name = nullptr;
    switch (type) {
    case 3: name = "Avi Decoder"; break;
    case 4: name = "Divx Decoder"; break;
    case 5: name = "DV Decoder"; break;
    case 6: name = "Indeo 32 Decoder"; break;
    case 7: name = "Indeo 44 Decoder"; break;
    case 8: name = "Indeo 51 Decoder"; break;
    case 9: name = "Mjpeg Decoder"; break;
    case 10: name = "MPEG-1 Decoder"; break;
    case 11: name = "MPEG-2 Decoder"; break;
    case 12: name = "MPEG-4 Decoder"; break;
    case 13: name = "WM Video Decoder DMO"; break;
    case 17: name = "MPEG-4 Decoder DMO"; break;
    case 18: name = "MPEG-43 Decoder DMO"; break;
    case 19: name = "MPEG-4s Decoder DMO"; break;
    case 1020: name = "InterVideo Video Decoder"; break;
    case 1021: name = "ffd MPEG-4 Decoder"; break;
    case 1022: name = "Divx MPEG-4 Decoder"; break;
    case 1023: name = "Xvid MPEG-4 Decoder"; break;
    case 1024: name = "Cyberlink Video Decoder"; break;
    case 1030: name = "3ivx Video Decoder"; break;
    case 1040: name = "Real Video Decoder"; break;
    case 2010: name = "Ligos MPEG-2 Decoder"; break;
    case 2011: name = "Elecard MPEG-2 Decoder"; break;
    case 2012: name = "MainConcept MPEG-2 Decoder"; break;
    case 2020: name = "WM Screen Decoder DMO"; break;
    default: return nullptr;
    }
    return Make<CVideoDecoderWrapper, CVideoDecoderFilter>(graph, FindVideoDecoderRow(name));
}

CAudioDecoderFilter* UFilterUtils::CreateAudioDecoder(CDirectShowGraph* graph, EAudioType type,
                                                      unsigned short alternative)
{
    if (alternative != 0)
        return nullptr;
    const char* name = nullptr;
    switch (type) {
    case 4: name = "MP3 Decoder"; break;
    case 5: name = "MPEG Audio Decoder"; break;
    case 6: name = "WM Audio Decoder DMO"; break;
    case 7: name = "WM Speech Decoder DMO"; break;
    case 8: name = "ACM Converter"; break;
    case 16: name = "ACELP.Net Decoder"; break;
    case 1000: name = "OGG Vorbis Decoder"; break;
    case 1001: name = "AC3 Decoder"; break;
    case 1002: name = "Core Vorbis Decoder"; break;
    case 1020: name = "InterVideo Audio Decoder"; break;
    case 1030: name = "3ivx Audio Decoder"; break;
    case 1040: name = "Real Audio Decoder"; break;
    case 2010: name = "Ligos MPEG Audio Decoder"; break;
    case 2011: name = "MainConcept MPEG Audio Decoder"; break;
    default: return nullptr;
    }
    // These three types are built as CMpegAudioDecoder in place of CAudioDecoderWrapper; the row
    // lookup is the same. A new case above that needs this class has to be added to this test as
    // well, or it ends up with the plain wrapper.
    if (type == 5 || type == 2010 || type == 2011)
        return Make<CMpegAudioDecoder, CAudioDecoderFilter>(graph, FindAudioDecoderRow(name));
    return Make<CAudioDecoderWrapper, CAudioDecoderFilter>(graph, FindAudioDecoderRow(name));
}

// Unlike the decoder methods, this one ignores the alternative number and checks no table. Any
// name gives an object, so a non-null result does not mean that such an encoder exists.
CAudioCompressorFilter* UFilterUtils::CreateAudioEncoder(CDirectShowGraph* graph, const char* friendlyName,
                                                         unsigned short)
{
    CAudioCompressorFilter* encoder = new (std::nothrow) CAudioCompressorFilter(graph, friendlyName);
    if (encoder != nullptr)
        encoder->SetFriendlyName(friendlyName);
    return encoder;
}

CVideoCompressorFilter* UFilterUtils::CreateVideoEncoder(CDirectShowGraph* graph, const char* friendlyName,
                                                         unsigned short)
{
    CVideoCompressorFilter* encoder = new (std::nothrow) CVideoCompressorFilter(graph, friendlyName);
    if (encoder != nullptr)
        encoder->SetFriendlyName(friendlyName);
    return encoder;
}

namespace {

// Makes the encoder, creates it and runs `use` on it; false when it could
// not be created. The encoder is always released and deleted.
template <class F>
bool WithVideoEncoder(const char* friendlyName, F use, CHandle* state = nullptr)
{
    CVideoCompressorFilter* encoder = UFilterUtils::CreateVideoEncoder(nullptr, friendlyName, 0);
    if (encoder == nullptr)
        return false;
    // The saved state goes in before Create, so the encoder already holds it while it is being
    // created. Without a state the object keeps the one it was constructed with.
    if (state != nullptr)
        encoder->GetState() = *state;
    const bool created = encoder->Create();
    if (created) {
        // The encoder is usable only during this call. It is released and deleted right after, so
        // a callback must copy out what it wants to keep and not hold on to the reference.
        use(*encoder);
        encoder->Release();
    }
    delete encoder;
    return created;
}

} // namespace

// The flag starts false and is set only inside the callback, so false means either no dialog or an
// encoder that could not be created.
bool UFilterUtils::HasAboutDialog(const char* friendlyName)
{
    bool has = false;
    WithVideoEncoder(friendlyName, [&](CVideoCompressorFilter& encoder) { has = encoder.HasAboutDialog(); });
    return has;
}

bool UFilterUtils::HasSettingDialog(const char* friendlyName)
{
    bool has = false;
    WithVideoEncoder(friendlyName, [&](CVideoCompressorFilter& encoder) { has = encoder.HasConfigDialog(); });
    return has;
}

void UFilterUtils::PromptVideoAbout(const char* friendlyName)
{
    WithVideoEncoder(friendlyName, [](CVideoCompressorFilter& encoder) { encoder.ShowAboutDialog(nullptr); });
}

// The state is both read and written: it is copied into the encoder first and overwritten with the
// encoder's state after the dialog. If the encoder cannot be created, the callback does not run
// and the caller's state keeps its value.
void UFilterUtils::PromptVideoSetting(const char* friendlyName, CHandle& state)
{
    WithVideoEncoder(
        friendlyName,
        [&](CVideoCompressorFilter& encoder) {
            encoder.ShowConfigDialog(nullptr);
            state = encoder.GetState();
        },
        &state);
}

// Asks the shared CDirectShowSystem instead of creating an encoder. Falls back to 1 when the
// system object is missing or does not find the name; 1 divides every size, so rounding to it
// changes nothing.
unsigned short UFilterUtils::GetVideoEncoderBlockSize(const char* friendlyName)
{
    CDirectShowSystem* system = CDirectShowSystem::sSystem;
    CVideoCompressor* compressor = system != nullptr ? system->FindVideoCompressor(friendlyName) : nullptr;
    return compressor != nullptr ? compressor->GetBlockSize() : 1;
}
