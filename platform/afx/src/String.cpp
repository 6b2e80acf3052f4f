/*
 * Implements a byte string that owns a growable, zero-terminated buffer, and converts wide text to
 * UTF-8 on assignment. A capacity of 0 means the object owns nothing and points at one shared
 * empty string, which must not be written or freed; the guards on m_nAllocLength exist for that.
 * Plain assignments and appends go through AssignBytes and AppendBytes, while Replace, Insert and
 * FormatV build a second string and move it in, so their arguments may point into the old text.
 * When memory runs out, the text is left as it was and no exception is thrown. Code that writes
 * through GetBuffer must call ReleaseBuffer afterwards to restore the length.
 */
#include "plat/afx/String.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <new>

#include "plat/kernel/codepage.h"

namespace {

// Objects without a buffer point here, so m_pchData is not null and can be handed to C string
// functions at once.
char gEmpty[1] = {0};

// Null counts as empty. The cap of INT_MAX - 1 leaves room for the terminator within an int.
int SafeLength(const char* text) {
    if (text == nullptr)
        return 0;
    size_t n = std::strlen(text);
    return n > (size_t)INT_MAX - 1 ? INT_MAX - 1 : (int)n;
}

// A plain range test keeps the result independent of the locale and leaves bytes above 127, such
// as UTF-8 sequences, untouched.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// strchr also matches the terminator of the set, so a zero byte has to be ruled out first.
bool InSet(char c, const char* set) { return set != nullptr && c != 0 && std::strchr(set, c) != nullptr; }

// Created on the first call and kept for the life of the process. newlocale may fail and give 0,
// which FormatV checks for.
locale_t CLocale() {
    static locale_t loc = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    return loc;
}

}  // namespace

CString::CString() : m_pchData(gEmpty), m_nDataLength(0), m_nAllocLength(0) {}

CString::CString(const CString& other) : CString() { AssignBytes(other.m_pchData, other.m_nDataLength); }

CString::CString(CString&& other) noexcept
    : m_pchData(other.m_pchData), m_nDataLength(other.m_nDataLength), m_nAllocLength(other.m_nAllocLength) {
    // The source goes back to the shared empty string, so its destructor does not free the buffer
    // taken here.
    other.m_pchData = gEmpty;
    other.m_nDataLength = 0;
    other.m_nAllocLength = 0;
}

CString::CString(const char* text) : CString() { AssignBytes(text, SafeLength(text)); }

CString::CString(const char* text, int nLength) : CString() {
    if (text == nullptr || nLength <= 0)
        return;
    // Stop at an embedded terminator: the text is a C string.
    const void* zero = std::memchr(text, 0, (size_t)nLength);
    if (zero != nullptr)
        nLength = (int)((const char*)zero - text);
    AssignBytes(text, nLength);
}

CString::CString(const unsigned char* text) : CString((const char*)text) {}

// A zero character, a count below 1 or a failed allocation gives an empty string.
CString::CString(char ch, int nRepeat) : CString() {
    if (ch == 0 || nRepeat <= 0 || !Reserve(nRepeat))
        return;
    std::memset(m_pchData, ch, (size_t)nRepeat);
    m_nDataLength = nRepeat;
    m_pchData[nRepeat] = 0;
}

CString::CString(const WCHAR* text) : CString() { *this = text; }

CString::~CString() { FreeData(); }

// A positive capacity is the mark of ownership; the shared empty string has capacity 0 and is
// skipped by the delete.
void CString::FreeData() {
    if (m_nAllocLength > 0)
        delete[] m_pchData;
    m_pchData = gEmpty;
    m_nDataLength = 0;
    m_nAllocLength = 0;
}

// Makes room for nLength characters plus a terminator and keeps the present text. It does not
// shrink, and on failure the object is unchanged. Reserve(0) on an empty object succeeds without
// allocating, which GetBuffer has to allow for.
bool CString::Reserve(int nLength) {
    if (nLength < 0 || nLength >= INT_MAX)
        return false;
    if (nLength <= m_nAllocLength)
        return true;
    char* data = new (std::nothrow) char[(size_t)nLength + 1];
    if (data == nullptr)
        return false;
    std::memcpy(data, m_pchData, (size_t)m_nDataLength + 1);
    if (m_nAllocLength > 0)
        delete[] m_pchData;
    m_pchData = data;
    m_nAllocLength = nLength;
    return true;
}

// Replaces the text. Empty input keeps the buffer for reuse, unlike Empty(), which frees it. False
// means the allocation failed and the old text still stands.
bool CString::AssignBytes(const char* text, int nLength) {
    if (nLength <= 0 || text == nullptr) {
        if (m_nAllocLength > 0) {
            m_pchData[0] = 0;
            m_nDataLength = 0;
        }
        return true;
    }
    // With "abcdef", assigning 3 bytes from offset 2 shifts "cde" to the front. Freeing or
    // reallocating first would destroy the source, and the ranges can overlap, hence memmove.
    if (text >= m_pchData && text <= m_pchData + m_nDataLength) {
        // A part of this text itself.
        std::memmove(m_pchData, text, (size_t)nLength);
        m_nDataLength = nLength;
        m_pchData[nLength] = 0;
        return true;
    }
    if (nLength > m_nAllocLength) {
        char* data = new (std::nothrow) char[(size_t)nLength + 1];
        if (data == nullptr)
            return false;
        // The old buffer goes only after the new one exists, so a failed allocation loses nothing.
        // Its text needs no copying, as it is about to be replaced.
        FreeData();
        m_pchData = data;
        m_nAllocLength = nLength;
    }
    std::memcpy(m_pchData, text, (size_t)nLength);
    m_nDataLength = nLength;
    m_pchData[nLength] = 0;
    return true;
}

bool CString::AppendBytes(const char* text, int nLength) {
    if (text == nullptr || nLength <= 0)
        return true;
    // Written as a subtraction because adding the two lengths first could overflow an int.
    if (nLength > INT_MAX - 1 - m_nDataLength)
        return false;
    int total = m_nDataLength + nLength;
    if (total > m_nAllocLength) {
        // Grow geometrically so that repeated appends stay linear.
        long long grown = (long long)m_nAllocLength + m_nAllocLength / 2;
        // A full buffer of 100 that gains 10 grows to 150, not 110. One of 10 that gains 20 needs
        // 30, more than 15, so it gets exactly 30.
        int want = grown > total && grown < INT_MAX - 1 ? (int)grown : total;
        char* data = new (std::nothrow) char[(size_t)want + 1];
        if (data == nullptr)
            return false;
        std::memcpy(data, m_pchData, (size_t)m_nDataLength);
        // text may point into the old buffer: copy before freeing it.
        std::memcpy(data + m_nDataLength, text, (size_t)nLength);
        if (m_nAllocLength > 0)
            delete[] m_pchData;
        m_pchData = data;
        m_nAllocLength = want;
    } else {
        // The source may lie inside this same buffer, as when a string is appended to itself.
        std::memmove(m_pchData + m_nDataLength, text, (size_t)nLength);
    }
    m_nDataLength = total;
    m_pchData[total] = 0;
    return true;
}

CString& CString::operator=(const CString& other) {
    if (this != &other)
        AssignBytes(other.m_pchData, other.m_nDataLength);
    return *this;
}

CString& CString::operator=(CString&& other) noexcept {
    if (this != &other) {
        FreeData();
        m_pchData = other.m_pchData;
        m_nDataLength = other.m_nDataLength;
        m_nAllocLength = other.m_nAllocLength;
        other.m_pchData = gEmpty;
        other.m_nDataLength = 0;
        other.m_nAllocLength = 0;
    }
    return *this;
}

CString& CString::operator=(const char* text) {
    AssignBytes(text, SafeLength(text));
    return *this;
}

CString& CString::operator=(const unsigned char* text) { return *this = (const char*)text; }

CString& CString::operator=(char ch) {
    AssignBytes(&ch, ch == 0 ? 0 : 1);
    return *this;
}

CString& CString::operator=(const WCHAR* text) {
    if (text == nullptr || text[0] == 0) {
        Empty();
        return *this;
    }
    // The length -1 makes the count include the terminator, so three ASCII letters give 4 and a
    // result of 1 or less means there is no text.
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) {
        Empty();
        return *this;
    }
    CString converted;
    char* buffer = converted.GetBuffer(n);
    // Converting into a separate string means that running out of memory here leaves the old text
    // in place.
    if (buffer == nullptr)
        return *this;
    WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, n, nullptr, nullptr);
    converted.ReleaseBuffer();
    return *this = static_cast<CString&&>(converted);
}

void CString::Empty() { FreeData(); }

// An index outside the text, the terminator's position included, reads as 0.
char CString::GetAt(int nIndex) const {
    if (nIndex < 0 || nIndex >= m_nDataLength)
        return 0;
    return m_pchData[nIndex];
}

void CString::SetAt(int nIndex, char ch) {
    // A zero byte would cut the text; it is refused like a bad index.
    if (nIndex < 0 || nIndex >= m_nDataLength || ch == 0)
        return;
    m_pchData[nIndex] = ch;
}

CString& CString::operator+=(const CString& text) {
    AppendBytes(text.m_pchData, text.m_nDataLength);
    return *this;
}

CString& CString::operator+=(const char* text) {
    AppendBytes(text, SafeLength(text));
    return *this;
}

// A zero byte is ignored; stored, it would count in the length but end the text for C functions.
CString& CString::operator+=(char ch) {
    if (ch != 0)
        AppendBytes(&ch, 1);
    return *this;
}

CString operator+(const CString& a, const CString& b) {
    CString r(a);
    r += b;
    return r;
}
CString operator+(const CString& a, const char* b) {
    CString r(a);
    r += b;
    return r;
}
CString operator+(const char* a, const CString& b) {
    CString r(a);
    r += b;
    return r;
}
CString operator+(const CString& a, char b) {
    CString r(a);
    r += b;
    return r;
}
CString operator+(char a, const CString& b) {
    CString r(a);
    r += b;
    return r;
}

int CString::Compare(const char* text) const { return std::strcmp(m_pchData, text ? text : ""); }

// Folds ASCII letters only and compares as unsigned bytes, so bytes above 127 sort after ASCII.
// "ABC" against "abd" differs at c and d and gives -1. Null compares as an empty string.
int CString::CompareNoCase(const char* text) const {
    const unsigned char* a = (const unsigned char*)m_pchData;
    const unsigned char* b = (const unsigned char*)(text ? text : "");
    for (;; ++a, ++b) {
        unsigned char ca = (unsigned char)AsciiLower((char)*a);
        unsigned char cb = (unsigned char)AsciiLower((char)*b);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
}

CString CString::Mid(int nFirst) const { return Mid(nFirst, m_nDataLength); }

// Out-of-range arguments are clamped, not refused: Mid(3, 10) on "hello" cuts the count to 2 and
// gives "lo".
CString CString::Mid(int nFirst, int nCount) const {
    if (nFirst < 0)
        nFirst = 0;
    if (nCount < 0)
        nCount = 0;
    // nFirst must be limited before the count, or the subtraction below could go negative.
    if (nFirst > m_nDataLength)
        nFirst = m_nDataLength;
    if (nCount > m_nDataLength - nFirst)
        nCount = m_nDataLength - nFirst;
    return CString(m_pchData + nFirst, nCount);
}

CString CString::Left(int nCount) const { return Mid(0, nCount); }

// Right(2) on "hello" starts at offset 5 - 2 = 3 and gives "lo".
CString CString::Right(int nCount) const {
    if (nCount < 0)
        nCount = 0;
    if (nCount > m_nDataLength)
        nCount = m_nDataLength;
    return CString(m_pchData + m_nDataLength - nCount, nCount);
}

CString CString::SpanIncluding(const char* charSet) const {
    int n = charSet ? (int)std::strspn(m_pchData, charSet) : 0;
    return Left(n);
}

// A null set excludes nothing, so the whole text comes back; in SpanIncluding a null set gives an
// empty string.
CString CString::SpanExcluding(const char* charSet) const {
    int n = charSet ? (int)std::strcspn(m_pchData, charSet) : m_nDataLength;
    return Left(n);
}

void CString::MakeUpper() {
    for (int i = 0; i < m_nDataLength; ++i)
        m_pchData[i] = AsciiUpper(m_pchData[i]);
}

void CString::MakeLower() {
    for (int i = 0; i < m_nDataLength; ++i)
        m_pchData[i] = AsciiLower(m_pchData[i]);
}

int CString::Replace(char chOld, char chNew) {
    // Zero is refused on both sides: as the new character it would cut the text short.
    if (chOld == chNew || chOld == 0 || chNew == 0)
        return 0;
    int count = 0;
    for (int i = 0; i < m_nDataLength; ++i) {
        if (m_pchData[i] == chOld) {
            m_pchData[i] = chNew;
            ++count;
        }
    }
    return count;
}

// Counts the matches first, then builds the result in one buffer of the exact size. Matches do not
// overlap, and inserted text is not searched again. Returns the number replaced, or 0 with the
// text unchanged if the result is too long or memory runs out. A null newText deletes the matches.
int CString::Replace(const char* oldText, const char* newText) {
    int oldLen = SafeLength(oldText);
    if (oldLen == 0 || m_nDataLength == 0)
        return 0;
    int newLen = SafeLength(newText);
    int count = 0;
    for (const char* p = std::strstr(m_pchData, oldText); p != nullptr; p = std::strstr(p + oldLen, oldText))
        ++count;
    if (count == 0)
        return 0;
    // For "a-b-c" with "-" replaced by "::" this is 5 + 2 * (2 - 1) = 7. The 64-bit type keeps the
    // product from overflowing.
    long long total = (long long)m_nDataLength + (long long)count * (newLen - oldLen);
    if (total >= INT_MAX)
        return 0;
    CString result;
    // With all the room taken up front, the appends below need no further allocation and cannot
    // fail halfway.
    if (!result.Reserve((int)total))
        return 0;
    const char* from = m_pchData;
    for (const char* p = std::strstr(from, oldText); p != nullptr; p = std::strstr(from, oldText)) {
        result.AppendBytes(from, (int)(p - from));
        result.AppendBytes(newText, newLen);
        from = p + oldLen;
    }
    result.AppendBytes(from, (int)(m_pchData + m_nDataLength - from));
    *this = static_cast<CString&&>(result);
    return count;
}

// Compacts in place: out never runs ahead of i, so no unread character is overwritten.
int CString::Remove(char ch) {
    if (ch == 0)
        return 0;
    int out = 0;
    for (int i = 0; i < m_nDataLength; ++i) {
        if (m_pchData[i] != ch)
            m_pchData[out++] = m_pchData[i];
    }
    int removed = m_nDataLength - out;
    // Without a buffer of its own the object points at the shared empty string, which must not be
    // written.
    if (m_nAllocLength > 0) {
        m_nDataLength = out;
        m_pchData[out] = 0;
    }
    return removed;
}

int CString::Insert(int nIndex, char ch) {
    // A zero ch makes this an empty string, and Insert then changes nothing.
    char text[2] = {ch, 0};
    return Insert(nIndex, text);
}

// The index is clamped, so one past the end appends. Returns the new length, or the old one if
// nothing could be inserted.
int CString::Insert(int nIndex, const char* text) {
    int n = SafeLength(text);
    if (n == 0)
        return m_nDataLength;
    if (nIndex < 0)
        nIndex = 0;
    if (nIndex > m_nDataLength)
        nIndex = m_nDataLength;
    CString result;
    if (n > INT_MAX - 1 - m_nDataLength || !result.Reserve(m_nDataLength + n))
        return m_nDataLength;
    result.AppendBytes(m_pchData, nIndex);
    result.AppendBytes(text, n);
    result.AppendBytes(m_pchData + nIndex, m_nDataLength - nIndex);
    *this = static_cast<CString&&>(result);
    return m_nDataLength;
}

int CString::Delete(int nIndex, int nCount) {
    if (nIndex < 0)
        nIndex = 0;
    // This exit also protects the shared empty string: the Trim methods call Delete with a count
    // of 0 when there is nothing to cut.
    if (nIndex >= m_nDataLength || nCount <= 0)
        return m_nDataLength;
    if (nCount > m_nDataLength - nIndex)
        nCount = m_nDataLength - nIndex;
    // The extra byte carries the terminator along. Delete(1, 2) on "abcdef" moves 6 - 1 - 2 + 1 =
    // 4 bytes and leaves "adef".
    std::memmove(m_pchData + nIndex, m_pchData + nIndex + nCount, (size_t)(m_nDataLength - nIndex - nCount) + 1);
    m_nDataLength -= nCount;
    return m_nDataLength;
}

// Counts first and deletes once, so the text is shifted a single time however many spaces lead it.
void CString::TrimLeft() {
    int i = 0;
    while (i < m_nDataLength && IsSpace(m_pchData[i]))
        ++i;
    Delete(0, i);
}

void CString::TrimLeft(char chTarget) {
    int i = 0;
    while (i < m_nDataLength && chTarget != 0 && m_pchData[i] == chTarget)
        ++i;
    Delete(0, i);
}

void CString::TrimLeft(const char* targets) {
    int i = 0;
    while (i < m_nDataLength && InSet(m_pchData[i], targets))
        ++i;
    Delete(0, i);
}

// For " hi  " the scan stops at n = 3 and Delete(3, 2) cuts the tail.
void CString::TrimRight() {
    int n = m_nDataLength;
    while (n > 0 && IsSpace(m_pchData[n - 1]))
        --n;
    Delete(n, m_nDataLength - n);
}

void CString::TrimRight(char chTarget) {
    int n = m_nDataLength;
    while (n > 0 && chTarget != 0 && m_pchData[n - 1] == chTarget)
        --n;
    Delete(n, m_nDataLength - n);
}

void CString::TrimRight(const char* targets) {
    int n = m_nDataLength;
    while (n > 0 && InSet(m_pchData[n - 1], targets))
        --n;
    Delete(n, m_nDataLength - n);
}

int CString::Find(char ch, int nStart) const {
    if (nStart < 0)
        nStart = 0;
    if (ch == 0 || nStart >= m_nDataLength)
        return -1;
    // The result is counted from the start of the text, not from nStart.
    const char* p = (const char*)std::memchr(m_pchData + nStart, ch, (size_t)(m_nDataLength - nStart));
    return p ? (int)(p - m_pchData) : -1;
}

int CString::Find(const char* sub, int nStart) const {
    if (nStart < 0)
        nStart = 0;
    // nStart may equal the length here, so an empty sub is found at the very end: position 5 in
    // "hello".
    if (sub == nullptr || nStart > m_nDataLength)
        return -1;
    const char* p = std::strstr(m_pchData + nStart, sub);
    return p ? (int)(p - m_pchData) : -1;
}

int CString::ReverseFind(char ch) const {
    if (ch == 0)
        return -1;
    for (int i = m_nDataLength - 1; i >= 0; --i) {
        if (m_pchData[i] == ch)
            return i;
    }
    return -1;
}

int CString::FindOneOf(const char* charSet) const {
    if (charSet == nullptr || charSet[0] == 0)
        return -1;
    size_t n = std::strcspn(m_pchData, charSet);
    // strcspn returns the full length when nothing matches, which is turned into -1.
    return n < (size_t)m_nDataLength ? (int)n : -1;
}

void CString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

// Measures first, then prints into a new string, so an argument may point at this object's own
// text. A negative measure or a failed allocation leaves the old text in place.
void CString::FormatV(const char* format, va_list args) {
    if (format == nullptr) {
        Empty();
        return;
    }
    locale_t c = CLocale();
    // uselocale affects the calling thread alone. The C locale keeps the decimal sign a point
    // whatever the program has set; the old locale must be put back before returning.
    locale_t old = c ? uselocale(c) : (locale_t)0;
    va_list probe;
    // Measuring uses up a va_list, so it works on a copy and args stays fresh for the real print.
    va_copy(probe, args);
    int n = std::vsnprintf(nullptr, 0, format, probe);
    va_end(probe);
    if (n >= 0) {
        CString result;
        char* buffer = result.GetBuffer(n);
        if (buffer != nullptr) {
            std::vsnprintf(buffer, (size_t)n + 1, format, args);
            result.ReleaseBuffer();
            *this = static_cast<CString&&>(result);
        }
    }
    if (c)
        uselocale(old);
}

// Returns a writable buffer of at least the asked size plus a terminator, with the text kept, or
// null when memory runs out. The pointer holds until the string next reallocates or frees its
// buffer.
char* CString::GetBuffer(int nMinBufLength) {
    if (nMinBufLength < m_nDataLength)
        nMinBufLength = m_nDataLength;
    if (m_nAllocLength == 0 || nMinBufLength > m_nAllocLength) {
        int keep = m_nAllocLength;
        if (!Reserve(nMinBufLength > keep ? nMinBufLength : keep))
            return nullptr;
        // Reserve(0) succeeds without allocating, and the shared empty string must not be given
        // out for writing, so a one-character buffer is forced.
        if (m_nAllocLength == 0 && !Reserve(1))
            return nullptr;
    }
    return m_pchData;
}

char* CString::GetBufferSetLength(int nNewLength) {
    if (nNewLength < 0)
        nNewLength = 0;
    char* buffer = GetBuffer(nNewLength);
    if (buffer == nullptr)
        return nullptr;
    // The length is set before the caller writes, so bytes past the old text hold no defined value
    // until filled.
    m_nDataLength = nNewLength;
    m_pchData[nNewLength] = 0;
    return buffer;
}

void CString::ReleaseBuffer(int nNewLength) {
    if (m_nAllocLength == 0)
        return;
    // A negative length means find the terminator. The search covers the spare byte too; if no
    // zero is there, the whole capacity counts as text.
    if (nNewLength < 0) {
        const void* zero = std::memchr(m_pchData, 0, (size_t)m_nAllocLength + 1);
        nNewLength = zero ? (int)((const char*)zero - m_pchData) : m_nAllocLength;
    }
    if (nNewLength > m_nAllocLength)
        nNewLength = m_nAllocLength;
    m_nDataLength = nNewLength;
    m_pchData[nNewLength] = 0;
}

// Shrinks the buffer to the text. If the smaller block cannot be had, the larger one simply stays;
// an empty string gives up its buffer altogether.
void CString::FreeExtra() {
    if (m_nAllocLength > m_nDataLength) {
        if (m_nDataLength == 0) {
            FreeData();
            return;
        }
        char* data = new (std::nothrow) char[(size_t)m_nDataLength + 1];
        if (data == nullptr)
            return;
        std::memcpy(data, m_pchData, (size_t)m_nDataLength + 1);
        delete[] m_pchData;
        m_pchData = data;
        m_nAllocLength = m_nDataLength;
    }
}
