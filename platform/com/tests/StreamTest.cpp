/*
 * Exercises the memory stream made by CreateStreamOnHGlobal through its IStream interface: growth,
 * seeking, cloning, copying and rejected arguments. The fixture gives each test a fresh stream and
 * expects the release in TearDown to drop the last reference. Reads and writes start at the
 * stream's current seek pointer and move it on, so the tests rewind before they read data back
 * through ReadAll.
 */
#include "plat/com.h"

#include <gtest/gtest.h>

#include <string>

namespace {

LARGE_INTEGER Move(LONGLONG by)
{
    LARGE_INTEGER l;
    l.QuadPart = by;
    return l;
}

// Reads from the current seek pointer, not from the start. The buffer is cut to the count that
// Read reports, so a short read gives a shorter string and a count left at 0 gives an empty one.
std::string ReadAll(IStream* stream, ULONG most)
{
    std::string data(most, '\0');
    ULONG got = 0;
    stream->Read(data.data(), most, &got);
    data.resize(got);
    return data;
}

class StreamTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &mStream), S_OK); }
    void TearDown() override
    {
        // TearDown also runs when the assertion in SetUp fails, and then there may be no stream to
        // release.
        if (mStream) {
            EXPECT_EQ(mStream->Release(), 0u);
        }
    }
    IStream* mStream = nullptr;
};

TEST_F(StreamTest, WritesReadsAndSeeksOverGrowingMemory)
{
    ULONG written = 0;
    ASSERT_EQ(mStream->Write("RIFF....WAVE", 12, &written), S_OK);
    EXPECT_EQ(written, 12u);
    ULARGE_INTEGER at;
    ASSERT_EQ(mStream->Seek(Move(4), STREAM_SEEK_SET, &at), S_OK);
    EXPECT_EQ(at.QuadPart, 4u);
    // Replaces the four dots at offsets 4 to 7 in place, so the length stays 12. The expected
    // string below needs its explicit length because of the embedded zero bytes.
    ASSERT_EQ(mStream->Write("\x24\x00\x00\x00", 4, nullptr), S_OK);
    mStream->Seek(Move(0), STREAM_SEEK_SET, nullptr);
    EXPECT_EQ(ReadAll(mStream, 100), std::string("RIFF\x24\0\0\0WAVE", 12)) << "a short read answers what is there";

    // Starts at a nonzero value so that the 0 expected below proves that Read stored a count.
    ULONG got = 7;
    char byte;
    EXPECT_EQ(mStream->Read(&byte, 1, &got), S_FALSE);
    EXPECT_EQ(got, 0u);

    // Four bytes past the end of 12 is 16; the one-byte write there makes the size 17.
    ASSERT_EQ(mStream->Seek(Move(4), STREAM_SEEK_END, &at), S_OK);
    EXPECT_EQ(at.QuadPart, 16u);
    ASSERT_EQ(mStream->Write("x", 1, nullptr), S_OK);
    STATSTG stat;
    ASSERT_EQ(mStream->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.type, (DWORD)STGTY_STREAM);
    EXPECT_EQ(stat.cbSize.QuadPart, 17u);
    // From 17 back to 12: the read covers the gap at offsets 12 to 15 and the "x" at 16.
    mStream->Seek(Move(-5), STREAM_SEEK_CUR, nullptr);
    EXPECT_EQ(ReadAll(mStream, 5), std::string("\0\0\0\0x", 5)) << "a gap reads as zeros";

    EXPECT_EQ(mStream->Seek(Move(-1), STREAM_SEEK_SET, &at), STG_E_INVALIDFUNCTION);
    EXPECT_EQ(mStream->Seek(Move(0), 7, nullptr), STG_E_INVALIDFUNCTION);
}

TEST_F(StreamTest, ClonesShareTheDataWithASeekPointerOfTheirOwn)
{
    mStream->Write("abcdef", 6, nullptr);
    IStream* clone = nullptr;
    ASSERT_EQ(mStream->Clone(&clone), S_OK);
    EXPECT_EQ(ReadAll(clone, 10), "") << "the clone starts where the stream was";
    clone->Seek(Move(0), STREAM_SEEK_SET, nullptr);
    mStream->Seek(Move(0), STREAM_SEEK_SET, nullptr);
    // Overwrites through the original while the clone stays at offset 0, so the clone's read shows
    // both the shared bytes and the separate pointer.
    mStream->Write("XY", 2, nullptr);
    EXPECT_EQ(ReadAll(clone, 3), "XYc");

    ULARGE_INTEGER size;
    size.QuadPart = 3;
    ASSERT_EQ(mStream->SetSize(size), S_OK);
    clone->Seek(Move(0), STREAM_SEEK_SET, nullptr);
    EXPECT_EQ(ReadAll(clone, 10), "XYc");
    EXPECT_EQ(clone->Release(), 0u);
}

TEST_F(StreamTest, CopiesIntoAnotherStream)
{
    std::string data(50000, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7);
    mStream->Write(data.data(), static_cast<ULONG>(data.size()), nullptr);
    mStream->Seek(Move(10), STREAM_SEEK_SET, nullptr);
    IStream* target = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &target), S_OK);
    ULARGE_INTEGER cb, read, written;
    // More than the 49990 bytes left after offset 10, so the copy has to end at the end of the
    // data.
    cb.QuadPart = 1000000;
    ASSERT_EQ(mStream->CopyTo(target, cb, &read, &written), S_OK);
    EXPECT_EQ(read.QuadPart, data.size() - 10);
    EXPECT_EQ(written.QuadPart, data.size() - 10);
    target->Seek(Move(0), STREAM_SEEK_SET, nullptr);
    EXPECT_EQ(ReadAll(target, 60000), data.substr(10));
    EXPECT_EQ(target->Release(), 0u);

    ISequentialStream* sequential = nullptr;
    ASSERT_EQ(mStream->QueryInterface(IID_ISequentialStream, reinterpret_cast<void**>(&sequential)), S_OK);
    sequential->Release();
    IStream* other = nullptr;
    EXPECT_EQ(CreateStreamOnHGlobal(reinterpret_cast<HGLOBAL>(1), TRUE, &other), E_INVALIDARG);
    EXPECT_EQ(other, nullptr);
}

} // namespace
