#pragma once

#include "plat/streams.h"

// The modules' in-place filter base: an in-place transform that says it
// modifies data, with pins "Input" and "Output", that takes every type.
class CInPlaceVideoFilter : public CTransInPlaceFilter {
public:
    CInPlaceVideoFilter(const TCHAR* name, LPUNKNOWN outer, REFCLSID clsid, HRESULT* result)
        : CTransInPlaceFilter(name, outer, clsid, result, true)
    {
    }

    HRESULT CheckInputType(const CMediaType*) override { return S_OK; }
    HRESULT CheckTransform(const CMediaType*, const CMediaType*) override { return S_OK; }
};
