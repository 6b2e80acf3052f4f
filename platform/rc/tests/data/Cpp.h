// A header the program's C++ code includes too.
#pragma once
#include "Ids.h"

#define IDS_FROM_HEADER 9 /* a comment
#define IDS_NOT_DEFINED 10
   that spans lines */

namespace ids {
enum Kind { kA = 1, kB = kA << 2 };
constexpr double kScale = 1.5f;
constexpr char kQuote = '"';
const char* const kText = "it's \"quoted\" # not a directive";
} // namespace ids

#ifdef RC_INVOKED
#define IDS_RC_ONLY 11
#else
this would not compile as C++ but is never read;
#endif
