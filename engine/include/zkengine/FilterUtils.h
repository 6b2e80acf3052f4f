// UFilterUtils: the wrapper factory. Each function maps a container or
// codec type to one wrapper row (name, CLSID, prompt kind, pin changes);
// a type without a row, or any alternative but 0, gives null.
//
// The rows of the other makers' filters are table entries of one generic
// class per family: their constructors differ only in the values a row
// fixes. Filters the platform does not provide fail in Create with the
// row's prompt.
#pragma once

#include "zkbase/Handle.h"
#include "zkengine/FilterWrappers.h"
#include "zkengine/ZkEngineExport.h"
#include "zkmedia/MediaTypes.h"

enum EPromptKind { kPromptNone = 0, kPromptOwn = 1, kPromptMicrosoft = 2 };

// The pin changes a row makes after its base built the pins.
enum EPinChange : unsigned {
    kPinsAsBuilt = 0,
    kStreamOutByTag = 1,          // "Stream Out": index -1, tag "Stream"
    kVideoPinsByTag = 2,          // "Video In" and "Video Out": tag "Video"
    kBothInputsAnyDynamic = 4,    // both inputs retyped any and dynamic
    kVideoInputAnyDynamic = 8,    // "Video In" retyped any and dynamic
    kAudioInputAny = 16,          // "Audio In" retyped any
};

struct ZKENGINE_API SFilterRow {
    const char* name;
    const char* clsid; // registry form
    EPromptKind prompt;
    bool dmo;
    unsigned pinChanges;
};

// A GUID from its registry form "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}";
// GUID_NULL for a malformed text.
ZKENGINE_API GUID GuidFromText(const char* text);

class ZKENGINE_API CSplitterWrapper : public CSplitterFilter {
public:
    CSplitterWrapper(CDirectShowGraph* graph, const SFilterRow& row);
};

class ZKENGINE_API CVideoDecoderWrapper : public CVideoDecoderFilter {
public:
    CVideoDecoderWrapper(CDirectShowGraph* graph, const SFilterRow& row);
};

class ZKENGINE_API CAudioDecoderWrapper : public CAudioDecoderFilter {
public:
    CAudioDecoderWrapper(CDirectShowGraph* graph, const SFilterRow& row);
};

class ZKENGINE_API CMultiplexerWrapper : public CMultiplexerFilter {
public:
    CMultiplexerWrapper(CDirectShowGraph* graph, const SFilterRow& row);
};

class CAudioCompressorFilter;
class CVideoCompressorFilter;

class ZKENGINE_API UFilterUtils {
public:
    UFilterUtils() = delete;

    static CSplitterFilter* CreateSplitter(CDirectShowGraph* graph, ESplitterType type, unsigned short alternative);
    static CMultiplexerFilter* CreateMultiplexer(CDirectShowGraph* graph, ESplitterType type,
                                                 unsigned short alternative);
    static CVideoDecoderFilter* CreateVideoDecoder(CDirectShowGraph* graph, EVideoType type,
                                                   unsigned short alternative);
    static CAudioDecoderFilter* CreateAudioDecoder(CDirectShowGraph* graph, EAudioType type,
                                                   unsigned short alternative);

    // An audio compressor named and keyed by its friendly name; the last
    // argument is not used.
    static CAudioCompressorFilter* CreateAudioEncoder(CDirectShowGraph* graph, const char* friendlyName,
                                                      unsigned short alternative);
    // A video compressor named and keyed by its friendly name.
    static CVideoCompressorFilter* CreateVideoEncoder(CDirectShowGraph* graph, const char* friendlyName,
                                                      unsigned short alternative);

    // A video compressor's own dialogs, on an encoder made without a graph
    // for the call. Both queries are false when it cannot be created; the
    // settings dialog edits `state` (the codec's saved state) in place and
    // leaves it alone when the encoder cannot be created.
    static bool HasAboutDialog(const char* friendlyName);
    static bool HasSettingDialog(const char* friendlyName);
    static void PromptVideoAbout(const char* friendlyName);
    static void PromptVideoSetting(const char* friendlyName, CHandle& state);
    // The catalogue's block size of the compressor; 1 when it is not listed.
    static unsigned short GetVideoEncoderBlockSize(const char* friendlyName);

    // The rows by name (the first row of that name), for the chains that
    // create a wrapper by its name; null when none.
    static const SFilterRow* FindSplitterRow(const char* name);
    static const SFilterRow* FindVideoDecoderRow(const char* name);
    static const SFilterRow* FindAudioDecoderRow(const char* name);
    static const SFilterRow* FindMultiplexerRow(const char* name);
};
