// The start-up of zkmedia: the meta class of every persisted class is
// defined here, each followed at once by its Initialize, in the designed
// order of registration (definitions in one translation unit are
// initialised in order). zkbase, which this library links, has built the
// meta-class list by then.
//
// The codes register in this order: 'cvmf', 'cvvf', 'mdfl', 'acdt', 'acdd',
// 'acdt', 'acoc', 'ainf', 'aipt', 'aurd', 'asrc', 'atyp', 'auwr', 'dura',
// 'hotk', 'iinf', 'imrd', 'mdif', 'pssf', 'svsf', 'sccp', 'sldu', 'slid',
// 'slsh', 'vcod', 'vinf', 'vipt', 'vout', 'vcap', 'vsrc', 'vtyp', 'wmcd',
// 'aubc', 'aucp', 'acdb', 'cvta', 'mtow', 'cvtv', 'mebc', 'hbzn', 'srcp',
// 'sliv', 'vibc', 'vmcp'.
// 'acdt' comes twice: CAudioCaptureDetection first, so that the code makes
// it, then the CD track.

#include "ConvertAudioToMp3.h"
#include "MediaSaveSetting.h"
#include "zkmedia/AudioCaptureDetection.h"
#include "zkmedia/AudioCaptureSetting2.h"
#include "zkmedia/AudioCdBatch.h"
#include "zkmedia/ConversionVideoFile.h"
#include "zkmedia/ConvertVideo.h"
#include "zkmedia/HotKey.h"
#include "zkmedia/ImageReader.h"
#include "zkmedia/MediaBatch.h"
#include "zkmedia/ScreenRecorderSetting.h"
#include "zkmedia/SliceVideo.h"
#include "zkmedia/SlideShow.h"
#include "zkmedia/VideoRecorder.h"

CMetaClass CConversionMediaFile::sMetaClass;
bool CConversionMediaFile::sInitialized = CConversionMediaFile::Initialize();

CMetaClass CConversionVideoFile::sMetaClass;
bool CConversionVideoFile::sInitialized = CConversionVideoFile::Initialize();

CMetaClass CMediaFile::sMetaClass;
bool CMediaFile::sInitialized = CMediaFile::Initialize();

CMetaClass CAudioCaptureDetection::sMetaClass;
bool CAudioCaptureDetection::sInitialized = CAudioCaptureDetection::Initialize();

CMetaClass CAudioCdReader::sMetaClass;
bool CAudioCdReader::sInitialized = CAudioCdReader::Initialize();

CMetaClass CAudioCdTrack::sMetaClass;
bool CAudioCdTrack::sInitialized = CAudioCdTrack::Initialize();

CMetaClass CAudioCodec::sMetaClass;
bool CAudioCodec::sInitialized = CAudioCodec::Initialize();

CMetaClass CAudioInfo::sMetaClass;
bool CAudioInfo::sInitialized = CAudioInfo::Initialize();

CMetaClass CAudioInput::sMetaClass;
bool CAudioInput::sInitialized = CAudioInput::Initialize();

CMetaClass CAudioReader::sMetaClass;
bool CAudioReader::sInitialized = CAudioReader::Initialize();

CMetaClass CAudioSource::sMetaClass;
bool CAudioSource::sInitialized = CAudioSource::Initialize();

CMetaClass CAudioType::sMetaClass;
bool CAudioType::sInitialized = CAudioType::Initialize();

CMetaClass CAudioWriter::sMetaClass;
bool CAudioWriter::sInitialized = CAudioWriter::Initialize();

CMetaClass CDuration::sMetaClass;
bool CDuration::sInitialized = CDuration::Initialize();

CMetaClass CHotKey::sMetaClass;
bool CHotKey::sInitialized = CHotKey::Initialize();

CMetaClass CImageInfo::sMetaClass;
bool CImageInfo::sInitialized = CImageInfo::Initialize();

CMetaClass CImageReader::sMetaClass;
bool CImageReader::sInitialized = CImageReader::Initialize();

CMetaClass CMediaInfo::sMetaClass;
bool CMediaInfo::sInitialized = CMediaInfo::Initialize();

CMetaClass CPersistFile::sMetaClass;
bool CPersistFile::sInitialized = CPersistFile::Initialize();

CMetaClass CSaveFile::sMetaClass;
bool CSaveFile::sInitialized = CSaveFile::Initialize();

CMetaClass CScreenInput::sMetaClass;
bool CScreenInput::sInitialized = CScreenInput::Initialize();

CMetaClass CSliceDuration::sMetaClass;
bool CSliceDuration::sInitialized = CSliceDuration::Initialize();

CMetaClass CSlideInfo::sMetaClass;
bool CSlideInfo::sInitialized = CSlideInfo::Initialize();

CMetaClass CSlideShow::sMetaClass;
bool CSlideShow::sInitialized = CSlideShow::Initialize();

CMetaClass CVideoCodec::sMetaClass;
bool CVideoCodec::sInitialized = CVideoCodec::Initialize();

CMetaClass CVideoInfo::sMetaClass;
bool CVideoInfo::sInitialized = CVideoInfo::Initialize();

CMetaClass CVideoInput::sMetaClass;
bool CVideoInput::sInitialized = CVideoInput::Initialize();

CMetaClass CVideoOutput::sMetaClass;
bool CVideoOutput::sInitialized = CVideoOutput::Initialize();

CMetaClass CVideoRecorder::sMetaClass;
bool CVideoRecorder::sInitialized = CVideoRecorder::Initialize();

CMetaClass CVideoSource::sMetaClass;
bool CVideoSource::sInitialized = CVideoSource::Initialize();

CMetaClass CVideoType::sMetaClass;
bool CVideoType::sInitialized = CVideoType::Initialize();

CMetaClass CWmCodec::sMetaClass;
bool CWmCodec::sInitialized = CWmCodec::Initialize();

CMetaClass CAudioBatch::sMetaClass;
bool CAudioBatch::sInitialized = CAudioBatch::Initialize();

CMetaClass CAudioCaptureSetting2::sMetaClass;
bool CAudioCaptureSetting2::sInitialized = CAudioCaptureSetting2::Initialize();

CMetaClass CAudioCdBatch::sMetaClass;
bool CAudioCdBatch::sInitialized = CAudioCdBatch::Initialize();

CMetaClass CConvertAudio::sMetaClass;
bool CConvertAudio::sInitialized = CConvertAudio::Initialize();

CMetaClass CConvertAudioToMp3::sMetaClass;
bool CConvertAudioToMp3::sInitialized = CConvertAudioToMp3::Initialize();

CMetaClass CConvertVideo::sMetaClass;
bool CConvertVideo::sInitialized = CConvertVideo::Initialize();

CMetaClass CMediaBatch::sMetaClass;
bool CMediaBatch::sInitialized = CMediaBatch::Initialize();

CMetaClass CMediaSaveSetting::sMetaClass;
bool CMediaSaveSetting::sInitialized = CMediaSaveSetting::Initialize();

CMetaClass CScreenRecorderSetting::sMetaClass;
bool CScreenRecorderSetting::sInitialized = CScreenRecorderSetting::Initialize();

CMetaClass CSliceVideo::sMetaClass;
bool CSliceVideo::sInitialized = CSliceVideo::Initialize();

CMetaClass CVideoBatch::sMetaClass;
bool CVideoBatch::sInitialized = CVideoBatch::Initialize();

CMetaClass CVideoMotionCapture::sMetaClass;
bool CVideoMotionCapture::sInitialized = CVideoMotionCapture::Initialize();
