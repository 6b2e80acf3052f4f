// Tests compare the class library's texts with std::string and print them
// in failure messages.
#pragma once

#include <ostream>
#include <string>

#include "plat/afx/String.h"

inline bool operator==(const CString& a, const std::string& b) { return b == static_cast<const char*>(a); }
inline bool operator==(const std::string& a, const CString& b) { return a == static_cast<const char*>(b); }
inline bool operator!=(const CString& a, const std::string& b) { return !(a == b); }
inline bool operator!=(const std::string& a, const CString& b) { return !(a == b); }

inline std::ostream& operator<<(std::ostream& out, const CString& text)
{
    return out << '"' << static_cast<const char*>(text) << '"';
}
