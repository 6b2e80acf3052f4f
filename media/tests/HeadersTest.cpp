// Every public header of zkmedia in one translation unit: they compile
// together, each standing on its own includes.
#include "zkmedia/AudioCaptureDetection.h"
#include "zkmedia/AudioCaptureSetting2.h"
#include "zkmedia/AudioCdBatch.h"
#include "zkmedia/AudioCdReader.h"
#include "zkmedia/AudioCdTrack.h"
#include "zkmedia/AudioCodec.h"
#include "zkmedia/AudioInfo.h"
#include "zkmedia/AudioInput.h"
#include "zkmedia/AudioReader.h"
#include "zkmedia/AudioSource.h"
#include "zkmedia/AudioType.h"
#include "zkmedia/AudioWriter.h"
#include "zkmedia/AudioWriterMonitor2.h"
#include "zkmedia/BatchFileNameMonitor.h"
#include "zkmedia/ConversionMediaFile.h"
#include "zkmedia/ConversionVideoFile.h"
#include "zkmedia/ConvertAudio.h"
#include "zkmedia/ConvertVideo.h"
#include "zkmedia/Duration.h"
#include "zkmedia/HotKey.h"
#include "zkmedia/ImageInfo.h"
#include "zkmedia/ImageReader.h"
#include "zkmedia/MediaBatch.h"
#include "zkmedia/MediaFile.h"
#include "zkmedia/MediaFileNameMonitor.h"
#include "zkmedia/MediaInfo.h"
#include "zkmedia/MediaObject.h"
#include "zkmedia/MediaTypes.h"
#include "zkmedia/PersistFile.h"
#include "zkmedia/PersistItemList.h"
#include "zkmedia/SaveFile.h"
#include "zkmedia/ScreenInput.h"
#include "zkmedia/ScreenRecorderSetting.h"
#include "zkmedia/SliceDuration.h"
#include "zkmedia/SliceVideo.h"
#include "zkmedia/SlideInfo.h"
#include "zkmedia/SlideShow.h"
#include "zkmedia/SlideShowMonitor.h"
#include "zkmedia/VideoCodec.h"
#include "zkmedia/VideoInfo.h"
#include "zkmedia/VideoInput.h"
#include "zkmedia/VideoOutput.h"
#include "zkmedia/VideoRecorder.h"
#include "zkmedia/VideoSource.h"
#include "zkmedia/VideoType.h"
#include "zkmedia/WmCodec.h"
#include "zkmedia/ZkMediaExport.h"

#include <gtest/gtest.h>

// The include list does most of the work here, at compile time: two headers that declare one name
// in conflicting ways stop the build before the body runs. The body then constructs two of the
// most derived classes, so that their constructors and ancestor codes are exercised as well.
TEST(MediaHeadersTest, EveryPublicHeaderCompilesWithTheOthers)
{
    CSlideShow show;
    CSliceVideo slicer;
    // IsInstanceOf answers for ancestors too, so a slide show accepts the code of the video
    // converter, its direct base.
    EXPECT_TRUE(show.IsInstanceOf(CConvertVideo::kType));
    // The writer is two steps above the slicer, with the video converter between them, so this
    // passes if the question travels past the direct base.
    EXPECT_TRUE(slicer.IsInstanceOf(CAudioWriter::kType));
}
