// The start-up of zkmedia: the meta class of every persisted class is
// defined here, each followed at once by its Initialize, in the designed
// order of registration (definitions in one translation unit are
// initialised in order). zkbase, which this library links, has built the
// meta-class list by then.
//
// The codes register in this order: 'cvmf', 'cvvf', 'mdfl', 'acdt'
// (CAudioCaptureDetection, before the CD track, so that the code creates
// it), 'acdd', 'acdt' (CD track), 'acoc', 'ainf', 'aipt', 'aurd', 'asrc',
// 'atyp', 'auwr', 'dura', 'hotk', 'iinf', 'imrd', 'mdif', 'pssf', 'svsf',
// 'sccp', 'sldu', 'slid', 'slsh', 'vcod', 'vinf', 'vipt', 'vout', 'vcap',
// 'vsrc', 'vtyp', 'wmcd', 'aubc', 'aucp', 'acdb', 'cvta', 'mtow', 'cvtv',
// 'mebc', 'hbzn', 'srcp', 'sliv', 'vibc', 'vmcp'. A class of that list
// that this library does not hold yet takes its place when it is added.

#include "zkmedia/AudioCaptureDetection.h"
#include "zkmedia/AudioCaptureSetting2.h"
#include "zkmedia/ConversionVideoFile.h"

CMetaClass CConversionMediaFile::sMetaClass;
bool CConversionMediaFile::sInitialized = CConversionMediaFile::Initialize();

CMetaClass CConversionVideoFile::sMetaClass;
bool CConversionVideoFile::sInitialized = CConversionVideoFile::Initialize();

CMetaClass CMediaFile::sMetaClass;
bool CMediaFile::sInitialized = CMediaFile::Initialize();

CMetaClass CAudioCaptureDetection::sMetaClass;
bool CAudioCaptureDetection::sInitialized = CAudioCaptureDetection::Initialize();

CMetaClass CAudioCodec::sMetaClass;
bool CAudioCodec::sInitialized = CAudioCodec::Initialize();

CMetaClass CAudioInfo::sMetaClass;
bool CAudioInfo::sInitialized = CAudioInfo::Initialize();

CMetaClass CAudioSource::sMetaClass;
bool CAudioSource::sInitialized = CAudioSource::Initialize();

CMetaClass CAudioType::sMetaClass;
bool CAudioType::sInitialized = CAudioType::Initialize();

CMetaClass CAudioWriter::sMetaClass;
bool CAudioWriter::sInitialized = CAudioWriter::Initialize();

CMetaClass CImageInfo::sMetaClass;
bool CImageInfo::sInitialized = CImageInfo::Initialize();

CMetaClass CMediaInfo::sMetaClass;
bool CMediaInfo::sInitialized = CMediaInfo::Initialize();

CMetaClass CPersistFile::sMetaClass;
bool CPersistFile::sInitialized = CPersistFile::Initialize();

CMetaClass CSaveFile::sMetaClass;
bool CSaveFile::sInitialized = CSaveFile::Initialize();

CMetaClass CVideoCodec::sMetaClass;
bool CVideoCodec::sInitialized = CVideoCodec::Initialize();

CMetaClass CVideoInfo::sMetaClass;
bool CVideoInfo::sInitialized = CVideoInfo::Initialize();

CMetaClass CVideoOutput::sMetaClass;
bool CVideoOutput::sInitialized = CVideoOutput::Initialize();

CMetaClass CVideoType::sMetaClass;
bool CVideoType::sInitialized = CVideoType::Initialize();

CMetaClass CWmCodec::sMetaClass;
bool CWmCodec::sInitialized = CWmCodec::Initialize();

CMetaClass CAudioCaptureSetting2::sMetaClass;
bool CAudioCaptureSetting2::sInitialized = CAudioCaptureSetting2::Initialize();
