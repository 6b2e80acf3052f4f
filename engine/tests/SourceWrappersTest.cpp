// The file sources on the platform's sources: a WAV file opened through
// the graph's own choice of source, and readers that fail cleanly.
#include "EngineTestSupport.h"

#include <cstdint>
#include <fstream>
#include <string>

#include "zkengine/DirectShowGraph.h"
#include "zkengine/SourceWrappers.h"

using namespace enginetest;

namespace {

// Writes the low bytes of value, least significant first, the order RIFF fields use whatever the
// machine's own order: Put(out, 8000, 4) gives 40 1f 00 00 in hex.
void Put(std::ofstream& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.put(char((value >> (8 * i)) & 0xff));
}

// A second of 8 kHz mono 16-bit silence.
void WriteWav(const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    // 8000 samples of 2 bytes. It has to agree with the rate and sample size written below.
    const uint32_t data = 16000;
    out.write("RIFF", 4);
    // The RIFF size counts what follows this field: 4 for "WAVE", 24 for the format chunk with its
    // header and 8 for the data header make 36, then the samples.
    Put(out, 36 + data, 4);
    out.write("WAVEfmt ", 8);
    Put(out, 16, 4);
    Put(out, 1, 2);
    Put(out, 1, 2);
    Put(out, 8000, 4);
    // Bytes per second: 8000 samples of 2 bytes.
    Put(out, 16000, 4);
    Put(out, 2, 2);
    Put(out, 16, 2);
    out.write("data", 4);
    Put(out, data, 4);
    for (uint32_t i = 0; i < data; ++i)
        out.put(0);
}

class SourceWrappersTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_TRUE(mGraph.Create());
    }
    void TearDown() override
    {
        // Wrappers are locals of the test bodies, so they are gone before the graph they point to
        // is released.
        mGraph.Release();
        // The flag is static and would carry over into the next test.
        CDirectShowFilter::sPromptError = false;
        EngineTest::TearDown();
    }
    TempFolder mFolder{"zkengine-sources"};
    CDirectShowGraph mGraph;
};

} // namespace

TEST_F(SourceWrappersTest, FileSourceOpensAWavFile)
{
    std::string path = mFolder.Path() + "tone.wav";
    WriteWav(path);
    CFileSourceWrapper source(&mGraph, "File");
    source.SetPath(path.c_str());
    ASSERT_TRUE(source.Create());
    EXPECT_NE(source.GetOutputPin()->GetPin(), nullptr);
    EXPECT_FALSE(source.Create()); // already bound
    source.Release();
    // Release must clear the filter pointer, so that nobody uses a filter the wrapper no longer
    // holds.
    EXPECT_EQ(source.GetFilter(), nullptr);
}

TEST_F(SourceWrappersTest, SourcesFailCleanly)
{
    CFileSourceWrapper missing(&mGraph, "File");
    missing.SetPath((mFolder.Path() + "missing.wav").c_str());
    EXPECT_FALSE(missing.Create());
    EXPECT_EQ(missing.GetFilter(), nullptr);

    // Without a graph, Create has to return false rather than use the null pointer.
    CFileSourceWrapper noGraph(nullptr, "File");
    EXPECT_FALSE(noGraph.Create());

    // The maker's reader is not provided here.
    CMediaFileReaderWrapper reader(&mGraph, "File");
    reader.SetPath((mFolder.Path() + "missing.avi").c_str());
    EXPECT_FALSE(reader.Create());
    EXPECT_EQ(reader.GetFilter(), nullptr);

    CWmAsfReaderWrapper asf(&mGraph, "File");
    asf.SetPath((mFolder.Path() + "missing.wmv").c_str());
    EXPECT_FALSE(asf.Create());
    EXPECT_EQ(asf.GetFilter(), nullptr);
}
