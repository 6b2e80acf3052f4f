// CString: a text of UTF-8 bytes. Lengths and indexes count bytes.
//
// A null const char* anywhere stands for the empty text. Indexes outside
// the text are clamped (Left, Mid, Right, Insert, Delete) or refused
// (GetAt gives 0, SetAt does nothing). When memory runs out an operation
// leaves the text as it was and GetBuffer returns null. Case changes and
// case-blind compares touch ASCII letters only; Format follows printf in
// the C locale whatever the process locale is. An object passes through
// "..." only as (LPCTSTR)text.
#pragma once

#include <cstdarg>

#include "plat/afx/defs.h"

class PLATAFX_API CString {
public:
    CString();
    CString(const CString& other);
    CString(CString&& other) noexcept;
    CString(const char* text);
    CString(const char* text, int nLength);
    CString(const unsigned char* text);
    CString(char ch, int nRepeat = 1);
    // UTF-16 text, converted to UTF-8.
    CString(const WCHAR* text);
    ~CString();

    CString& operator=(const CString& other);
    CString& operator=(CString&& other) noexcept;
    CString& operator=(const char* text);
    CString& operator=(const unsigned char* text);
    CString& operator=(char ch);
    CString& operator=(const WCHAR* text);

    int GetLength() const { return m_nDataLength; }
    BOOL IsEmpty() const { return m_nDataLength == 0; }
    void Empty();
    char GetAt(int nIndex) const;
    char operator[](int nIndex) const { return GetAt(nIndex); }
    void SetAt(int nIndex, char ch);
    operator LPCTSTR() const { return m_pchData; }

    CString& operator+=(const CString& text);
    CString& operator+=(const char* text);
    CString& operator+=(char ch);

    int Compare(const char* text) const;
    int CompareNoCase(const char* text) const;
    int Collate(const char* text) const { return Compare(text); }
    int CollateNoCase(const char* text) const { return CompareNoCase(text); }

    CString Mid(int nFirst) const;
    CString Mid(int nFirst, int nCount) const;
    CString Left(int nCount) const;
    CString Right(int nCount) const;
    CString SpanIncluding(const char* charSet) const;
    CString SpanExcluding(const char* charSet) const;

    void MakeUpper();
    void MakeLower();

    int Replace(char chOld, char chNew);
    int Replace(const char* oldText, const char* newText);
    int Remove(char ch);
    int Insert(int nIndex, char ch);
    int Insert(int nIndex, const char* text);
    int Delete(int nIndex, int nCount = 1);

    void TrimLeft();
    void TrimLeft(char chTarget);
    void TrimLeft(const char* targets);
    void TrimRight();
    void TrimRight(char chTarget);
    void TrimRight(const char* targets);

    int Find(char ch) const { return Find(ch, 0); }
    int Find(char ch, int nStart) const;
    int Find(const char* sub) const { return Find(sub, 0); }
    int Find(const char* sub, int nStart) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* charSet) const;

    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* format, va_list args);

    // A writable buffer of at least nMinBufLength bytes plus a terminator,
    // holding the text; ReleaseBuffer takes the new length (-1: up to the
    // first zero byte) and must follow before any other call.
    char* GetBuffer(int nMinBufLength);
    char* GetBufferSetLength(int nNewLength);
    void ReleaseBuffer(int nNewLength = -1);
    void FreeExtra();
    char* LockBuffer() { return GetBuffer(0); }
    void UnlockBuffer() {}

private:
    bool Reserve(int nLength);
    bool AssignBytes(const char* text, int nLength);
    bool AppendBytes(const char* text, int nLength);
    void FreeData();

    char* m_pchData;
    int m_nDataLength;
    int m_nAllocLength;
};

PLATAFX_API CString operator+(const CString& a, const CString& b);
PLATAFX_API CString operator+(const CString& a, const char* b);
PLATAFX_API CString operator+(const char* a, const CString& b);
PLATAFX_API CString operator+(const CString& a, char b);
PLATAFX_API CString operator+(char a, const CString& b);

inline bool operator==(const CString& a, const CString& b) { return a.Compare(b) == 0; }
inline bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
inline bool operator==(const char* a, const CString& b) { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) { return a.Compare(b) != 0; }
inline bool operator!=(const CString& a, const char* b) { return a.Compare(b) != 0; }
inline bool operator!=(const char* a, const CString& b) { return b.Compare(a) != 0; }
inline bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
inline bool operator<(const CString& a, const char* b) { return a.Compare(b) < 0; }
inline bool operator<(const char* a, const CString& b) { return b.Compare(a) > 0; }
inline bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
inline bool operator>(const CString& a, const char* b) { return a.Compare(b) > 0; }
inline bool operator>(const char* a, const CString& b) { return b.Compare(a) < 0; }
inline bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
inline bool operator<=(const CString& a, const char* b) { return a.Compare(b) <= 0; }
inline bool operator<=(const char* a, const CString& b) { return b.Compare(a) >= 0; }
inline bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }
inline bool operator>=(const CString& a, const char* b) { return a.Compare(b) >= 0; }
inline bool operator>=(const char* a, const CString& b) { return b.Compare(a) <= 0; }
