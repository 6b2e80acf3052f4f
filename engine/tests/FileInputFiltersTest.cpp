// The file input chains on the real graph with the platform's sources and
// decoders and the registered modules: each file type opens with the
// decoder its candidate list picks, and the facts read match ffprobe's.
#include "RegistrationTool.h"
#include "EngineTestSupport.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "../../filters/tests/Sox.h"
#include "../../platform/sources/tests/MediaFiles.h"
#include "zkengine/DirectShowGraph.h"
#include "zkengine/FileInputFilters.h"
#include "zkengine/FilterPin.h"
#include "zkengine/FilterWrappers.h"
#include "zkengine/SourceWrappers.h"

using namespace enginetest;

namespace {

int FiltersInGraph(CDirectShowGraph& graph)
{
    IEnumFilters* filters = nullptr;
    if (graph.GetGraph() == nullptr || FAILED(graph.GetGraph()->EnumFilters(&filters)))
        return -1;
    int count = 0;
    IBaseFilter* filter = nullptr;
    while (filters->Next(1, &filter, nullptr) == S_OK) {
        ++count;
        filter->Release();
    }
    filters->Release();
    return count;
}

// What ffprobe tells of a file's first video and first audio stream.
struct Probe {
    int width = 0, height = 0;
    double frameRate = 0, aspect = 0;
    int sampleRate = 0, channels = 0, bits = 0;
    bool video = false, audio = false;
};

double Ratio(const std::string& text, char separator)
{
    size_t at = text.find(separator);
    if (at == std::string::npos)
        return std::atof(text.c_str());
    double below = std::atof(text.c_str() + at + 1);
    return below != 0 ? std::atof(text.substr(0, at).c_str()) / below : 0;
}

Probe ProbeFile(const std::string& path)
{
    Probe probe;
    std::string out = RunCommand("ffprobe -v error -show_entries "
                                 "stream=codec_type,width,height,r_frame_rate,display_aspect_ratio,sample_rate,"
                                 "channels,bits_per_sample -of compact=p=0:nk=0 '" +
                                 path + "'");
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::map<std::string, std::string> field;
        std::istringstream parts(line);
        std::string part;
        while (std::getline(parts, part, '|')) {
            size_t eq = part.find('=');
            if (eq != std::string::npos)
                field[part.substr(0, eq)] = part.substr(eq + 1);
        }
        if (field["codec_type"] == "video" && !probe.video) {
            probe.video = true;
            probe.width = std::atoi(field["width"].c_str());
            probe.height = std::atoi(field["height"].c_str());
            probe.frameRate = Ratio(field["r_frame_rate"], '/');
            probe.aspect = Ratio(field["display_aspect_ratio"], ':');
        } else if (field["codec_type"] == "audio" && !probe.audio) {
            probe.audio = true;
            probe.sampleRate = std::atoi(field["sample_rate"].c_str());
            probe.channels = std::atoi(field["channels"].c_str());
            probe.bits = std::atoi(field["bits_per_sample"].c_str());
        }
    }
    return probe;
}

class FileInputFiltersTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_EQ(zktest::RegisterModule("libzkaudiofmt.so"), 0u);
        ASSERT_EQ(zktest::RegisterModule("libzksinks.so"), 0u);
        ASSERT_EQ(zktest::RegisterModule("libzktiming.so"), 0u);
        ASSERT_EQ(zktest::RegisterModule("libzkvideofx.so"), 0u);
        ASSERT_TRUE(mGraph.Create());
    }
    void TearDown() override
    {
        mGraph.Release();
        CoFreeUnusedLibraries();
        CDirectShowFilter::sPromptError = false;
        EngineTest::TearDown();
    }
    std::string Make(const std::string& name, const std::string& args)
    {
        return mediafiles::Make(mFiles, name, args);
    }

    TempFolder mFiles{"zkengine-files"};
    CDirectShowGraph mGraph;
};

const std::string kSine = mediafiles::kSine;
const std::string kPicture = mediafiles::kPicture;

struct FileCase {
    const char* name;
    std::string args;
    ESplitterType container;
    EVideoType video;   // the decoder choice after Create: 1 none, 0 uncompressed
    EAudioType audio;   // the same for audio
    const char* videoDecoder;
    const char* audioDecoder;
};

} // namespace

TEST_F(FileInputFiltersTest, EachFileTypeOpensWithTheDecoderItsListPicks)
{
    const FileCase cases[] = {
        {"tone.wav", kSine, 5, 1, 0, nullptr, nullptr},
        {"tone.mp3", kSine + " -c:a libmp3lame", 2, 1, 5, nullptr, "MPEG Audio Decoder"},
        {"tone.ogg", kSine + " -c:a libvorbis", 1000, 1, 1002, nullptr, "Core Vorbis Decoder"},
        {"clip.avi", kPicture + " " + kSine + " -c:v mjpeg -c:a pcm_s16le", 1, 9, 0, "Mjpeg Decoder", nullptr},
        {"divx.avi", kPicture + " " + kSine + " -c:v mpeg4 -vtag DX50 -c:a libmp3lame", 1, 1021,
         4, "ffd MPEG-4 Decoder", "MP3 Decoder"},
        {"clip.mpg", kPicture + " " + kSine + " -c:v mpeg1video -c:a mp2 -f mpeg", 2, 10, 5, "MPEG-1 Decoder",
         "MPEG Audio Decoder"},
        // The reader answers for video even without a video stream.
        {"tone.asf", kSine + " -c:a wmav2 -f asf", 4, 0, 6, nullptr, "WM Audio Decoder DMO"},
        {"clip.wmv", kPicture + " " + kSine + " -c:v wmv2 -c:a wmav2 -f asf", 4, 13, 6, "WM Video Decoder DMO",
         "WM Audio Decoder DMO"},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = Make(c.name, c.args);
        ASSERT_FALSE(path.empty());
        Probe probe = ProbeFile(path);
        std::unique_ptr<CFileInputFilters> chain(UFiltersUtils::TestFileInputFilters(&mGraph, path.c_str(),
                                                                                     c.container, 0, 0));
        ASSERT_NE(chain, nullptr);
        EXPECT_EQ(chain->GetVideoDecoderChoice(), c.video);
        EXPECT_EQ(chain->GetAudioDecoderChoice(), c.audio);
        if (c.videoDecoder != nullptr) {
            ASSERT_NE(chain->GetVideoDecoder(), nullptr);
            EXPECT_STREQ(chain->GetVideoDecoder()->GetName(), c.videoDecoder);
        } else {
            EXPECT_EQ(chain->GetVideoDecoder(), nullptr);
        }
        if (c.audioDecoder != nullptr) {
            ASSERT_NE(chain->GetAudioDecoder(), nullptr);
            EXPECT_STREQ(chain->GetAudioDecoder()->GetName(), c.audioDecoder);
        } else {
            EXPECT_EQ(chain->GetAudioDecoder(), nullptr);
        }

        // The facts, against ffprobe's.
        if (probe.video) {
            EXPECT_EQ(chain->GetWidth(), probe.width);
            EXPECT_EQ(chain->GetHeight(), probe.height);
            EXPECT_NEAR(chain->GetFrameRate(), probe.frameRate, 0.01);
            EXPECT_NEAR(chain->GetAspectRatio(), probe.aspect, 0.01);
            ASSERT_NE(chain->GetVideoPin(), nullptr);
            EXPECT_TRUE(HasUncompressedVideoType(chain->GetVideoPin()));
        } else {
            EXPECT_EQ(chain->GetVideoPin(), nullptr);
        }
        ASSERT_TRUE(probe.audio);
        EXPECT_EQ(chain->GetSampleRate(), unsigned(probe.sampleRate));
        EXPECT_EQ(chain->GetChannelCount(), probe.channels);
        // Decoders deliver 16-bit PCM; a PCM file tells its own size.
        EXPECT_EQ(chain->GetBitsPerSample(), probe.bits != 0 ? probe.bits : 16);
        ASSERT_NE(chain->GetAudioPin(), nullptr);
        EXPECT_TRUE(HasPcmAudioType(chain->GetAudioPin()));

        double seconds = -1;
        EXPECT_TRUE(chain->GetPosition(seconds));
        EXPECT_EQ(seconds, 0);
        chain->DisconnectFilters();
        chain->Release();
        EXPECT_EQ(FiltersInGraph(mGraph), 0);
    }
}
