// The file input chains on the real graph with the platform's sources and
// decoders and the registered modules: each file type opens with the
// decoder its candidate list picks, and the facts read match ffprobe's.
#include "ModuleTestSupport.h"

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
#include "zkengine/OutputFilters.h"
#include "zkengine/OwnFilterWrappers.h"
#include "zkengine/SourceWrappers.h"

using namespace enginetest;

namespace {

// What ffprobe tells of a file's first video and first audio stream.
struct Probe {
    int width = 0, height = 0;
    double frameRate = 0, aspect = 0;
    int sampleRate = 0, channels = 0, bits = 0;
    bool video = false, audio = false;
};

// Turns the fractions ffprobe prints into a number: "25/1" split at '/' gives 25, "4:3" split at
// ':' gives 1.333. Text without the separator is read as a plain number, so an empty string or
// "N/A" gives 0. A lower part that is zero or missing also gives 0 instead of a division by zero.
double Ratio(const std::string& text, char separator)
{
    size_t at = text.find(separator);
    if (at == std::string::npos)
        return std::atof(text.c_str());
    double below = std::atof(text.c_str() + at + 1);
    return below != 0 ? std::atof(text.substr(0, at).c_str()) / below : 0;
}

// Keeps the first stream of each kind; the two flags make later ones fall through. If the command
// prints nothing, the result keeps its defaults, with no video, no audio and zeros. The path is
// put between single quotes for the shell, so it must not contain one.
Probe ProbeFile(const std::string& path)
{
    Probe probe;
    // p=0 drops the section name and nk=0 keeps the keys, so each stream comes as one line such as
    // codec_type=audio|sample_rate=44100|channels=2.
    std::string out = RunCommand("ffprobe -v error -show_entries "
                                 "stream=codec_type,width,height,r_frame_rate,display_aspect_ratio,sample_rate,"
                                 "channels,bits_per_sample -of compact=p=0:nk=0 '" +
                                 path + "'");
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        // A new map for each line keeps the values of one stream out of the next. Asking for a key
        // the line lacks adds an empty string, which atoi turns into 0.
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
            // ffprobe gives 16 for pcm_s16le and 0 for codecs without a fixed sample size, such as
            // MP3. The first test relies on that 0 to expect the decoders' 16 bits instead.
            probe.bits = std::atoi(field["bits_per_sample"].c_str());
        }
    }
    return probe;
}

// The media files go into mFiles, which is new for each test because the fixture object is. The
// chains of one test share mGraph, so each has to leave it empty for the next.
class FileInputFiltersTest : public ModuleGraphTest {
protected:
    std::string Make(const std::string& name, const std::string& args)
    {
        return mediafiles::Make(mFiles, name, args);
    }

    TempFolder mFiles{"zkengine-files"};
};

const std::string kSine = mediafiles::kSine;
const std::string kPicture = mediafiles::kPicture;

// One file and what its chain must answer. A null decoder name means that no decoder filter may be
// present, which covers both a missing stream and one that needs no decoding.
struct FileCase {
    const char* name;
    std::string args;
    // Picks the chain, independently of the contents: the same wmv2 and wmav2 streams open as 4
    // with two decoders and as 12 with none.
    ESplitterType container;
    EVideoType video;   // the decoder choice after Create: 1 none, 0 uncompressed
    EAudioType audio;   // the same for audio
    const char* videoDecoder;
    const char* audioDecoder;
};

} // namespace

// Each row makes its file, opens it through the chain for its container and compares the facts
// with ffprobe's. The container matters as well as the codec: MP3 audio ends with decoder 4 inside
// an AVI (container 1) but with decoder 5 as a bare file (container 2).
TEST_F(FileInputFiltersTest, EachFileTypeOpensWithTheDecoderItsListPicks)
{
    const FileCase cases[] = {
        {"tone.wav", kSine, 5, 1, 0, nullptr, nullptr},
        {"tone.mp3", kSine + " -c:a libmp3lame", 2, 1, 5, nullptr, "MPEG Audio Decoder"},
        {"tone.ogg", kSine + " -c:a libvorbis", 1000, 1, 1002, nullptr, "Core Vorbis Decoder"},
        {"clip.avi", kPicture + " " + kSine + " -c:v mjpeg -c:a pcm_s16le", 1, 9, 0, "Mjpeg Decoder", nullptr},
        {"video.avi", kPicture + " -c:v mjpeg", 1, 9, 1, "Mjpeg Decoder", nullptr},
        {"divx.avi", kPicture + " " + kSine + " -c:v mpeg4 -vtag DX50 -c:a libmp3lame", 1, 1021,
         4, "ffd MPEG-4 Decoder", "MP3 Decoder"},
        {"clip.mpg", kPicture + " " + kSine + " -c:v mpeg1video -c:a mp2 -f mpeg", 2, 10, 5, "MPEG-1 Decoder",
         "MPEG Audio Decoder"},
        // The reader answers for video even without a video stream.
        {"tone.asf", kSine + " -c:a wmav2 -f asf", 4, 0, 6, nullptr, "WM Audio Decoder DMO"},
        {"clip.wmv", kPicture + " " + kSine + " -c:v wmv2 -c:a wmav2 -f asf", 4, 13, 6, "WM Video Decoder DMO",
         "WM Audio Decoder DMO"},
        // The stream handlers decode both streams themselves.
        {"handled.wmv", kPicture + " " + kSine + " -c:v wmv2 -c:a wmav2 -f asf", 12, 0, 0, nullptr, nullptr},
        {"handled.wma", kSine + " -c:a wmav2 -f asf", 12, 0, 0, nullptr, nullptr},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = Make(c.name, c.args);
        ASSERT_FALSE(path.empty());
        Probe probe = ProbeFile(path);
        // The two zeros leave both decoder choices to the chain, and the getters below tell what
        // it took. The chain comes back open and belongs to the caller; null means that it did not
        // open.
        std::unique_ptr<CFileInputFilters> chain(UFiltersUtils::TestFileInputFilters(&mGraph, path.c_str(),
                                                                                     c.container, 0, 0));
        ASSERT_NE(chain, nullptr);
        // A choice of 0 does not prove that there is a stream: tone.asf expects 0 for video here
        // and, as ffprobe finds no video in it, a null video pin further down.
        EXPECT_EQ(chain->GetVideoDecoderChoice(), c.video);
        EXPECT_EQ(chain->GetAudioDecoderChoice(), c.audio);
        if (c.videoDecoder != nullptr) {
            // An assertion and not an expectation, since the name is read through this pointer
            // next.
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
            // Both values are quotients, so they are compared with a tolerance: 29.97 would match
            // 30000/1001.
            EXPECT_NEAR(chain->GetFrameRate(), probe.frameRate, 0.01);
            EXPECT_NEAR(chain->GetAspectRatio(), probe.aspect, 0.01);
            ASSERT_NE(chain->GetVideoPin(), nullptr);
            // The pin must offer uncompressed video whatever the codec in the file, be it the
            // output of a decoder or, with container 12, of a chain that shows no decoder.
            EXPECT_TRUE(HasUncompressedVideoType(chain->GetVideoPin()));
        } else {
            EXPECT_EQ(chain->GetVideoPin(), nullptr);
        }
        if (probe.audio) {
            EXPECT_EQ(chain->GetSampleRate(), unsigned(probe.sampleRate));
            EXPECT_EQ(chain->GetChannelCount(), probe.channels);
            // Decoders deliver 16-bit PCM; a PCM file tells its own size.
            EXPECT_EQ(chain->GetBitsPerSample(), probe.bits != 0 ? probe.bits : 16);
            ASSERT_NE(chain->GetAudioPin(), nullptr);
            EXPECT_TRUE(HasPcmAudioType(chain->GetAudioPin()));
        } else {
            EXPECT_EQ(chain->GetAudioPin(), nullptr);
            EXPECT_EQ(chain->GetSampleRate(), 0u);
        }

        // Starts at -1 so that the 0 expected below can only come from the call.
        double seconds = -1;
        EXPECT_TRUE(chain->GetPosition(seconds));
        EXPECT_EQ(seconds, 0);
        // Disconnected first, then released. The next row uses the same graph, so a filter left
        // behind here would be counted there.
        chain->DisconnectFilters();
        chain->Release();
        EXPECT_EQ(FiltersInGraph(mGraph), 0);
    }
}

// Absent files, broken contents and an empty path must all end alike: no chain is returned and no
// filter stays in the graph.
TEST_F(FileInputFiltersTest, MissingOrDamagedFilesFailCleanly)
{
    std::string good = Make("good.wav", kSine);
    ASSERT_FALSE(good.empty());
    std::string damaged = mFiles / "damaged.wav";
    {
        // A RIFF header that promises a WAV file, then noise.
        std::ofstream out(damaged, std::ios::binary);
        // The length is passed because the text holds zero bytes that would end a C string: RIFF,
        // the size, WAVE and junk take 4 bytes each, 16 in all. The size field also says 16,
        // although 4096 more bytes follow, and the first chunk is not a format chunk.
        out.write("RIFF\x10\x00\x00\x00WAVEjunk", 16);
        // The noise is the same on each run: it starts 0, 138, 25, stays within 0 to 250 and
        // repeats after 251 bytes. The largest product, 4095 * 7919, is about 32 million and fits
        // an int.
        for (int i = 0; i < 4096; ++i)
            out.put(char(i * 7919 % 251));
    }
    std::string truncated = mFiles / "truncated.avi";
    {
        std::string avi = Make("whole.avi", kPicture + " -c:v mjpeg");
        ASSERT_FALSE(avi.empty());
        std::ifstream in(avi, std::ios::binary);
        // 64 bytes end inside the main header of an AVI file: 12 bytes for RIFF, 12 for the header
        // list and 8 before the 56-byte header body put its end at 88.
        std::string bytes(64, '\0');
        in.read(bytes.data(), 64);
        std::ofstream out(truncated, std::ios::binary);
        // Both streams close at the end of this block, so the bytes are written out before the
        // loop below opens the file.
        out.write(bytes.data(), 64);
    }
    struct Case {
        std::string path;
        ESplitterType container;
    };
    const Case cases[] = {
        {mFiles / "absent.wav", 5}, {mFiles / "absent.asf", 4}, {damaged, 5}, {truncated, 1}, {"", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(UFiltersUtils::TestFileInputFilters(&mGraph, c.path.c_str(), c.container, 0, 0), nullptr);
        EXPECT_EQ(FiltersInGraph(mGraph), 0);
    }

    // The caller keeps its chain when the run fails, and can open another
    // file with a new one.
    std::unique_ptr<CFileInputFilters> chain(UFiltersUtils::CreateFileInputFilters(&mGraph, 5));
    ASSERT_NE(chain, nullptr);
    // TestRun works on a chain the caller already owns, so a failure gives false instead of null.
    // The object stays usable and its getters still answer, here with a null audio pin.
    EXPECT_FALSE(UFiltersUtils::TestRun(chain.get(), damaged.c_str(), 0, 0));
    EXPECT_EQ(FiltersInGraph(mGraph), 0);
    EXPECT_EQ(chain->GetAudioPin(), nullptr);
    // The filters are released before reset deletes this chain and puts a new one in its place.
    chain->Release();
    chain.reset(UFiltersUtils::CreateFileInputFilters(&mGraph, 5));
    EXPECT_TRUE(UFiltersUtils::TestRun(chain.get(), good.c_str(), 0, 0));
    EXPECT_EQ(chain->GetSampleRate(), 44100u);
    EXPECT_FALSE(UFiltersUtils::TestRun(nullptr, good.c_str(), 0, 0));
}

TEST_F(FileInputFiltersTest, ContainerTypesWithoutAChainGiveNone)
{
    // 1002 shows that a splitter alone is not enough: the splitter factory makes a wrapper for
    // that type, yet there is no chain for it.
    for (ESplitterType type : {0, 8, 1002, 2100, -1})
        EXPECT_EQ(UFiltersUtils::CreateFileInputFilters(&mGraph, type), nullptr) << type;
    // The container type decides, not the file name: .wav does not lead to the WAV chain when the
    // type is 8.
    EXPECT_EQ(UFiltersUtils::TestFileInputFilters(&mGraph, "x.wav", 8, 0, 0), nullptr);
}

// As an argument, 0 lets the chain choose, 1 leaves the stream out, 2 passes it on undecoded and
// another number names one decoder. The remaining fields of a row are the expected outcome.
TEST_F(FileInputFiltersTest, ChoicesSteerEachStream)
{
    std::string avi = Make("clip.avi", kPicture + " " + kSine + " -c:v mjpeg -c:a libmp3lame");
    ASSERT_FALSE(avi.empty());
    struct Case {
        EVideoType video;
        EAudioType audio;
        bool opens;
        bool videoDecoder, audioDecoder;
        bool videoPin, audioPin;
        // The choices read back after the run. A 0 is replaced by the decoder found, so 0/1 ends
        // as 9/1. In the failing row 1/9999 the request stays as it was, while in 9999/0, where
        // the audio opens, the video choice becomes 1.
        EVideoType videoAfter;
        EAudioType audioAfter;
    };
    const Case cases[] = {
        // Audio alone: the video stream is never touched.
        {1, 0, true, false, true, false, true, 1, 4},
        {0, 1, true, true, false, true, false, 9, 1},
        // Passed on undecoded: the splitter's own pins.
        {2, 2, true, false, false, true, true, 2, 2},
        // A decoder named outright; a type without a decoder opens nothing.
        {9, 5, true, true, true, true, true, 9, 5},
        {1, 9999, false, false, false, false, false, 1, 9999},
        // A video stream no decoder takes is left out; the audio still opens.
        {9999, 0, true, false, true, false, true, 1, 4},
        {1, 1, false, false, false, false, false, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.video << "/" << c.audio);
        std::unique_ptr<CFileInputFilters> chain(UFiltersUtils::CreateFileInputFilters(&mGraph, 1));
        // Rows that fail go on to the checks below as well: their chain must show no decoder and
        // no pin, and releasing it must still leave the graph empty.
        ASSERT_EQ(UFiltersUtils::TestRun(chain.get(), avi.c_str(), c.video, c.audio), c.opens);
        EXPECT_EQ(chain->GetVideoDecoder() != nullptr, c.videoDecoder);
        EXPECT_EQ(chain->GetAudioDecoder() != nullptr, c.audioDecoder);
        EXPECT_EQ(chain->GetVideoPin() != nullptr, c.videoPin);
        EXPECT_EQ(chain->GetAudioPin() != nullptr, c.audioPin);
        EXPECT_EQ(chain->GetVideoDecoderChoice(), c.videoAfter);
        EXPECT_EQ(chain->GetAudioDecoderChoice(), c.audioAfter);
        if (c.video == 2) {
            EXPECT_FALSE(HasUncompressedVideoType(chain->GetVideoPin()));
            // Compared as pointers: it is the splitter's own pin object, with nothing in between.
            EXPECT_EQ(chain->GetVideoPin(), chain->GetSplitter()->GetVideoOutputPin());
        }
        chain->Release();
        EXPECT_EQ(FiltersInGraph(mGraph), 0);
    }

    // Decoding switched off hands the compressed streams on.
    std::unique_ptr<CFileInputFilters> chain(UFiltersUtils::CreateFileInputFilters(&mGraph, 1));
    // Both switches are set before the run, where the choices are 0; the outcome is that of the
    // 2/2 row above.
    chain->SetDecodeVideo(false);
    chain->SetDecodeAudio(false);
    ASSERT_TRUE(UFiltersUtils::TestRun(chain.get(), avi.c_str(), 0, 0));
    EXPECT_EQ(chain->GetVideoDecoder(), nullptr);
    EXPECT_EQ(chain->GetAudioDecoder(), nullptr);
    EXPECT_EQ(chain->GetVideoPin(), chain->GetSplitter()->GetVideoOutputPin());
    EXPECT_EQ(chain->GetAudioPin(), chain->GetSplitter()->GetAudioOutputPin());
    // The facts must be known without a decoder too, so here they describe the compressed streams.
    EXPECT_EQ(chain->GetWidth(), 160);
    EXPECT_EQ(chain->GetSampleRate(), 44100u);
    EXPECT_EQ(chain->GetChannelCount(), 2);
}

// Only candidate lists are built here, without opening a file. Their heads agree with the decoders
// chosen for real files: 9 for MJPG and 1021 for DX50.
TEST_F(FileInputFiltersTest, VideoCandidatesFollowTheSubtype)
{
    // Subtypes made from a four-character code differ only in Data1, so any such GUID serves as a
    // template. The first character goes into the lowest byte: "MJPG" gives 0x47504A4D. The code
    // must have at least four characters.
    auto fourcc = [](const char* code) {
        GUID id = MEDIASUBTYPE_YUY2;
        id.Data1 = MAKEFOURCC(code[0], code[1], code[2], code[3]);
        return id;
    };
    struct Case {
        const char* code;
        LONG first, last;
        int count;
    };
    // Letter case counts: dvsd starts with 5 and gives 14 candidates, DVSD starts with 3 and gives
    // 13.
    const Case cases[] = {
        {"DX50", 1021, 2020, 15}, {"DIV3", 1021, 2020, 15}, {"dvsd", 5, 2020, 14}, {"IV50", 8, 2020, 14},
        {"IV41", 7, 2020, 14},    {"MJPG", 9, 2020, 14},    {"XVID", 1021, 2020, 15}, {"DVSD", 3, 1021, 13},
    };
    CFileInputFilters chain(&mGraph);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        CPointerList list;
        chain.AddVideoCandidatesBySubtype(list, MEDIATYPE_Video, fourcc(c.code), FORMAT_VideoInfo);
        // Must hold before the last entry is read at count - 1.
        ASSERT_EQ(list.GetItemCount(), c.count);
        EXPECT_EQ(CFileInputFilters::CandidateAt(list, 0), c.first);
        EXPECT_EQ(CFileInputFilters::CandidateAt(list, c.count - 1), c.last);
    }
    CPointerList audio;
    // Null subtype and format are enough for this list. Its head, 4, is also what the AVI rows
    // with MP3 audio end up with.
    chain.AddCommonAudioCandidates(audio, MEDIATYPE_Audio, GUID_NULL, GUID_NULL);
    ASSERT_EQ(audio.GetItemCount(), 8);
    EXPECT_EQ(CFileInputFilters::CandidateAt(audio, 0), 4);
    EXPECT_EQ(CFileInputFilters::CandidateAt(audio, 7), 1030);
    // The base chain offers no candidates of its own and opens nothing.
    CPointerList none;
    chain.AddVideoCandidates(none, MEDIATYPE_Video, GUID_NULL, GUID_NULL);
    chain.AddAudioCandidates(none, MEDIATYPE_Audio, GUID_NULL, GUID_NULL);
    EXPECT_EQ(none.GetItemCount(), 0);
    EXPECT_FALSE(chain.Create());
    // With no file open, the aspect ratio is 4:3.
    EXPECT_DOUBLE_EQ(chain.GetAspectRatio(), 4.0 / 3.0);
}

TEST_F(FileInputFiltersTest, DvVideoInAviUsesTheDvDecoder)
{
    // The DV encoder takes only certain picture forms, and 720x576 at 25 frames in yuv420p is one
    // of them. The sound is resampled from 44100 to 48000, so the rate check below sees a value
    // that differs from the other files.
    std::string path = Make("dv.avi", "-f lavfi -i testsrc=size=720x576:rate=25:duration=1 " + kSine +
                                          " -c:v dvvideo -pix_fmt yuv420p -ar 48000 -c:a pcm_s16le");
    ASSERT_FALSE(path.empty());
    Probe probe = ProbeFile(path);
    std::unique_ptr<CFileInputFilters> chain(UFiltersUtils::TestFileInputFilters(&mGraph, path.c_str(), 1, 0, 0));
    ASSERT_NE(chain, nullptr);
    // The same decoder that heads the candidate list for dvsd.
    EXPECT_EQ(chain->GetVideoDecoderChoice(), 5);
    EXPECT_EQ(chain->GetWidth(), probe.width);
    EXPECT_EQ(chain->GetHeight(), probe.height);
    EXPECT_NEAR(chain->GetFrameRate(), 25.0, 0.01);
    EXPECT_EQ(chain->GetSampleRate(), 48000u);
    chain->Release();
}

TEST_F(FileInputFiltersTest, DecodedAudioPlaysIntoAWavFile)
{
    struct Case {
        const char* name;
        std::string args;
        ESplitterType container;
    };
    const Case cases[] = {
        {"tone.mp3", kSine + " -c:a libmp3lame", 2},
        {"tone.ogg", kSine + " -c:a libvorbis", 1000},
        {"tone.wma", kSine + " -c:a wmav2 -f asf", 4},
        {"clip.mpg", kPicture + " " + kSine + " -c:v mpeg1video -c:a mp2 -f mpeg", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = Make(c.name, c.args);
        ASSERT_FALSE(path.empty());
        // The whole name is kept, as in tone.mp3.wav, so rows that differ only in extension write
        // to different files.
        std::string out = mFiles / (std::string(c.name) + ".wav");
        {
            // Video choice 1 leaves out the picture of clip.mpg, so the writer gets sound alone.
            std::unique_ptr<CFileInputFilters> input(
                UFiltersUtils::TestFileInputFilters(&mGraph, path.c_str(), c.container, 1, 0));
            ASSERT_NE(input, nullptr);
            WavOutputChain output(&mGraph);
            // The path has to be set before Create, which fails without one.
            output.SetPath(out.c_str());
            ASSERT_TRUE(output.Create());
            ASSERT_TRUE(output.Connect(input->GetVideoPin(), input->GetAudioPin()));
            EXPECT_TRUE(RunToCompletion(mGraph));
            // Both sides are disconnected before either is released, and the file is measured only
            // after this block has ended and the chains are gone.
            output.Disconnect();
            input->DisconnectFilters();
            output.Release();
            input->Release();
            EXPECT_EQ(FiltersInGraph(mGraph), 0);
        }
        // One second of the stereo tone, give or take the codec's frames.
        EXPECT_NEAR(double(SoxFrames(out, 2, 2)), 44100.0, 4000.0);
        // The first five characters are compared because soxi ends its answer with a line break.
        EXPECT_EQ(RunCommand("soxi -r '" + out + "'").substr(0, 5), "44100");
        // The tone itself: sox's rough frequency of the decoded signal.
        std::string stat = RunCommand("sox '" + out + "' -n remix 1 stat 2>&1");
        size_t at = stat.find("Rough   frequency:");
        ASSERT_NE(at, std::string::npos) << stat;
        // 18 is the length of the label, 5 + 3 blanks + 10; atof skips the blanks before the
        // number.
        EXPECT_NEAR(std::atof(stat.c_str() + at + 18), 440.0, 10.0);
    }
}
