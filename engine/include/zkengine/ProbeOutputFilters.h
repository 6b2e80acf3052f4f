// Output chains of the codec probes: a compressor and every multiplexer
// it might feed, in a graph that is never run. The prober connects a test
// pin to the compressor itself (ConnectEncoderInput) and asks each
// container in turn (CanMultiplex); Connect is not used and answers false.
#pragma once

#include "plat/afx.h"
#include "plat/dshow.h"

#include "zkengine/OutputFilters.h"
#include "zkmedia/MediaTypes.h"

class CAudioCompressorFilter;
class CVideoCompressorFilter;
class CMultiplexerFilter;
class CColorConverterWrapper;
class CRgbConverterWrapper;
class CSystemFileWriterWrapper;

class ZKENGINE_API CAudioEncoderProbeFilters : public COutputFilters {
public:
    explicit CAudioEncoderProbeFilters(CDirectShowGraph* graph);
    ~CAudioEncoderProbeFilters() override;

    bool BuildFilters() override;
    // Every multiplexer, whatever its result; then the compressor's result.
    bool CreateFilters() override;
    void Release() override;
    bool Connect(CFilterPin* videoPin, CFilterPin* audioPin) override;
    void Disconnect() override;
    bool GetPassTime(double& seconds) override;
    bool GetPosition(double& seconds) override;
    // The pin into the compressor's input with exactly that type.
    virtual bool ConnectEncoderInput(CFilterPin* pin, const AM_MEDIA_TYPE* type);

    // The friendly name and the moniker's display name.
    void SetEncoderName(const char* name) { mEncoderName = name ? name : ""; }
    void SetSecondEncoderName(const char* name) { mSecondEncoderName = name ? name : ""; }
    // The container's multiplexer takes the compressor's output as it is
    // connected now; the connection is undone again.
    bool CanMultiplex(ESplitterType type);
    CFilterPin* GetEncoderOutputPin();

    CAudioCompressorFilter* GetCompressor() const { return mCompressor; }
    CMultiplexerFilter* GetMultiplexer(ESplitterType type) const;

private:
    CAudioCompressorFilter* mCompressor;
    CMultiplexerFilter* mWavMux;
    CMultiplexerFilter* mAviMux;
    CMultiplexerFilter* mMp3Mux;
    CMultiplexerFilter* mOggMux;
    CMultiplexerFilter* m3ivxMux;
    CMultiplexerFilter* mMatroskaMux;
    CString mEncoderName;
    CString mSecondEncoderName;
};

class ZKENGINE_API CVideoEncoderProbeFilters : public COutputFilters {
public:
    explicit CVideoEncoderProbeFilters(CDirectShowGraph* graph);
    ~CVideoEncoderProbeFilters() override;

    bool BuildFilters() override;
    // The multiplexers and the writer whatever their results; the two
    // converters and the compressor must be created.
    bool CreateFilters() override;
    void Release() override;
    bool Connect(CFilterPin* videoPin, CFilterPin* audioPin) override;
    void Disconnect() override;
    bool GetPassTime(double& seconds) override;
    bool GetPosition(double& seconds) override;
    // Straight into the compressor, else through the colour converter,
    // else through the system's colour space converter.
    virtual bool ConnectEncoderInput(CFilterPin* pin, const AM_MEDIA_TYPE* type);

    void SetEncoderName(const char* name) { mEncoderName = name ? name : ""; }
    void SetSecondEncoderName(const char* name) { mSecondEncoderName = name ? name : ""; }
    // For AVI the multiplexer's output must also reach the file writer.
    bool CanMultiplex(ESplitterType type);

    CVideoCompressorFilter* GetCompressor() const { return mCompressor; }
    CColorConverterWrapper* GetColorConverter() const { return mColorConverter; }
    CRgbConverterWrapper* GetRgbConverter() const { return mRgbConverter; }
    CSystemFileWriterWrapper* GetFileWriter() const { return mFileWriter; }
    CMultiplexerFilter* GetMultiplexer(ESplitterType type) const;

private:
    CColorConverterWrapper* mColorConverter;
    CRgbConverterWrapper* mRgbConverter;
    CVideoCompressorFilter* mCompressor;
    CMultiplexerFilter* mAviMux;
    CMultiplexerFilter* mDvMux;
    CMultiplexerFilter* mOggMux;
    CMultiplexerFilter* m3ivxMux;
    CMultiplexerFilter* mMatroskaMux;
    CSystemFileWriterWrapper* mFileWriter;
    CString mEncoderName;
    CString mSecondEncoderName;
};
