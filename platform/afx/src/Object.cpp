/*
 * Supplies the root of the runtime type system, in which each class descriptor points to its
 * base's, along with trace and assertion output to stderr. IsKindOf fetches the object's own
 * descriptor and lets IsDerivedFrom walk the chain.
 */
#include "plat/afx/Object.h"

#include <cstdarg>
#include <cstdio>

const CRuntimeClass CObject::classCObject = {"CObject", (int)sizeof(CObject), 0xFFFF, nullptr, nullptr};

CObject::CObject() = default;
CObject::~CObject() = default;

CRuntimeClass* CObject::GetRuntimeClass() const { return RUNTIME_CLASS(CObject); }

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const {
    const CRuntimeClass* mine = GetRuntimeClass();
    return mine != nullptr && mine->IsDerivedFrom(pClass);
}

void CObject::AssertValid() const {}

// A class without a creation function yields null.
CObject* CRuntimeClass::CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
    if (pBaseClass == nullptr)
        return FALSE;
    // The walk starts at this class, so a class counts as derived from itself. Descriptors are
    // compared by address, not by name.
    for (const CRuntimeClass* c = this; c != nullptr; c = c->m_pBaseClass) {
        if (c == pBaseClass)
            return TRUE;
    }
    return FALSE;
}

void AfxTrace(const char* format, ...) {
    if (format == nullptr)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

void AfxAssertFailedLine(const char* file, int line) {
    std::fprintf(stderr, "Assertion failed: %s(%d)\n", file ? file : "?", line);
}
