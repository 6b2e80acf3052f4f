// CDirectShowSystem: the process-wide catalogue of what the machine offers
// the engine: capture devices, compressors with what they can be muxed
// into, container names, the maps from the engine's codec types to
// compressor names, and (in CWindowsMediaSystem) the Windows Media
// profiles. The first one built publishes itself in sSystem.
//
// Broadcasts: 4000000/4000001 video capture device added/removed (the
// device), 4000002/4000003 audio capture device added/removed, 4000010 the
// video capture list was rebuilt after a device change.
//
// The compressor entries hold what the system's compressor categories
// list (friendly name, moniker display name, CLSID); what each accepts is
// found by the probes, which fill the settings and mux records.
#pragma once

#include "plat/afx.h"
#include "plat/dshow.h"

#include "zkbase/Broadcaster.h"
#include "zkbase/PointerList.h"
#include "zkengine/CaptureDevice.h"
#include "zkengine/DxCompressor.h"
#include "zkengine/ZkEngineExport.h"
#include "zkmedia/MediaTypes.h"

class CWmProfile;
class CDirectShowSystem;

// Called for each device of a category: (catalogue, moniker, moniker
// display name, friendly name, 0).
typedef void (*DeviceCallback)(CDirectShowSystem* system, IMoniker* moniker, const char* displayName,
                               const char* friendlyName, void* data);

class ZKENGINE_API CDirectShowSystem : public CBroadcaster, public CListener {
public:
    enum {
        kVideoDeviceAdded = 4000000,
        kVideoDeviceRemoved = 4000001,
        kAudioDeviceAdded = 4000002,
        kAudioDeviceRemoved = 4000003,
        kVideoCapturesRebuilt = 4000010,
        kDeviceChange = 5677432,
    };

    CDirectShowSystem();
    CDirectShowSystem(const CDirectShowSystem&) = delete;
    CDirectShowSystem& operator=(const CDirectShowSystem&) = delete;
    ~CDirectShowSystem() override;

    virtual int GetProfileCount();
    virtual CWmProfile* GetProfile(unsigned short version, const char* name);
    virtual CWmProfile* GetProfile(int index);
    virtual CWmProfile* FindCloseMatch(unsigned short version, unsigned long bitrate, bool video, bool audio);
    virtual unsigned long FindClosestBitrate(unsigned long bitrate, bool video, bool audio);
    bool ListenToMessage(LONG message, const void* p1, const void* p2) override;

    // Devices.
    long GetVideoDeviceCount() const { return mVideoCaptures.GetItemCount(); }
    CVideoCaptureDevice* GetVideoDevice(long index) const;
    long GetAudioDeviceCount() const { return mAudioCaptures.GetItemCount(); }
    CAudioCaptureDevice* GetAudioDevice(long index) const;
    static CAudioCaptureDevice* GetAudioDeviceByName(const char* name);
    CVideoCaptureDevice* AddVideoCaptureDevice(const char* displayName, const char* deviceName);
    CAudioCaptureDevice* AddAudioCaptureDevice(const char* displayName, const char* deviceName);
    void AddVideoDevice(CVideoCaptureDevice* device);
    void RemoveVideoDevice(CVideoCaptureDevice* device);
    void AddAudioDevice(CAudioCaptureDevice* device);
    void RemoveAudioDevice(CAudioCaptureDevice* device);
    void ClearVideoCaptures();
    void ClearAudioCaptures();
    CString FindFirstVideoCapture() const;
    CString FindFirstTavolen(CString& line);
    void GetDvList(CPointerList& list) const;
    void IteratorThroughDevices(GUID category, DeviceCallback callback, void* data = nullptr);

    // Compressors.
    int GetVideoCompressorCount() const { return mVideoCompressors.GetItemCount(); }
    CVideoCompressor* GetVideoCompressor(int index) const;
    int GetAudioCompressorCount() const { return mAudioCompressors.GetItemCount(); }
    CAudioCompressor* GetAudioCompressor(int index) const;
    CVideoCompressor* FindVideoCompressor(const char* name) const;
    CAudioCompressor* FindAudioCompressor(const char* name) const;
    CVideoCompressor* FindVideoCompressor(ESplitterType type) const;
    CAudioCompressor* FindAudioCompressor(ESplitterType type) const;
    GUID GetVideoCompressorId(const char* name) const;
    CVideoCompressor* CreateVideoCompressor(const char* name, unsigned short blockSize);
    CAudioCompressor* CreateAudioCompressor(const char* name);
    void AddVideoCompressor(CVideoCompressor* compressor) { mVideoCompressors.Add(compressor); }
    void RemoveVideoCompressor(CVideoCompressor* compressor) { mVideoCompressors.Remove(compressor); }
    void AddAudioCompressor(CAudioCompressor* compressor) { mAudioCompressors.Add(compressor); }
    void RemoveAudioCompressor(CAudioCompressor* compressor) { mAudioCompressors.Remove(compressor); }
    void ClearVideoCompressors();
    void ClearAudioCompressors();
    static bool IsDv(const char* name);
    static CString AudioCodecFromFriendlyName(const char* name);
    static CString AudioCodecToFriendlyName(const char* name);
    unsigned long GetHighestSampleRate(CAudioCompressor* compressor, ESplitterType type) const;
    bool PopulateVideoCompressorSettings(CVideoCompressor* compressor);
    bool PopulateAudioCompressorSettings(CAudioCompressor* compressor, IBaseFilter* filter);
    bool PopulateAudioCompressorSettings(CAudioCompressor* compressor, IPin* pin);

    // Codec maps and container names.
    CString FindVideoCodec(EVideoType type) const;
    CString FindAudioCodec(EAudioType type) const;
    void AddVideoMap(EVideoType type, const char* name);
    void AddAudioMap(EAudioType type, const char* name);
    void AddSplitterType(ESplitterType type, const char* name);
    void ClearVideoMaps();
    void ClearAudioMaps();
    void ClearSplitterTypes();
    int GetSplitterTypeCount() const { return mSplitterTypes.GetItemCount(); }
    CString GetSplitterName(int index) const;
    CString GetSplitterTypeName(ESplitterType type) const;
    ESplitterType GetSplitterType(const char* name) const;

    // Profiles.
    bool HasProfile(unsigned short version);
    void DumpProfiles();

    static CDirectShowSystem* sSystem;
    static bool sNeedsVideo;
    static bool sNeedsAudio;
    static bool sNeedsVideoCapture;
    static bool sNeedsTavolen;

protected:
    void PopulateVideoCaptures();
    void PopulateAudioCaptures();
    void PopulateVideoCompressors();
    void PopulateAudioCompressors();
    void PopulateSplitterTypes();
    void PopulateVideoMaps();
    void PopulateAudioMaps();

    CPointerList mVideoCaptures;
    CPointerList mAudioCaptures;
    CPointerList mVideoCompressors;
    CPointerList mAudioCompressors;
    CPointerList mSplitterTypes;
    CPointerList mVideoMaps;
    CPointerList mAudioMaps;
    CPointerList mProfiles;
};
