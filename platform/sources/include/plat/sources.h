// File sources, splitters and decoders of the platform (platsources): the
// "File Source (Async)" that IGraphBuilder::AddSourceFilter places for a
// path, a demultiplexer served under the splitter class ids, and the
// IAsyncReader interface between them.
#pragma once

#include "plat/dshow.h"

#if defined(PLATSOURCES_BUILD)
#define PLATSOURCES_API __attribute__((visibility("default")))
#else
#define PLATSOURCES_API
#endif

// {56A868AA-0AD4-11CE-B03A-0020AF0BA770}
DEFINE_GUID(IID_IAsyncReader, 0x56a868aa, 0x0ad4, 0x11ce, 0xb0, 0x3a, 0x00, 0x20, 0xaf, 0x0b, 0xa7, 0x70);

// Pull-model reading of a byte stream. Sample times carry byte positions
// (position * 10,000,000 as the start, the end likewise).
struct IAsyncReader : public IUnknown {
    STDMETHOD(RequestAllocator)(IMemAllocator* pPreferred, ALLOCATOR_PROPERTIES* pProps,
                                IMemAllocator** ppActual) = 0;
    STDMETHOD(Request)(IMediaSample* pSample, DWORD_PTR dwUser) = 0;
    STDMETHOD(WaitForNext)(DWORD dwTimeout, IMediaSample** ppSample, DWORD_PTR* pdwUser) = 0;
    STDMETHOD(SyncReadAligned)(IMediaSample* pSample) = 0;
    STDMETHOD(SyncRead)(LONGLONG llPosition, LONG lLength, BYTE* pBuffer) = 0;
    STDMETHOD(Length)(LONGLONG* pTotal, LONGLONG* pAvailable) = 0;
    STDMETHOD(BeginFlush)() = 0;
    STDMETHOD(EndFlush)() = 0;

protected:
    ~IAsyncReader() = default;
};

extern "C" {
// Registers the classes of the library with COM and its file types with
// the source table of AddSourceFilter. Runs when the library loads;
// harmless when repeated.
PLATSOURCES_API void PlatSourcesRegisterClasses();
}
