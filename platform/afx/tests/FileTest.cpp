/*
 * Exercises CFile on real files in a temporary folder: open modes, reads, writes, seeks, sharing
 * and the ownership of an attached handle. Paths come from Path, and files are mostly written
 * through a CFile in an inner scope, so the destructor has closed the handle before ReadAll opens
 * the same name again. Failures are expected as return values, with the cause left in a
 * CFileException when one is passed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <string>
#include <unistd.h>

#include "plat/afx.h"

#include "TempFolder.h"

namespace {

class CFileTest : public ::testing::Test {
protected:
    // gtest skips the test body after a fatal failure in SetUp, so no test runs with an empty
    // folder name.
    void SetUp() override { ASSERT_FALSE(m_dir.Dir().empty()); }
    std::string Path(const char* name) const { return m_dir.File(name); }

    // Returns a marker text on failure instead of asserting, so a file that cannot be opened shows
    // up as a mismatch in the caller's comparison.
    static std::string ReadAll(const std::string& path) {
        CFile f;
        if (!f.Open(path.c_str(), CFile::modeRead | CFile::shareDenyNone))
            return "<unreadable>";
        std::string text(f.GetLength(), '\0');
        UINT n = f.Read(text.data(), (UINT)text.size());
        // Cut to the count Read reported, so a short read leaves no zero bytes at the end of the
        // text.
        text.resize(n);
        return text;
    }

    TempFolder m_dir{"afxfile"};
};

TEST_F(CFileTest, WriteSeekReadRoundTrip) {
    std::string path = Path("data.bin");
    {
        CFile f;
        CFileException e;
        ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite, &e));
        EXPECT_EQ(e.m_cause, CFileException::none);
        EXPECT_TRUE(f.Write("hello world", 11));
        // A write of zero bytes succeeds and moves nothing: position and length are still 11
        // below.
        EXPECT_TRUE(f.Write("", 0));
        EXPECT_EQ(f.GetPosition(), 11u);
        EXPECT_EQ(f.GetLength(), 11u);
        EXPECT_STREQ((LPCTSTR)f.GetFilePath(), path.c_str());
        EXPECT_STREQ((LPCTSTR)f.GetFileName(), "data.bin");
        EXPECT_STREQ((LPCTSTR)f.GetFileTitle(), "data");
    }  // closed by the destructor
    EXPECT_EQ(ReadAll(path), "hello world");

    CFile f(path.c_str(), CFile::modeReadWrite);
    ASSERT_NE(f.m_hFile, CFile::hFileNull);
    EXPECT_EQ(f.Seek(6, CFile::begin), 6);
    EXPECT_TRUE(f.Write("WORLD", 5));
    // The write moved the position from 6 to 11, so five back is 6 again and the read returns what
    // was just written.
    EXPECT_EQ(f.Seek(-5, CFile::current), 6);
    // Zeroed and larger than the five bytes expected, so the text read into it is terminated.
    char buf[16] = {};
    EXPECT_EQ(f.Read(buf, sizeof buf), 5u);
    EXPECT_STREQ(buf, "WORLD");
    EXPECT_EQ(f.Read(buf, sizeof buf), 0u) << "at the end";
    // Offsets from the end are negative: 11 - 3 = 8.
    EXPECT_EQ(f.Seek(-3, CFile::end), 8);
    EXPECT_EQ(f.SeekToEnd(), 11u);
    f.SeekToBegin();
    EXPECT_EQ(f.GetPosition(), 0u);
    EXPECT_TRUE(f.SetLength(5));
    EXPECT_EQ(f.GetLength(), 5u);
    EXPECT_TRUE(f.Flush());
    f.Close();
    EXPECT_EQ(f.m_hFile, CFile::hFileNull);
    EXPECT_TRUE(f.GetFilePath().IsEmpty());
    EXPECT_EQ(ReadAll(path), "hello");
}

TEST_F(CFileTest, CreateTruncatesUnlessNoTruncate) {
    std::string path = Path("keep.txt");
    {
        CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        ASSERT_TRUE(f.Write("0123456789", 10));
    }
    {
        // With modeNoTruncate the ten bytes stay and writing starts at 0, so "ab" replaces only
        // the first two.
        CFile f(path.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite);
        ASSERT_NE(f.m_hFile, CFile::hFileNull);
        EXPECT_EQ(f.GetLength(), 10u);
        ASSERT_TRUE(f.Write("ab", 2));
    }
    EXPECT_EQ(ReadAll(path), "ab23456789");
    {
        CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        ASSERT_NE(f.m_hFile, CFile::hFileNull);
        EXPECT_EQ(f.GetLength(), 0u);
    }
    EXPECT_EQ(ReadAll(path), "");
    // Without modeCreate a missing file is not made.
    CFile missing;
    CFileException e;
    EXPECT_FALSE(missing.Open(Path("none.txt").c_str(), CFile::modeReadWrite | CFile::modeNoTruncate, &e));
    EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
    EXPECT_EQ(access(Path("none.txt").c_str(), F_OK), -1);
}

TEST_F(CFileTest, FailuresReturnInsteadOfThrowing) {
    CFile f;
    CFileException e;
    EXPECT_FALSE(f.Open(Path("missing/x.txt").c_str(), CFile::modeCreate | CFile::modeWrite, &e));
    EXPECT_NE(e.m_cause, CFileException::none);
    EXPECT_EQ(f.m_hFile, CFile::hFileNull);
    EXPECT_FALSE(f.Open(nullptr, CFile::modeRead, &e));
    EXPECT_EQ(e.m_cause, CFileException::badPath);
    EXPECT_FALSE(f.Open("", CFile::modeRead));

    // A file that is not open.
    char buf[4];
    EXPECT_EQ(f.Read(buf, 4), 0u);
    EXPECT_FALSE(f.Write("x", 1));
    EXPECT_EQ(f.Seek(0, CFile::begin), -1);
    EXPECT_EQ(f.GetLength(), 0u);
    EXPECT_EQ(f.GetPosition(), (DWORD)-1);
    EXPECT_FALSE(f.Flush());
    // Closing a file that is not open must do no harm, and the object must stay usable, since it
    // is opened again below.
    f.Close();

    std::string path = Path("ro.txt");
    {
        CFile w(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        ASSERT_TRUE(w.Write("abc", 3));
    }
    ASSERT_TRUE(f.Open(path.c_str(), CFile::modeRead));
    EXPECT_FALSE(f.Write("x", 1)) << "read-only handle";
    EXPECT_EQ(f.Seek(-10, CFile::begin), -1) << "before the start";
    EXPECT_EQ(f.GetPosition(), 0u) << "a failed seek keeps the position";
    EXPECT_EQ(f.Seek(0, 7), -1) << "unknown origin";
    // An object holds one handle. The second Open is refused instead of replacing it, which the
    // read at position 0 then confirms.
    EXPECT_FALSE(f.Open(path.c_str(), CFile::modeRead)) << "already open";
    EXPECT_EQ(f.Read(buf, 3), 3u) << "the first handle is still in use";
    EXPECT_EQ(std::string(buf, 3), "abc");
}

TEST_F(CFileTest, ShareModes) {
    std::string path = Path("shared.bin");
    CFile owner;
    ASSERT_TRUE(owner.Open(path.c_str(), CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive));
    CFile other;
    CFileException e;
    // Denying nothing does not help the second opener: the owner's exclusive mode decides.
    EXPECT_FALSE(other.Open(path.c_str(), CFile::modeRead | CFile::shareDenyNone, &e));
    EXPECT_EQ(e.m_cause, CFileException::sharingViolation);
    owner.Close();

    // No modeCreate here; the file is left from the first open. shareDenyWrite admits a reader but
    // refuses a second writer.
    ASSERT_TRUE(owner.Open(path.c_str(), CFile::modeWrite | CFile::shareDenyWrite));
    EXPECT_TRUE(other.Open(path.c_str(), CFile::modeRead | CFile::shareDenyNone));
    other.Close();
    EXPECT_FALSE(other.Open(path.c_str(), CFile::modeWrite | CFile::shareDenyNone));
    owner.Close();

    ASSERT_TRUE(owner.Open(path.c_str(), CFile::modeRead | CFile::shareDenyNone));
    EXPECT_TRUE(other.Open(path.c_str(), CFile::modeReadWrite | CFile::shareDenyNone));
}

TEST_F(CFileTest, AttachedHandleStaysOpen) {
    std::string path = Path("attached.txt");
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    {
        // Built from a handle, the CFile borrows it: its destructor leaves the handle open for the
        // WriteFile below.
        CFile f(h);
        EXPECT_TRUE(f.Write("xyz", 3));
    }
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(h, "!", 1, &written, nullptr)) << "the handle outlives the CFile";
    // The handle was created with share mode 0, so it must be closed before ReadAll can open the
    // file.
    CloseHandle(h);
    EXPECT_EQ(ReadAll(path), "xyz!");

    EXPECT_TRUE(CFile::Rename(path.c_str(), Path("moved.txt").c_str()));
    EXPECT_EQ(ReadAll(Path("moved.txt")), "xyz!");
    EXPECT_TRUE(CFile::Remove(Path("moved.txt").c_str()));
    EXPECT_FALSE(CFile::Remove(Path("moved.txt").c_str()));
}

}  // namespace
