#pragma once

#include "plat/streams.h"

// "Zelkora Mp3 Mux": admits only MPEG Layer-3 audio and passes its frames
// on unchanged, so the writer stores a plain MP3 byte stream.
class CMp3MuxFilter : public CTransInPlaceFilter {
public:
    CMp3MuxFilter(LPUNKNOWN outer, HRESULT* result);

    HRESULT CheckInputType(const CMediaType* type) override;
    HRESULT CheckTransform(const CMediaType*, const CMediaType*) override { return S_OK; }
    HRESULT Transform(IMediaSample*) override { return S_OK; }
};

// "Zelkora LPCM Decoder": DVD linear PCM (16-bit big-endian) into PCM by
// swapping the bytes of every 16-bit word in place. Its output's block
// align (and byte rate) follow the channels and bits of the format.
class CLpcmDecoderFilter : public CTransInPlaceFilter {
public:
    CLpcmDecoderFilter(LPUNKNOWN outer, HRESULT* result);

    // Its pins convert the type: the input takes LPCM whatever is
    // downstream, the output offers and checks the decoded PCM type.
    CBasePin* GetPin(int n) override;
    HRESULT CheckInputType(const CMediaType* type) override;
    HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override;
    HRESULT GetMediaType(int position, CMediaType* type) override;
    HRESULT BreakConnect(PIN_DIRECTION direction) override;
    HRESULT CompleteConnect(PIN_DIRECTION direction, IPin* pin) override;
    HRESULT Transform(IMediaSample* sample) override;

    static void SwapWords(BYTE* data, LONG length);

private:
    bool mReconnect = true;
};
