/*
 * Plays PCM audio through the Windows waveOut functions with a pair of buffers. WriteData gathers
 * chunks in mGathered and passes them to the base controller when the next chunk would exceed
 * kGatherLimit. ReallyWriteData prepares a buffer's header and queues it on the device, and the
 * WOM_DONE callback reports its end through ReachEnd. SetAudioInfo affects only a later OpenSelf,
 * which reads the format once.
 */
#include "zksystem/WaveOutDevice.h"

#include "BufferPair.h"

#include <cstring>

CWaveBuffer::CWaveBuffer() : mDevice(nullptr)
{
    std::memset(&mHeader, 0, sizeof(mHeader));
}

CWaveBuffer::~CWaveBuffer()
{
    Unprepare();
}

bool CWaveBuffer::Prepare(HWAVEOUT device)
{
    // A header still prepared must be unprepared first, since the memset below wipes the flags
    // that Unprepare depends on.
    Unprepare();
    std::memset(&mHeader, 0, sizeof(mHeader));
    mHeader.lpData = reinterpret_cast<LPSTR>(GetBuffer());
    mHeader.dwBufferLength = GetBufferSize();
    mHeader.dwFlags = 0;
    mDevice = device;
    if (waveOutPrepareHeader(device, &mHeader, sizeof(mHeader)) != MMSYSERR_NOERROR) {
        // With no device recorded, a later Unprepare leaves the failed header alone.
        mDevice = nullptr;
        return false;
    }
    return true;
}

void CWaveBuffer::Unprepare()
{
    if (mDevice != nullptr && (mHeader.dwFlags & WHDR_PREPARED) != 0)
        waveOutUnprepareHeader(mDevice, &mHeader, sizeof(mHeader));
    mDevice = nullptr;
}

void CWaveBuffer::ReleaseData()
{
    // The header points into the data, so it is unprepared before the memory is released.
    Unprepare();
    CDataBuffer::ReleaseData();
}

CWaveOutDevice::CWaveOutDevice() : mDevice(nullptr), mChannels(2), mBitsPerSample(16), mSampleRate(44100)
{
    mQueueMode = true;
}

CWaveOutDevice::~CWaveOutDevice()
{
    Release();
    mGathered.Clean();
}

void CWaveOutDevice::SetAudioInfo(USHORT channels, USHORT bitsPerSample, ULONG sampleRate)
{
    mChannels = channels;
    mBitsPerSample = bitsPerSample;
    mSampleRate = sampleRate;
}

void CWaveOutDevice::GetFormat(WAVEFORMATEX& format) const
{
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = mChannels;
    format.nSamplesPerSec = mSampleRate;
    format.wBitsPerSample = mBitsPerSample;
    // Bytes per sample frame: 2 channels of 16 bits give 4, and at 44100 Hz that makes 176400
    // bytes a second.
    format.nBlockAlign = static_cast<WORD>(mChannels * mBitsPerSample / 8);
    format.nAvgBytesPerSec = mSampleRate * format.nBlockAlign;
    format.cbSize = 0;
}

bool CWaveOutDevice::Create()
{
    return MakeBufferPair<CWaveBuffer>(mFirstBuffer, mSecondBuffer);
}

bool CWaveOutDevice::IsOpen()
{
    return mDevice != nullptr;
}

bool CWaveOutDevice::OpenSelf()
{
    WAVEFORMATEX format;
    GetFormat(format);
    HWAVEOUT device = nullptr;
    if (waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&CWaveOutDevice::DeviceCallback),
                    reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION) != MMSYSERR_NOERROR)
        return false;
    mDevice = device;
    return true;
}

void CWaveOutDevice::CloseSelf()
{
    if (mDevice != nullptr) {
        // The reset hands back the buffers still queued; waveOutClose fails while the device holds
        // some.
        waveOutReset(mDevice);
        waveOutClose(mDevice);
        mDevice = nullptr;
    }
    // Bytes gathered but not passed on are dropped, so they cannot play after the next open.
    mGathered.SetSize(0);
}

bool CWaveOutDevice::WriteData(const UCHAR* data, ULONG len)
{
    bool ok = true;
    const ULONG gathered = mGathered.GetSize();
    // The sum is made in 64 bits so that it cannot wrap. A chunk larger than the limit is still
    // gathered whole when nothing is waiting, and goes out on a later call.
    if (gathered > 0 && static_cast<ULONGLONG>(gathered) + len > kGatherLimit) {
        ok = CBufferController::WriteData(mGathered.GetBuffer(), gathered);
        mGathered.SetSize(0);
    }
    if (len > 0 && !mGathered.Append(data, len))
        ok = false;
    return ok;
}

bool CWaveOutDevice::ReallyWriteData(CDataBuffer* buffer)
{
    // The downcast holds because Create makes both buffers as CWaveBuffer.
    CWaveBuffer* wave = static_cast<CWaveBuffer*>(buffer);
    if (mDevice == nullptr || !wave->Prepare(mDevice))
        return false;
    if (waveOutWrite(mDevice, wave->GetHeader(), sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
        // The device did not take the buffer, so no WOM_DONE will follow and it is released here.
        wave->ReleaseData();
        return false;
    }
    return CBufferController::ReallyWriteData(buffer);
}

void CALLBACK CWaveOutDevice::DeviceCallback(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR, DWORD_PTR)
{
    if (message == WOM_DONE)
        reinterpret_cast<CWaveOutDevice*>(instance)->ReachEnd();
}
