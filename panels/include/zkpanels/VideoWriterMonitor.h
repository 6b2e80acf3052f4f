// Monitors of a video output format (CVideoType): CVideoWriterMonitor3
// keeps the video compressor one that can be written into the container,
// fits the picture to the compressor (block size, fixed sizes, DV) and
// gives the output file the container's extension; CWmVideoWriterMonitor
// also keeps the Windows Media profile one of the chosen version that has
// audio (and video, unless it watches an audio-only output).
#pragma once

#include "zkpanels/ZkPanelsExport.h"

#include "zkbase/Broadcaster.h"
#include "zkmedia/MediaTypes.h"

#include "plat/afx.h"

class CPersistFile;
class CVideoCodec;
class CVideoCompressor;
class CVideoInput;
class CVideoOutput;
class CVideoType;
class CWmCodec;

class ZKPANELS_API CVideoWriterMonitor3 : public CListener {
public:
    CVideoWriterMonitor3();
    ~CVideoWriterMonitor3() override;

    bool ListenToMessage(LONG message, const void* p1, const void* p2) override;
    bool Respond(LONG what, CBroadcaster* sender, LPARAM a, LPARAM b) override;
    virtual void SetMedia(CVideoType* media);

    void SetVideoCodec(CVideoCodec* codec);
    void SetVideoOutput(CVideoOutput* output);
    void SetFile(CPersistFile* file);
    // The source being converted; only heard of when it goes away.
    void SetVideoInput(CVideoInput* input);
    CVideoType* GetMedia() const { return mMedia; }
    CVideoCodec* GetVideoCodec() const { return mCodec; }
    CVideoOutput* GetVideoOutput() const { return mOutput; }
    CPersistFile* GetFile() const { return mFile; }
    CVideoInput* GetVideoInput() const { return mInput; }

    bool Remux() const;
    CVideoCompressor* GetCompressor() const;
    bool IsDv() const;
    ESplitterType GetSplitterType() const;
    unsigned short GetTargetWidth() const;
    unsigned short GetTargetHeight() const;
    // The output file's extension for the container; empty for a
    // container without one.
    CString GetFileExtension() const;

    void Update();
    void UpdateFile();
    void UpdateVideoCodec();
    void UpdateVideoOutputPerDisplayName();
    void UpdateVideoOutputPerFrameRate();
    void UpdateVideoOutputPerKeepFrameRate();

protected:
    CVideoInput* mInput;
    CVideoType* mMedia;
    CPersistFile* mFile;
    CVideoCodec* mCodec;
    CVideoOutput* mOutput;
};

class ZKPANELS_API CWmVideoWriterMonitor : public CVideoWriterMonitor3 {
public:
    explicit CWmVideoWriterMonitor(bool audioOnly);
    ~CWmVideoWriterMonitor() override;

    bool ListenToMessage(LONG message, const void* p1, const void* p2) override;
    bool Respond(LONG what, CBroadcaster* sender, LPARAM a, LPARAM b) override;
    void SetMedia(CVideoType* media) override;

    void SetWmCodec(CWmCodec* codec);
    CWmCodec* GetWmCodec() const { return mWmCodec; }
    bool IsAudioOnly() const { return mAudioOnly; }

    void Update();
    void UpdateProfile();
    void UpdateBitrate();

private:
    bool mAudioOnly;
    CWmCodec* mWmCodec;
};
