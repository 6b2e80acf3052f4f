#pragma once

#include "zkmedia/ZkMediaExport.h"

// The enumerations of the media model. They are stored and passed as LONG
// and never range-checked here; the values below are the ones the rest of
// the system gives meaning to.

// Container of a media file (the engine picks its demultiplexer by it).
using ESplitterType = LONG;
enum : LONG {
    kSplitterAvi = 1,
    kSplitterMpeg1 = 2, // as an audio output: the MP3 file
    kSplitterMpeg2 = 3,
    kSplitterWindowsMedia = 4,
    kSplitterWav = 5,
    kSplitterQuickTime = 6,
    kSplitterRealMedia = 7,
    kSplitterDvCamcorder = 8,
    kSplitterAnalogVideo = 9,
    kSplitterMidi = 10,
    kSplitterMod = 11,
    kSplitterMpeg2Demultiplexed = 14,
    kSplitterDvFile = 15,
    kSplitterAiff = 16,
    kSplitterMp4 = 17,
    kSplitterOgg = 1000,
    kSplitterAc3 = 1001,
    kSplitterOpenMg = 1002,
    kSplitterDivX = 2000,
    kSplitterXviD = 2001,
    kSplitter3gpp = 2002,
    kSplitterAnimatedGif = 2003,
    kSplitterMatroska = 2010,
    kSplitterImageFiles = 2100,
    kSplitterSwf = 2101,
};

// Audio coding; 0 means not set.
using EAudioType = LONG;
enum : LONG {
    kAudioTypeNotSet = 0,
    kAudioTypeNone = 1, // an input that has no audio
    kAudioTypePcm = 2,
    kAudioTypeMp3 = 4,
    kAudioTypeMpegAudio = 5,
    kAudioTypeWindowsMedia = 6,
    kAudioTypeWindowsMediaSpeech = 7,
    kAudioTypeAcm = 8,
    kAudioTypeALaw = 9,
    kAudioTypeULaw = 10,
    kAudioTypeTrueSpeech = 11,
    kAudioTypeAdpcm = 12,
    kAudioTypeG7231 = 13,
    kAudioTypeMobileVoice = 14,
    kAudioTypeWindowsMediaV2 = 15,
    kAudioTypeAcelp = 16,
    kAudioTypeVorbis = 1000,
    kAudioTypeAc3 = 1001,
    kAudioTypeVorbisSecondDecoder = 1002,
};

// Video coding; 0 means not set.
using EVideoType = LONG;
enum : LONG {
    kVideoTypeNotSet = 0,
    kVideoTypeNone = 1, // an input that has no video
    kVideoTypeAviDecompression = 3,
    kVideoTypeDivX = 4,
    kVideoTypeDv = 5,
    kVideoTypeIndeo32 = 6,
    kVideoTypeIndeo45 = 7,
    kVideoTypeIndeo510 = 8,
    kVideoTypeMotionJpeg = 9,
    kVideoTypeMpeg1 = 10,
    kVideoTypeMpeg2 = 11,
    kVideoTypeMpeg4 = 12,
    kVideoTypeWindowsMedia = 13,
    kVideoTypeCinepak = 14,
    kVideoTypeRle = 15,
    kVideoTypeVideo1 = 16,
    kVideoTypeScreenCapture = 1010,
};

// What happens when the output file exists already.
using EFileReplace = LONG;
enum : LONG {
    kFileReplaceAsk = 0,
    kFileReplaceOverwrite = 1,
    kFileReplaceFreeName = 2,
};

// How an output picture's size is chosen.
using ESizeType = LONG;
enum : LONG {
    kSizeFree = 0,          // the engine rounds it to the compressor's block
    kSizeCompressorFixed = 1, // the fixed sizes of a compressor without block size
    kSizeDv = 2,
};

// Disc standards and television systems of CVideoOutput::ShortCut.
using EDiscType = LONG;
enum : LONG {
    kDiscDvd = 1,
    kDiscSvcd = 2,
    kDiscVcd = 3,
    kDiscFullD1 = 4,
};
using ETvType = LONG;
enum : LONG {
    kTvNtsc = 0, // the 480-line sizes at 29.97 frames per second
    kTvPal = 1,  // any other value: the 576-line sizes at 25
};

// The outcome of a capture test; not interpreted anywhere.
using ETestStatus = LONG;

// A codec display name that copies the stream without re-encoding.
inline constexpr const char kPassThroughCodecName[] = "*";
