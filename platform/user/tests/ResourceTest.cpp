/*
 * Checks the Win32 resource calls against a test module whose contents are known: lookup by id,
 * name and type, the raw bytes of templates and images, language choice, string loading and
 * enumeration. The fixture loads the module before each test and frees it afterwards, so a pointer
 * got from Data is good only within that test. W, D and Text16 read fields at byte offsets in
 * those raw bytes, so the tests pin the binary layout itself.
 */
#include "plat/user/resource.h"

#include "../../rc/tests/module/TestModuleIds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Copied with memcpy because a field may sit at an offset that isn't aligned for a cast pointer.
// The value comes out in the machine's byte order, and the caller must keep at + 2 within the
// resource.
uint16_t W(const void* p, size_t at)
{
    uint16_t v;
    memcpy(&v, static_cast<const uint8_t*>(p) + at, 2);
    return v;
}

uint32_t D(const void* p, size_t at)
{
    uint32_t v;
    memcpy(&v, static_cast<const uint8_t*>(p) + at, 4);
    return v;
}

// Stops at the first zero unit and leaves it out, so the text must be terminated. "&File" at
// offset 6 takes units at 6 to 14 and stops at 16.
std::u16string Text16(const void* p, size_t at)
{
    std::u16string s;
    while (uint16_t c = W(p, at)) {
        s += static_cast<char16_t>(c);
        at += 2;
    }
    return s;
}

// The resource test module, loaded by its Windows name.
class ResourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_module = LoadLibraryA("platrctestmod.dll");
        // A fatal failure here skips the test body but TearDown still runs, hence its null check.
        ASSERT_NE(nullptr, m_module) << GetLastError();
    }
    void TearDown() override
    {
        if (m_module)
            FreeLibrary(m_module);
    }
    // The data of a resource that must be there.
    const void* Data(LPCSTR name, LPCSTR type, DWORD* size = nullptr)
    {
        HRSRC r = FindResourceA(m_module, name, type);
        // ASSERT macros need a function returning void, so this one records the failure and
        // returns null; callers assert on the pointer before reading through it.
        EXPECT_NE(nullptr, r) << GetLastError();
        if (!r)
            return nullptr;
        // Written only once the resource is found, so callers start their size at 0.
        if (size)
            *size = SizeofResource(m_module, r);
        HGLOBAL h = LoadResource(m_module, r);
        EXPECT_NE(nullptr, h);
        return LockResource(h);
    }
    HMODULE m_module = nullptr;
};

TEST_F(ResourceTest, FindsADialogTemplate)
{
    DWORD size = 0;
    const void* t = Data(MAKEINTRESOURCEA(IDD_ABOUT), RT_DIALOG, &size);
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(t) % 4);
    EXPECT_GT(size, 30u);
    // Version 1 followed by 0xFFFF marks an extended template, which fixes the later offsets:
    // extended style at 8, control count at 16, width at 22. Absent menu and class fields take one
    // word each at 26 and 28, which puts the title at 30.
    EXPECT_EQ(1, W(t, 0));
    EXPECT_EQ(0xFFFF, W(t, 2));
    EXPECT_EQ(0x80u, D(t, 8)); // WS_EX_TOOLWINDOW
    EXPECT_EQ(5, W(t, 16));    // controls
    EXPECT_EQ(186, W(t, 22));
    EXPECT_EQ(u"About \"Test\"", Text16(t, 30));
}

TEST_F(ResourceTest, FindsAMenuTemplate)
{
    const void* m = Data(MAKEINTRESOURCEA(IDR_MAIN), RT_MENU);
    ASSERT_NE(nullptr, m);
    // The header is four zero bytes, so the first item's flags are at 4. A popup item carries no
    // id, so its text follows directly at 6.
    EXPECT_EQ(0u, D(m, 0));
    EXPECT_EQ(0x10, W(m, 4)); // a popup, not the last item
    EXPECT_EQ(u"&File", Text16(m, 6));
}

TEST_F(ResourceTest, FindsArtByIdAndName)
{
    DWORD size = 0;
    const void* bmp = Data(MAKEINTRESOURCEA(IDB_LOGO), RT_BITMAP, &size);
    ASSERT_NE(nullptr, bmp);
    EXPECT_EQ(56u, size);
    EXPECT_EQ(40u, D(bmp, 0)); // BITMAPINFOHEADER, no file header
    EXPECT_EQ(2u, D(bmp, 4));

    // "#300" spells a numeric id, and both lookups must give the same address. Names match without
    // regard to case, and "#10" is RT_RCDATA written as text.
    EXPECT_EQ(bmp, Data("#300", RT_BITMAP));
    EXPECT_NE(nullptr, Data("nAmEd", RT_RCDATA));
    EXPECT_NE(nullptr, Data("NAMED", "#10"));

    DWORD groupSize = 0;
    const void* group = Data(MAKEINTRESOURCEA(IDI_APP), RT_GROUP_ICON, &groupSize);
    ASSERT_NE(nullptr, group);
    // A 6-byte header, then 14 bytes for each of the two images.
    ASSERT_EQ(6u + 2 * 14, groupSize);
    for (int i = 0; i < 2; ++i) {
        // Entries start at 6 and 20. Each holds its image's byte size at e + 8 and, at e + 12, the
        // id under which the image is stored as a separate RT_ICON resource.
        size_t e = 6 + 14 * static_cast<size_t>(i);
        DWORD imageSize = 0;
        const void* image = Data(MAKEINTRESOURCEA(W(group, e + 12)), RT_ICON, &imageSize);
        ASSERT_NE(nullptr, image);
        EXPECT_EQ(D(group, e + 8), imageSize);
        EXPECT_EQ(i ? 32u : 16u, D(image, 4)); // the image's width
    }

    const void* cursors = Data(MAKEINTRESOURCEA(IDC_GRAB), RT_GROUP_CURSOR);
    ASSERT_NE(nullptr, cursors);
    const void* cursor = Data(MAKEINTRESOURCEA(W(cursors, 6 + 12)), RT_CURSOR);
    ASSERT_NE(nullptr, cursor);
    // Cursor data begins with the hot spot, x then y, ahead of the bitmap header.
    EXPECT_EQ(3, W(cursor, 0));
    EXPECT_EQ(5, W(cursor, 2));
}

TEST_F(ResourceTest, MissingResourcesFailWithTheirError)
{
    HMODULE noResources = GetModuleHandleA("platuser.dll");
    ASSERT_NE(nullptr, noResources);
    struct Case {
        HMODULE module;
        LPCSTR name;
        LPCSTR type;
        DWORD error;
    };
    // The code tells how far the lookup got: handle, resource data, type, then name. IDB_LOGO as a
    // dialog fails on the name because the module has dialogs; as an accelerator it fails on the
    // type because it has none.
    const Case cases[] = {
        {m_module, MAKEINTRESOURCEA(IDD_ABOUT + 1), RT_DIALOG, ERROR_RESOURCE_NAME_NOT_FOUND},
        {m_module, "NoSuchName", RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND},
        {m_module, MAKEINTRESOURCEA(IDB_LOGO), RT_DIALOG, ERROR_RESOURCE_NAME_NOT_FOUND},
        {m_module, "#", RT_BITMAP, ERROR_RESOURCE_NAME_NOT_FOUND},
        {m_module, MAKEINTRESOURCEA(IDB_LOGO), RT_ACCELERATOR, ERROR_RESOURCE_TYPE_NOT_FOUND},
        {m_module, MAKEINTRESOURCEA(IDB_LOGO), "PNG", ERROR_RESOURCE_TYPE_NOT_FOUND},
        {noResources, MAKEINTRESOURCEA(IDB_LOGO), RT_BITMAP, ERROR_RESOURCE_DATA_NOT_FOUND},
        {reinterpret_cast<HMODULE>(0x1000), MAKEINTRESOURCEA(IDB_LOGO), RT_BITMAP, ERROR_INVALID_HANDLE},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(nullptr, FindResourceA(c.module, c.name, c.type));
        // An id is a small number in a pointer's place, so streaming it as text would read from a
        // bad address.
        EXPECT_EQ(c.error, GetLastError()) << (IS_INTRESOURCE(c.name) ? "id" : c.name);
    }
}

TEST_F(ResourceTest, MadeUpResourceHandlesAreRefused)
{
    HRSRC real = FindResourceA(m_module, MAKEINTRESOURCEA(IDB_LOGO), RT_BITMAP);
    ASSERT_NE(nullptr, real);
    int local = 0;
    // The last one lies just past a real handle, so a check that merely asks whether the address
    // is inside the module would not catch it.
    const HRSRC bad[] = {nullptr, reinterpret_cast<HRSRC>(&local), reinterpret_cast<HRSRC>(0x10),
                         reinterpret_cast<HRSRC>(reinterpret_cast<char*>(real) + 4)};
    for (HRSRC r : bad) {
        SetLastError(0);
        EXPECT_EQ(nullptr, LoadResource(m_module, r));
        EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
        EXPECT_EQ(0u, SizeofResource(m_module, r));
    }
    // FreeResource answers FALSE for success.
    EXPECT_FALSE(FreeResource(LoadResource(m_module, real)));
}

TEST_F(ResourceTest, LanguagesFallBackAsDocumented)
{
    const WORD german = MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN);
    const WORD swiss = MAKELANGID(LANG_GERMAN, 2);
    const WORD french = MAKELANGID(LANG_FRENCH, SUBLANG_DEFAULT);
    auto helloBlock = [&](WORD lang) -> std::string {
        // Strings are stored in blocks of 16, numbered from 1: id 17 would be in block 17 / 16 + 1
        // = 2, slot 1.
        HRSRC r = FindResourceExA(m_module, RT_STRING, MAKEINTRESOURCEA(IDS_HELLO / 16 + 1), lang);
        if (!r)
            return "";
        const char* p = static_cast<const char*>(LockResource(LoadResource(m_module, r)));
        // The second slot holds IDS_HELLO.
        size_t first = W(p, 0);
        // A slot is a length word, the text bytes and a closing zero, 3 + first bytes in all.
        // After an empty first slot, the second has its length at 3 and its text at 5.
        return std::string(p + 3 + first + 2, W(p, 3 + first));
    };
    EXPECT_EQ("Hello", helloBlock(0));
    EXPECT_EQ("Hallo", helloBlock(german));
    // Sharing the primary language with the German text is not enough to get it.
    EXPECT_EQ("Hello", helloBlock(swiss));
    EXPECT_EQ("Hello", helloBlock(french));
    char buffer[16];
    EXPECT_EQ(5, LoadStringA(m_module, IDS_HELLO, buffer, sizeof buffer));
    EXPECT_STREQ("Hello", buffer);

    // Only in German: FindResource takes it, FindResourceEx in another language does not.
    EXPECT_NE(nullptr, FindResourceA(m_module, MAKEINTRESOURCEA(IDR_GERMAN), RT_RCDATA));
    EXPECT_NE(nullptr, FindResourceExA(m_module, RT_RCDATA, MAKEINTRESOURCEA(IDR_GERMAN), german));
    for (WORD other : {swiss, french}) {
        SetLastError(0);
        EXPECT_EQ(nullptr, FindResourceExA(m_module, RT_RCDATA, MAKEINTRESOURCEA(IDR_GERMAN), other));
        EXPECT_EQ(static_cast<DWORD>(ERROR_RESOURCE_LANG_NOT_FOUND), GetLastError());
    }
}

TEST_F(ResourceTest, LoadStringCopiesAndCuts)
{
    struct Case {
        UINT id;
        int size;
        int result;
        const char* text;
    };
    // Sizes count the closing zero, results don't. "Grüße €" is 11 bytes in UTF-8: size 4 leaves
    // room for 3, which would split the two-byte ü, so 2 are copied; size 11 leaves 10, which
    // would split the three-byte €, so 8 are.
    const Case cases[] = {
        {IDS_HELLO, 64, 5, "Hello"},
        {IDS_HELLO, 6, 5, "Hello"},
        {IDS_HELLO, 5, 4, "Hell"},
        {IDS_HELLO, 1, 0, ""},
        {IDS_LONG, 9, 8, "A longer"},
        {IDS_UNICODE, 64, 11, "Grüße €"},
        {IDS_UNICODE, 4, 2, "Gr"},           // not half of the ü
        {IDS_UNICODE, 11, 8, "Grüße "},      // not part of the €
        {IDS_UNICODE, 12, 11, "Grüße €"},
        {IDS_FAR, 64, 8, "far away"},
    };
    for (const Case& c : cases) {
        // One byte more than the largest size, so that buffer[c.size] exists even for 64.
        char buffer[65];
        memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(c.result, LoadStringA(m_module, c.id, buffer, c.size)) << c.id << "/" << c.size;
        EXPECT_STREQ(c.text, buffer) << c.id << "/" << c.size;
        EXPECT_EQ('x', buffer[c.size]) << "wrote past the buffer";
    }
}

TEST_F(ResourceTest, LoadStringWithoutBufferGivesTheLengthAndText)
{
    const char* text = nullptr;
    // With size 0 the buffer argument is the address of a pointer, which is set to the stored
    // text; that text is read-only and not the caller's to free.
    EXPECT_EQ(11, LoadStringA(m_module, IDS_UNICODE, reinterpret_cast<LPSTR>(&text), 0));
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(std::string("Grüße €"), std::string(text, 11));
    EXPECT_EQ(0, text[11]);
    EXPECT_EQ(5, LoadStringA(m_module, IDS_HELLO, nullptr, 0));
}

TEST_F(ResourceTest, LoadStringOfAMissingString)
{
    struct Case {
        HMODULE module;
        UINT id;
        DWORD error;
    };
    // Id 100 falls in block 100 / 16 + 1 = 7, which the module lacks. The id above 0xFFFF must not
    // be cut to 16 bits, or it would find IDS_HELLO.
    const Case cases[] = {
        {m_module, 3, ERROR_RESOURCE_NAME_NOT_FOUND},          // an empty slot of a block
        {m_module, IDS_EMPTY, ERROR_RESOURCE_NAME_NOT_FOUND},  // an empty text reads as missing
        {m_module, 100, ERROR_RESOURCE_NAME_NOT_FOUND},        // no such block
        {m_module, 0x10000 + IDS_HELLO, ERROR_RESOURCE_NAME_NOT_FOUND},
        {GetModuleHandleA("platuser.dll"), IDS_HELLO, ERROR_RESOURCE_DATA_NOT_FOUND},
    };
    for (const Case& c : cases) {
        char buffer[8] = "junk";
        SetLastError(0);
        EXPECT_EQ(0, LoadStringA(c.module, c.id, buffer, sizeof buffer)) << c.id;
        EXPECT_STREQ("", buffer) << c.id;
        EXPECT_EQ(c.error, GetLastError()) << c.id;
    }
    SetLastError(0);
    // A null buffer is accepted only with size 0, as a question for the length.
    EXPECT_EQ(0, LoadStringA(m_module, IDS_HELLO, nullptr, 8));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
    char buffer[8];
    EXPECT_EQ(0, LoadStringA(m_module, IDS_HELLO, buffer, -1));
}

struct Seen {
    std::vector<std::string> names;
    size_t stopAfter = 100;
};

BOOL CALLBACK Collect(HMODULE, LPCSTR, LPSTR name, LONG_PTR param)
{
    auto* seen = reinterpret_cast<Seen*>(param);
    seen->names.push_back(IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name))
                                               : std::string(name));
    // FALSE ends the enumeration. With stopAfter 1 the first name is still recorded, then 1 < 1
    // stops it.
    return seen->names.size() < seen->stopAfter;
}

TEST_F(ResourceTest, EnumeratesNamesOfAType)
{
    Seen rcdata;
    EXPECT_TRUE(EnumResourceNamesA(m_module, RT_RCDATA, Collect, reinterpret_cast<LONG_PTR>(&rcdata)));
    // Text names come before ids.
    EXPECT_EQ((std::vector<std::string>{"NAMED", "#600"}), rcdata.names);

    Seen strings; // two languages of block 1 count once
    EXPECT_TRUE(EnumResourceNamesA(m_module, RT_STRING, Collect, reinterpret_cast<LONG_PTR>(&strings)));
    EXPECT_EQ((std::vector<std::string>{"#1", "#2", "#251"}), strings.names);

    Seen stopped;
    stopped.stopAfter = 1;
    SetLastError(0);
    EXPECT_FALSE(EnumResourceNamesA(m_module, RT_STRING, Collect, reinterpret_cast<LONG_PTR>(&stopped)));
    EXPECT_EQ(static_cast<DWORD>(ERROR_RESOURCE_ENUM_USER_STOP), GetLastError());
    EXPECT_EQ(1u, stopped.names.size());

    Seen none;
    EXPECT_FALSE(EnumResourceNamesA(m_module, RT_ACCELERATOR, Collect, reinterpret_cast<LONG_PTR>(&none)));
    EXPECT_EQ(static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND), GetLastError());
    EXPECT_TRUE(none.names.empty());
}

} // namespace
