// The probes that fill the catalogue's compressor and video capture lists.
// Each builds a small graph of its own (a test source into the compressor,
// with every multiplexer at hand) that is never run, and finds out by
// connecting which formats a compressor gives and which containers take
// them. Compressor results are cached in codecs.ini in the program
// directory, one section per compressor (its friendly name); a crash guard
// ("Blocked" = 1 while a probe runs) keeps a compressor that brought the
// program down from being probed again.
//
// A damaged cache never stops a probe: a format line that is not four
// numbers in range is skipped, and a section whose "Choice" is beyond any
// real compressor's list is no cache entry (probed again and rewritten).
#pragma once

#include "plat/afx.h"
#include "plat/dshow.h"

#include "zkbase/PointerList.h"
#include "zkengine/DirectShowAdministrator.h"
#include "zkengine/ZkEngineExport.h"

class CAudioCompressor;
class CVideoCompressor;
class CAudioEncoderProbeFilters;
class CVideoEncoderProbeFilters;
class CFilterPin;

// Marks one compressor as being probed for the guard's lifetime.
class ZKENGINE_API StCodecProbeGuard {
public:
    explicit StCodecProbeGuard(const char* name);
    StCodecProbeGuard(const StCodecProbeGuard&) = delete;
    StCodecProbeGuard& operator=(const StCodecProbeGuard&) = delete;
    ~StCodecProbeGuard();

    static bool IsBlocked(const char* name);

    // The program directory's codecs.ini, or the file SetCacheFile names
    // (null or empty: the default again).
    static CString GetCacheFile();
    static void SetCacheFile(const char* path);

private:
    CString mName;
};

// What the two compressor probes share: the test input and the probe chain
// built anew, then every compressor of the category handed on in turn.
class ZKENGINE_API CCompressorProber : public CDirectShowAdministrator {
public:
    void Probe();
    // The entries found, owned until taken out of the list.
    CPointerList& GetCompressors() { return mCompressors; }

protected:
    explicit CCompressorProber(const GUID& category) : mCategory(category) {}
    // The chain the compressors are tried on, made for every probe (null
    // when out of memory).
    virtual COutputFilters* NewProbeFilters() = 0;
    virtual void HandleCompressor(IMoniker* moniker, const char* friendlyName, const char* displayName) = 0;

    GUID mCategory;
    CPointerList mCompressors;
};

// The audio compressors with the formats they give and the containers
// that take them.
class ZKENGINE_API CAudioCompressorProber : public CCompressorProber {
public:
    CAudioCompressorProber();
    ~CAudioCompressorProber() override;

    bool CreateInputFilters() override;
    // Deletes the entries found.
    void Reset() override;

    // The largest "Choice" a cached section may give.
    enum { kMaxCachedFormats = 4096 };

protected:
    COutputFilters* NewProbeFilters() override;
    void HandleCompressor(IMoniker* moniker, const char* friendlyName, const char* displayName) override;
    bool LoadFromCache(const char* friendlyName, GUID id);
    void SaveToCache(CAudioCompressor* entry);
    CAudioCompressor* ProbeCompressor(const char* friendlyName, const char* displayName);
    void CollectFormats(CAudioCompressor* entry, CFilterPin* output, bool first);
    void PruneMp3Settings(CAudioCompressor* entry);
    CAudioEncoderProbeFilters* GetProbeFilters() const;
};

// The video compressors with their block size or fixed frame sizes and the
// containers that take their output.
class ZKENGINE_API CVideoCompressorProber : public CCompressorProber {
public:
    CVideoCompressorProber();
    ~CVideoCompressorProber() override;

    bool CreateInputFilters() override;
    void Reset() override;

protected:
    COutputFilters* NewProbeFilters() override;
    void HandleCompressor(IMoniker* moniker, const char* friendlyName, const char* displayName) override;
    bool LoadFromCache(const char* friendlyName, GUID id);
    void SaveToCache(CVideoCompressor* entry);
    CVideoCompressor* ProbeCompressor(const char* friendlyName, const char* displayName);
    CVideoEncoderProbeFilters* GetProbeFilters() const;
};

// The video capture devices, with whether each offers a stream pin and
// whether it is a DV camcorder. Not cached.
class ZKENGINE_API CVideoCaptureProber : public CDirectShowAdministrator {
public:
    CVideoCaptureProber();
    ~CVideoCaptureProber() override;

    // Makes the capture probe chain without creating it.
    bool CreateInputFilters() override;
    void Reset() override;

    void Probe();
    CPointerList& GetDevices() { return mDevices; }

protected:
    CPointerList mDevices;
};
