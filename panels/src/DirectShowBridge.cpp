/*
 * Copies media settings into the engine administrators that carry them out. The overloads nest: a
 * capture setting applies its writer part and its audio source, the writer applies its type and
 * output file, and the type applies both codecs. Data flows one way, and nothing is read back from
 * an administrator.
 */
#include "zkpanels/DirectShowBridge.h"

#include "zkengine/AudioRecordingAdministrator.h"
#include "zkmedia/AudioCaptureSetting2.h"

void UDirectShowBridge::Apply(CSaveFile& file, CAudioWriterAdministrator& administrator)
{
    administrator.SetFilePath(file.GetFilePath());
    administrator.SetSameDirectory(file.GetSameDirectory());
    administrator.SetFileReplace(file.GetFileReplace());
}

void UDirectShowBridge::Apply(CAudioCodec& codec, CAudioWriterAdministrator& administrator)
{
    administrator.SetAudioCodecDisplayName(codec.GetDisplayName());
    // The sample rate, channel count and bit depth below are passed on even when this flag is set.
    administrator.SetUseOriginal(codec.GetKeepInfo());
    administrator.SetSampleRate(codec.GetSampleRate());
    administrator.SetChannelCount(codec.GetChannelCount());
    administrator.SetBitsPerSample(codec.GetBitsPerSample());
    administrator.SetAudioBitrate(codec.GetBitrate());
}

void UDirectShowBridge::Apply(CWmCodec& codec, CAudioWriterAdministrator& administrator)
{
    administrator.SetProfile(codec.GetProfile());
}

void UDirectShowBridge::Apply(CAudioType& type, CAudioWriterAdministrator& administrator)
{
    administrator.SetSplitterType(type.GetSplitterType());
    // Both codec groups are copied whatever the splitter type is, so no choice between them is
    // made here.
    Apply(type.GetAudioCodec(), administrator);
    Apply(type.GetWmCodec(), administrator);
}

void UDirectShowBridge::Apply(CAudioWriter& writer, CAudioWriterAdministrator& administrator)
{
    Apply(writer.GetAudioType(), administrator);
    Apply(writer.GetOutputFile(), administrator);
}

void UDirectShowBridge::Apply(CAudioSource& source, CAudioRecordingAdministrator& administrator)
{
    administrator.SetAudioSource(source.GetDevice());
    administrator.SetAudioConnector(source.GetConnector());
    administrator.SetVolume(source.GetAutoVolume(), source.GetVolume());
}

void UDirectShowBridge::Apply(CAudioCaptureSetting2& setting, CAudioRecordingAdministrator& administrator)
{
    // The cast selects the CAudioWriter overload. Without it the call would match this very
    // function and recurse without end.
    Apply(static_cast<CAudioWriter&>(setting), administrator);
    Apply(setting.GetAudioSource(), administrator);
}
