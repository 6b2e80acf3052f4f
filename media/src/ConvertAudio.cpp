/*
 * Joins an input file and its media input to the output side inherited from CAudioWriter, giving a
 * complete conversion job in one record. CConvertAudioToMp3 is the same job with MP3 output preset
 * in its constructor.
 */
#include "zkmedia/ConvertAudio.h"

#include "ConvertAudioToMp3.h"
#include "Property.h"

ZKMEDIA_PERSIST_IMPLEMENT(CConvertAudio)

CConvertAudio::CConvertAudio() = default;

CConvertAudio::CConvertAudio(const CConvertAudio& other)
    : CAudioWriter(other), mInputFile(other.mInputFile), mVideoInput(other.mVideoInput)
{
}

CConvertAudio::~CConvertAudio() = default;

CConvertAudio& CConvertAudio::operator=(const CConvertAudio& other)
{
    CAudioWriter::operator=(other);
    mInputFile = other.mInputFile;
    mVideoInput = other.mVideoInput;
    return *this;
}

bool CConvertAudio::IsInstanceOf(LONG type)
{
    return type == kType || type == CAudioWriter::kType || CPersistObject::IsInstanceOf(type);
}

void CConvertAudio::Clean()
{
    CAudioWriter::Clean();
    mInputFile.Clean();
    mVideoInput.Clean();
}

void CConvertAudio::SaveSelf(CPersistStorage& storage)
{
    CAudioWriter::SaveSelf(storage);
    mInputFile.Save(storage);
    mVideoInput.Save(storage);
}

void CConvertAudio::LoadSelf(CPersistStorage& storage)
{
    // The base reads its part first and handles the older output-file layout there, so the input
    // members follow in either case.
    CAudioWriter::LoadSelf(storage);
    mInputFile.Load(storage);
    mVideoInput.Load(storage);
}

ZKMEDIA_PERSIST_IMPLEMENT(CConvertAudioToMp3)

CConvertAudioToMp3::CConvertAudioToMp3()
{
    // Splitter and codec are set as a pair: MP3 is also what CAudioWriterMonitor2 selects for
    // kSplitterMpeg1, so attaching it leaves the audio type unchanged.
    mVideoType.SetSplitterType(kSplitterMpeg1);
    CAudioCodec& codec = mVideoType.GetAudioCodec();
    codec.SetAudioType(kAudioTypeMp3);
    codec.SetSampleRate(44100);
    codec.SetChannelCount(2);
    codec.SetBitsPerSample(16);
}

CConvertAudioToMp3::~CConvertAudioToMp3() = default;

bool CConvertAudioToMp3::IsInstanceOf(LONG type)
{
    return type == kType || CConvertAudio::IsInstanceOf(type);
}
