/*
 * Checks the text form of GUIDs in both directions, wide and narrow, and how result codes are put
 * together. Formatting is tested against known ids, and parsing against the same text and a list
 * of near misses.
 */
#include "plat/com.h"

#include <gtest/gtest.h>

#include <string>

namespace {

DEFINE_GUID(kSample, 0x33D9A761, 0x90C8, 0x11D0, 0xBD, 0x43, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86);

TEST(GuidTest, FormatsAndReadsTheBracedForm)
{
    OLECHAR text[PLAT_GUID_STRING_CHARS];
    // The count includes the NUL: 38 characters from brace to brace plus one. A buffer of 38 is
    // therefore one short and gives 0.
    ASSERT_EQ(StringFromGUID2(kSample, text, PLAT_GUID_STRING_CHARS), 39);
    EXPECT_EQ(std::u16string(text), u"{33D9A761-90C8-11D0-BD43-00A0C911CE86}");
    EXPECT_EQ(StringFromGUID2(kSample, text, 38), 0) << "no room for the NUL";

    CLSID back;
    // Lower-case digits are read as well, although formatting writes upper case.
    EXPECT_EQ(CLSIDFromString(u"{33d9a761-90c8-11d0-bd43-00a0c911ce86}", &back), S_OK);
    EXPECT_TRUE(IsEqualGUID(back, kSample));

    LPOLESTR task = nullptr;
    ASSERT_EQ(StringFromCLSID(IID_IUnknown, &task), S_OK);
    EXPECT_EQ(std::u16string(task), u"{00000000-0000-0000-C000-000000000046}");
    CoTaskMemFree(task);

    char narrow[PLAT_GUID_STRING_CHARS];
    ASSERT_EQ(PlatGuidToStringA(IID_IPropertyBag, narrow, sizeof narrow), 39);
    EXPECT_STREQ(narrow, "{55272A00-42CB-11CE-8135-00AA004BB851}");
    GUID parsed;
    EXPECT_TRUE(PlatGuidFromStringA(narrow, &parsed));
    EXPECT_EQ(parsed, IID_IPropertyBag);
}

TEST(GuidTest, RefusesAnythingButTheBracedForm)
{
    // Each string misses the form in its own way: empty, without braces, a digit too few or too
    // many, a misplaced hyphen, a letter that is no hex digit, a space for a hyphen, and round
    // brackets.
    const char16_t* bad[] = {
        u"",
        u"33D9A761-90C8-11D0-BD43-00A0C911CE86",
        u"{33D9A761-90C8-11D0-BD43-00A0C911CE8}",
        u"{33D9A761-90C8-11D0-BD43-00A0C911CE866}",
        u"{33D9A761-90C8-11D0-BD4300-A0C911CE86}",
        u"{33D9A761-90C8-11D0-BD43-00A0C911CEX6}",
        u"{33D9A761 90C8-11D0-BD43-00A0C911CE86}",
        u"(33D9A761-90C8-11D0-BD43-00A0C911CE86)",
    };
    for (const char16_t* text : bad) {
        // Starts with a real id, so that GUID_NULL afterwards proves the failing call reset it.
        GUID guid = kSample;
        EXPECT_EQ(CLSIDFromString(text, &guid), CO_E_CLASSSTRING);
        EXPECT_EQ(guid, GUID_NULL);
        EXPECT_EQ(IIDFromString(text, &guid), CO_E_IIDSTRING);
    }
    GUID guid;
    EXPECT_EQ(CLSIDFromString(nullptr, &guid), CO_E_CLASSSTRING);
    EXPECT_FALSE(PlatGuidFromStringA("{33D9A761-90C8-11D0-BD43-00A0C911CE86}x", &guid));
}

TEST(GuidTest, ResultCodesCarryTheirParts)
{
    // The error bit, facility 4 and code 0x154 combine to 0x80040154.
    EXPECT_EQ(MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x154), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), E_ACCESSDENIED);
    // Zero must stay success and not turn into 0x80070000, which would count as a failure.
    EXPECT_EQ(HRESULT_FROM_WIN32(0), S_OK);
    // E_OUTOFMEMORY is 0x8007000E; its low 16 bits are 0xE, or 14.
    EXPECT_EQ(HRESULT_CODE(E_OUTOFMEMORY), 14);
    EXPECT_EQ(HRESULT_FACILITY(E_INVALIDARG), FACILITY_WIN32);
    EXPECT_TRUE(FAILED(CLASS_E_NOAGGREGATION));
    EXPECT_TRUE(SUCCEEDED(S_FALSE));
}

} // namespace
