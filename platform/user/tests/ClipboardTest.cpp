/*
 * Checks global memory blocks and the clipboard that passes them around. The first test fixes how
 * handles, lock counts, resizing and freeing behave, because the clipboard tests then hand over
 * moveable blocks made by one helper. A writer opens the clipboard, empties it to become its
 * owner, sets data and closes; a reader opens it afterwards and borrows the block. The remaining
 * tests show that a second thread is kept out while the clipboard is open, and that text stored as
 * bytes or as UTF-16 can be read in the other form.
 */
#include "UserTestSupport.h"

#include <cstring>
#include <thread>

namespace {

using ClipboardTest = UserTest;

// Copies `size` bytes into a new moveable block and leaves it unlocked, ready for
// SetClipboardData. For text the size must include the terminator, which is why callers pass
// sizeof of the array.
HGLOBAL Block(const void* data, size_t size)
{
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(mem), data, size);
    GlobalUnlock(mem);
    return mem;
}

TEST_F(ClipboardTest, MoveableMemoryCountsItsLocks)
{
    HGLOBAL mem = GlobalAlloc(GHND, 64);
    ASSERT_NE(mem, nullptr);
    EXPECT_EQ(GlobalSize(mem), 64u);
    auto* p = static_cast<BYTE*>(GlobalLock(mem));
    ASSERT_NE(p, nullptr);
    // A moveable block's handle is not its address, so the bytes are reachable only through
    // GlobalLock.
    EXPECT_NE(static_cast<void*>(p), mem);
    EXPECT_EQ(p[63], 0); // zeroed
    EXPECT_EQ(GlobalLock(mem), p);
    // The low byte of the flags is the lock count: two locks so far, so 2.
    EXPECT_EQ(GlobalFlags(mem) & 0xFF, 2u);
    EXPECT_EQ(GlobalHandle(p), mem);
    EXPECT_TRUE(GlobalUnlock(mem));
    // Dropping the last lock returns FALSE without being a failure. The planted 1234 proves that
    // the call resets the error to NO_ERROR, which is how a caller tells it from the next unlock,
    // a real error.
    SetLastError(1234);
    EXPECT_FALSE(GlobalUnlock(mem));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
    EXPECT_FALSE(GlobalUnlock(mem));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));

    std::memcpy(GlobalLock(mem), "keep", 5);
    GlobalUnlock(mem);
    EXPECT_EQ(GlobalReAlloc(mem, 4096, GMEM_ZEROINIT), mem);
    // Growing may move the memory, so the block is locked again and the earlier pointer is not
    // reused.
    auto* q = static_cast<char*>(GlobalLock(mem));
    EXPECT_STREQ(q, "keep");
    EXPECT_EQ(q[4095], 0);
    GlobalUnlock(mem);
    EXPECT_EQ(GlobalFree(mem), nullptr);
    EXPECT_EQ(GlobalFree(mem), mem); // not a block any more
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GlobalLock(mem), nullptr);

    HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, 8);
    EXPECT_EQ(GlobalLock(fixed), fixed);
    EXPECT_EQ(GlobalSize(fixed), 8u);
    EXPECT_EQ(GlobalFree(fixed), nullptr);
}

TEST_F(ClipboardTest, APrivateFormatPassesBetweenWindows)
{
    HWND writer = Top(0, 0, 10, 10);
    HWND reader = Top(0, 0, 10, 10);
    UINT format = RegisterClipboardFormatA("Zk Slice List");
    ASSERT_GE(format, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormatA("zk slice list"), format);
    char name[32];
    // The returned length leaves out the terminator: "Zk Slice List" has 13 characters.
    EXPECT_EQ(GetClipboardFormatNameA(format, name, sizeof name), 13);

    const char payload[] = "\x01\x02slices";
    EXPECT_EQ(SetClipboardData(format, Block(payload, sizeof payload)), nullptr) << "needs an open clipboard";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLIPBOARD_NOT_OPEN));
    ASSERT_TRUE(OpenClipboard(writer));
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_EQ(GetClipboardOwner(), writer);
    // Once accepted, the block belongs to the clipboard. The handle is kept here only to show
    // later that emptying freed it.
    HGLOBAL given = Block(payload, sizeof payload);
    EXPECT_EQ(SetClipboardData(format, given), given);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());

    EXPECT_TRUE(IsClipboardFormatAvailable(format));
    ASSERT_TRUE(OpenClipboard(reader));
    HANDLE got = GetClipboardData(format);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(GlobalSize(got), sizeof payload);
    EXPECT_EQ(std::memcmp(GlobalLock(got), payload, sizeof payload), 0);
    GlobalUnlock(got);
    // Enumeration starts from 0 and each result is fed back in; 0 comes back after the last
    // format.
    EXPECT_EQ(EnumClipboardFormats(0), format);
    EXPECT_EQ(EnumClipboardFormats(format), 0u);

    // Emptying frees the block and tells the old owner.
    Recorder::Get().Clear();
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(Recorder::Get().Count(WM_DESTROYCLIPBOARD, writer), 1);
    EXPECT_EQ(GlobalSize(given), 0u);
    EXPECT_FALSE(IsClipboardFormatAvailable(format));
    EXPECT_EQ(GetClipboardOwner(), reader);
    CloseClipboard();
}

TEST_F(ClipboardTest, OneThreadHasTheClipboardOpenAtATime)
{
    HWND w = Top(0, 0, 10, 10);
    ASSERT_TRUE(OpenClipboard(w));
    BOOL opened = TRUE, set = TRUE;
    std::thread([&] {
        opened = OpenClipboard(nullptr);
        set = SetClipboardData(CF_TEXT, nullptr) != nullptr;
    }).join();
    EXPECT_FALSE(opened);
    EXPECT_FALSE(set);
    EXPECT_EQ(GetOpenClipboardWindow(), w);
    CloseClipboard();
    // The thread that opens the clipboard also closes it, and the join makes `opened` readable
    // here.
    std::thread([&] {
        opened = OpenClipboard(nullptr);
        CloseClipboard();
    }).join();
    EXPECT_TRUE(opened);
}

TEST_F(ClipboardTest, TextComesInBothForms)
{
    HWND w = Top(0, 0, 10, 10);
    ASSERT_TRUE(OpenClipboard(w));
    EmptyClipboard();
    // The last letter takes two bytes in UTF-8, so the block has 6 bytes with its terminator, yet
    // the wide text has only 4 letters.
    const char text[] = "caf\xC3\xA9";
    SetClipboardData(CF_TEXT, Block(text, sizeof text));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    HANDLE wide = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(wide, nullptr);
    auto* units = static_cast<const char16_t*>(GlobalLock(wide));
    EXPECT_EQ(std::u16string(units), u"caf\u00e9");
    GlobalUnlock(wide);

    // Replacing the text drops the copy made from the old one.
    const char again[] = "again";
    SetClipboardData(CF_TEXT, Block(again, sizeof again));
    wide = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(wide))), u"again");
    GlobalUnlock(wide);

    EmptyClipboard();
    const char16_t next[] = u"n\u00e4chste";
    SetClipboardData(CF_UNICODETEXT, Block(next, sizeof next));
    HANDLE narrow = GetClipboardData(CF_TEXT);
    ASSERT_NE(narrow, nullptr);
    // The literal is split because "c" is a hex digit and would otherwise be read as part of the
    // \xA4 escape.
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(narrow)), "n\xC3\xA4" "chste");
    GlobalUnlock(narrow);
    EmptyClipboard();
    CloseClipboard();
}

} // namespace
