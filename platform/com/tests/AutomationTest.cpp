/*
 * Checks automation strings, variants, conversions between variant types, and the task allocator.
 * The variant tests follow ownership through the reference count of a Tracked object and through
 * separate text pointers. The conversion test runs two tables, one starting from numbers and
 * booleans and one from text, and compares result code, type and value. Small helpers build the
 * source variants; they own nothing, so they can be copied and dropped freely.
 */
#include "plat/com.h"

#include "Tracked.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(AutomationTest, BstrKeepsItsLengthAndEndsWithNul)
{
    BSTR text = SysAllocString(u"Line In");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(SysStringLen(text), 7u);
    // Seven UTF-16 units of two bytes each; the closing NUL is not counted.
    EXPECT_EQ(SysStringByteLen(text), 14u);
    EXPECT_EQ(text[7], u'\0');
    SysFreeString(text);

    // The explicit length carries the text past the inner NUL.
    BSTR embedded = SysAllocStringLen(u"a\0b", 3);
    EXPECT_EQ(SysStringLen(embedded), 3u);
    EXPECT_EQ(embedded[2], u'b');
    EXPECT_EQ(embedded[3], u'\0');
    // Takes the address because the string is replaced and the pointer changes.
    EXPECT_TRUE(SysReAllocString(&embedded, u"longer text"));
    EXPECT_EQ(std::u16string(embedded), u"longer text");
    SysFreeString(embedded);

    BSTR bytes = SysAllocStringByteLen("abc", 3);
    EXPECT_EQ(SysStringByteLen(bytes), 3u);
    // Three bytes hold one whole two-byte character, so 3 / 2 gives 1. The odd byte still counts
    // in the byte length and is followed by a NUL.
    EXPECT_EQ(SysStringLen(bytes), 1u);
    EXPECT_EQ(std::memcmp(bytes, "abc\0", 4), 0);
    SysFreeString(bytes);

    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
    // Doubled to bytes this length is 0x1FFFFFFE0, which does not fit in 32 bits.
    EXPECT_EQ(SysAllocStringLen(nullptr, 0xFFFFFFF0u), nullptr) << "a length that overflows is refused";
}

TEST(AutomationTest, VariantsOwnTheirTextAndInterfaces)
{
    Tracked object;
    VARIANT v;
    VariantInit(&v);
    EXPECT_EQ(v.vt, VT_EMPTY);
    v.vt = VT_UNKNOWN;
    v.punkVal = &object;
    // Setting punkVal by hand takes no reference, so the one that VariantClear will give back is
    // added here. The object's own, this one and the copy's make 3.
    object.AddRef();

    VARIANT copy;
    VariantInit(&copy);
    ASSERT_EQ(VariantCopy(&copy, &v), S_OK);
    EXPECT_EQ(object.refs, 3u);
    EXPECT_EQ(VariantClear(&copy), S_OK);
    EXPECT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(object.refs, 1u) << "every reference a variant took is given back";
    EXPECT_EQ(v.vt, VT_EMPTY);

    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(u"Microphone");
    ASSERT_EQ(VariantCopy(&copy, &v), S_OK);
    EXPECT_NE(copy.bstrVal, v.bstrVal) << "a copy has text of its own";
    EXPECT_EQ(std::u16string(copy.bstrVal), u"Microphone");
    VariantClear(&v);
    VariantClear(&copy);

    VARIANT array;
    VariantInit(&array);
    // Only the type is set: the copy must be refused by `vt` alone, and there is nothing to clear.
    array.vt = VT_ARRAY | VT_UI1;
    EXPECT_EQ(VariantCopy(&copy, &array), DISP_E_BADVARTYPE);
}

// One conversion. `expected` is compared only when the conversion succeeds and `text` is null.
struct Change {
    VARIANT from;
    VARTYPE to;
    HRESULT result;
    LONGLONG expected; // for numbers
    const char16_t* text; // for VT_BSTR results
};

VARIANT I4(LONG value)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

VARIANT UI4(ULONG value)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_UI4;
    v.ulVal = value;
    return v;
}

VARIANT Bool(bool value)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

TEST(AutomationTest, ChangeTypeConvertsNumbersTextAndBooleans)
{
    BSTR number = SysAllocString(u" 44100 ");
    BSTR negative = SysAllocString(u"-5");
    BSTR word = SysAllocString(u"loud");
    BSTR huge = SysAllocString(u"99999999999999999999");
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    // VARIANT_TRUE is -1, hence "-1" as text, and any nonzero number such as 2 becomes
    // VARIANT_TRUE. 4000000000 is above the signed 32-bit maximum of 2147483647, so VT_I4
    // overflows.
    const Change cases[] = {
        {I4(-7), VT_BSTR, S_OK, 0, u"-7"},
        {UI4(4000000000u), VT_BSTR, S_OK, 0, u"4000000000"},
        {Bool(true), VT_BSTR, S_OK, 0, u"-1"},
        {I4(-1), VT_UI4, DISP_E_OVERFLOW, 0, nullptr},
        {UI4(4000000000u), VT_I4, DISP_E_OVERFLOW, 0, nullptr},
        {UI4(7), VT_I4, S_OK, 7, nullptr},
        {I4(2), VT_BOOL, S_OK, VARIANT_TRUE, nullptr},
        {Bool(false), VT_I4, S_OK, 0, nullptr},
    };
    for (const Change& c : cases) {
        SCOPED_TRACE(c.to);
        VARIANT out;
        VariantInit(&out);
        ASSERT_EQ(VariantChangeType(&out, &c.from, 0, c.to), c.result);
        if (FAILED(c.result))
            continue;
        EXPECT_EQ(out.vt, c.to);
        if (c.text) {
            EXPECT_EQ(std::u16string(out.bstrVal), c.text);
        } else if (c.to == VT_BOOL) {
            EXPECT_EQ(out.boolVal, c.expected);
        } else {
            EXPECT_EQ(out.lVal, c.expected);
        }
        VariantClear(&out);
    }
    struct FromText {
        BSTR text;
        VARTYPE to;
        HRESULT result;
        LONGLONG expected;
    } fromText[] = {
        {number, VT_I4, S_OK, 44100},
        {number, VT_UI4, S_OK, 44100},
        {negative, VT_I4, S_OK, -5},
        {negative, VT_UI4, DISP_E_OVERFLOW, 0},
        {word, VT_I4, DISP_E_TYPEMISMATCH, 0},
        {huge, VT_I4, DISP_E_OVERFLOW, 0},
    };
    for (const FromText& c : fromText) {
        // Narrows each UTF-16 unit to a char, which suits the plain ASCII texts of the table.
        SCOPED_TRACE(std::string(c.text, c.text + SysStringLen(c.text)));
        // Only borrowed: `text` must not be cleared, since the strings are freed once at the end
        // of the test.
        text.bstrVal = c.text;
        // The 123 is a marker: after a failure it must still be there.
        VARIANT out = I4(123);
        ASSERT_EQ(VariantChangeType(&out, &text, 0, c.to), c.result);
        if (SUCCEEDED(c.result)) {
            // Reads the unsigned member for VT_UI4, so that large values would not turn negative
            // when widened.
            EXPECT_EQ(c.to == VT_UI4 ? static_cast<LONGLONG>(out.ulVal) : out.lVal, c.expected);
        } else {
            EXPECT_EQ(out.lVal, 123) << "a failed change leaves the target";
        }
    }
    SysFreeString(number);
    SysFreeString(negative);
    SysFreeString(word);
    SysFreeString(huge);
}

TEST(AutomationTest, TaskMemoryAndTheTaskAllocatorAreOne)
{
    IMalloc* allocator = nullptr;
    ASSERT_EQ(CoGetMalloc(MEMCTX_TASK, &allocator), S_OK);
    void* block = allocator->Alloc(10);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(allocator->GetSize(block), 10u);
    std::memset(block, 'x', 10);
    // Grows the block through the function although the allocator made it, which works only if
    // both use one heap.
    block = CoTaskMemRealloc(block, 100000);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(static_cast<char*>(block)[9], 'x') << "realloc keeps the contents";
    EXPECT_EQ(allocator->GetSize(block), 100000u);
    CoTaskMemFree(block); // memory of the allocator freed through the function
    allocator->Release();
    EXPECT_EQ(CoGetMalloc(0, &allocator), E_INVALIDARG);
    CoTaskMemFree(nullptr);
    // No block can be this large, so the answer must be null and not a wrapped, tiny allocation.
    EXPECT_EQ(CoTaskMemAlloc(SIZE_MAX), nullptr);
}

} // namespace
