// Types and diagnostic macros shared by the class library.
#pragma once

#include "plat/kernel/types.h"
#include "plat/afx/export.h"

// An opaque place in a list or map. Null means "no more elements".
struct AfxPositionTag {};
typedef AfxPositionTag* POSITION;
#define BEFORE_START_POSITION ((POSITION)(LONG_PTR)-1)

#ifndef PASCAL
#define PASCAL
#endif
#ifndef AFXAPI
#define AFXAPI
#endif

// Diagnostics never abort. With _DEBUG a failed ASSERT and a TRACE write one
// line to stderr; without it they compile to nothing (the expression is not
// evaluated, but its names count as used). VERIFY always evaluates.
PLATAFX_API void AfxTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
PLATAFX_API void AfxAssertFailedLine(const char* file, int line);

#ifdef _DEBUG
#define ASSERT(f) ((f) ? (void)0 : AfxAssertFailedLine(__FILE__, __LINE__))
#define VERIFY(f) ASSERT(f)
#define TRACE(...) AfxTrace(__VA_ARGS__)
#define DEBUG_ONLY(f) (f)
#else
#define ASSERT(f) ((void)sizeof(!(f)))
#define VERIFY(f) ((void)(f))
#define TRACE(...) ((void)0)
#define DEBUG_ONLY(f) ((void)0)
#endif
#define ASSERT_VALID(p) ASSERT((p) != nullptr)
#define TRACE0(s) TRACE(s)
#define TRACE1(s, a) TRACE(s, a)
#define TRACE2(s, a, b) TRACE(s, a, b)
#define TRACE3(s, a, b, c) TRACE(s, a, b, c)
