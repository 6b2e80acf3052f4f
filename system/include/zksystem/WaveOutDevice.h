#pragma once

#include "zksystem/ZkSystemExport.h"

#include "zkbase/BufferController.h"
#include "zkbase/Handle.h"

#include "plat/kernel/mmsystem.h"

// A buffer queued at the wave-out device: its header is prepared before it
// is queued and unprepared before the buffer becomes available again.
class ZKSYSTEM_API CWaveBuffer : public CDataBuffer {
public:
    CWaveBuffer();
    ~CWaveBuffer() override;

    // Prepares the header for the buffer's bytes at `device`.
    bool Prepare(HWAVEOUT device);
    WAVEHDR* GetHeader() { return &mHeader; }
    // Unprepares the header, then marks the buffer available.
    void ReleaseData() override;

private:
    void Unprepare();

    WAVEHDR mHeader;
    HWAVEOUT mDevice;
};

// Plays PCM audio through the wave mapper's output device, both buffers
// queued at the device at once (queue mode). The producer's bytes are
// gathered into blocks of at most 131071 bytes (the bytes of one call are
// never split); a block is queued when the next call would cross the limit.
// Bytes still gathered when the device closes are not played.
//
// Completions come from the device thread (WOM_DONE); the buffer's header
// is unprepared there, which the platform's wave-out allows in a callback.
class ZKSYSTEM_API CWaveOutDevice : public CBufferController {
public:
    CWaveOutDevice();
    ~CWaveOutDevice() override;

    // The format of the next Open.
    void SetAudioInfo(USHORT channels, USHORT bitsPerSample, ULONG sampleRate);
    // The PCM format Open asks the device for.
    void GetFormat(WAVEFORMATEX& format) const;

    bool Create() override;
    bool IsOpen() override;
    bool OpenSelf() override;
    // Stops playback (every queued buffer comes back done and is
    // released), closes the device and drops the gathered bytes.
    void CloseSelf() override;
    // False when a block handed to the device was refused.
    bool WriteData(const UCHAR* data, ULONG len) override;
    bool ReallyWriteData(CDataBuffer* buffer) override;

    enum { kGatherLimit = 0x1FFFF };

protected:
    static void CALLBACK DeviceCallback(HWAVEOUT device, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                                        DWORD_PTR param2);

    HWAVEOUT mDevice;
    USHORT mChannels;
    USHORT mBitsPerSample;
    ULONG mSampleRate;
    CHandle mGathered;
};
