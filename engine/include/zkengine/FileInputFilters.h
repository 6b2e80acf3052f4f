// CFileInputFilters: the input chain of one media file, and the machinery
// shared with the camcorder, DVD and audio CD chains. A source feeds a
// splitter; each stream that is still compressed gets a decoder, found by
// trying a list of candidate decoder types in a fixed order. After Create
// the chain knows the file's video size, frame rate and aspect ratio and
// its audio format.
//
// Decoder choices: 0 tries the candidate list, 1 leaves the stream out,
// 2 passes it on undecoded, any other value uses that decoder only. After
// a successful try the choice holds the decoder that worked.
//
// The video and audio pins handed to the output side are the decoders'
// outputs, or the splitter's own pins where a stream needs no decoder (it
// is uncompressed, passed on undecoded, or decoding is switched off).
//
// CFileReaderInputFilters adds the path; one small class per container
// type fixes the splitter and the candidate lists. UFiltersUtils makes the
// chain for a container type and tries a file with it.
#pragma once

#include "plat/afx.h"

#include "zkbase/PointerList.h"
#include "zkengine/InputFilters.h"
#include "zkmedia/MediaTypes.h"

class CSourceFilterWrapper;
class CSplitterFilter;
class CVideoDecoderFilter;
class CAudioDecoderFilter;

class ZKENGINE_API CFileInputFilters : public CInputFilters {
public:
    explicit CFileInputFilters(CDirectShowGraph* graph);
    ~CFileInputFilters() override;

    // The base's three steps, then the media facts; false when neither
    // video nor audio could be read.
    bool Create() override;
    bool CreateFilters() override;
    void Release() override;
    CFilterPin* GetVideoPin() override;
    CFilterPin* GetAudioPin() override;
    bool ConnectFilters() override;
    void DisconnectFilters() override;

    virtual CFilterPin* GetSplitterVideoPin();
    virtual CFilterPin* GetSplitterAudioPin();
    virtual bool ConnectVideoDecoder(CFilterPin* pin);
    virtual bool ConnectAudioDecoder(CFilterPin* pin);
    // Candidate lists hold EVideoType or EAudioType values (see
    // CandidateAt); the first is tried first.
    virtual void AddVideoCandidates(CPointerList& list, const GUID& major, const GUID& subtype, const GUID& format);
    virtual void AddVideoCandidatesBySubtype(CPointerList& list, const GUID& major, const GUID& subtype,
                                             const GUID& format);
    virtual void AddAudioCandidates(CPointerList& list, const GUID& major, const GUID& subtype, const GUID& format);
    virtual void AddCommonAudioCandidates(CPointerList& list, const GUID& major, const GUID& subtype,
                                          const GUID& format);
    virtual bool TryVideoDecoder(CFilterPin* pin, EVideoType type);
    virtual bool TryVideoDecoders(CFilterPin* pin, CPointerList& list);
    virtual bool TryAudioDecoder(CFilterPin* pin, EAudioType type);
    virtual bool TryAudioDecoders(CFilterPin* pin, CPointerList& list);
    // Take over the decoder: kept on success, released and deleted on
    // failure.
    virtual bool UseVideoDecoder(CFilterPin* pin, CVideoDecoderFilter* decoder);
    virtual bool UseAudioDecoder(CFilterPin* pin, CAudioDecoderFilter* decoder);
    virtual bool ReadVideoInfo();
    virtual bool ReadAudioInfo();

    // The list entries.
    static void AddCandidate(CPointerList& list, LONG type);
    static LONG CandidateAt(const CPointerList& list, int index);

    void SetVideoDecoderChoice(EVideoType choice) { mVideoDecoderChoice = choice; }
    void SetAudioDecoderChoice(EAudioType choice) { mAudioDecoderChoice = choice; }
    void SetVideoOn(bool on) { mVideoOn = on; }
    void SetAudioOn(bool on) { mAudioOn = on; }
    EVideoType GetVideoDecoderChoice() const { return mVideoDecoderChoice; }
    EAudioType GetAudioDecoderChoice() const { return mAudioDecoderChoice; }
    bool GetVideoOn() const { return mVideoOn; }
    bool GetAudioOn() const { return mAudioOn; }
    unsigned short GetWidth() const { return mWidth; }
    unsigned short GetHeight() const { return mHeight; }
    double GetFrameRate() const { return mFrameRate; }
    double GetAspectRatio() const { return mAspectRatio; }
    unsigned long GetSampleRate() const { return mSampleRate; }
    unsigned short GetChannelCount() const { return mChannels; }
    unsigned short GetBitsPerSample() const { return mBitsPerSample; }

    CSourceFilterWrapper* GetSource() const { return mSource; }
    CSplitterFilter* GetSplitter() const { return mSplitter; }
    CSplitterFilter* GetSecondSplitter() const { return mSecondSplitter; }
    CVideoDecoderFilter* GetVideoDecoder() const { return mVideoDecoder; }
    CAudioDecoderFilter* GetAudioDecoder() const { return mAudioDecoder; }

protected:
    // Whether a pin the chain would hand on needs no decoder.
    bool PassesVideo(CFilterPin* pin);
    bool PassesAudio(CFilterPin* pin);
    // The facts of a pin: false when it offers none.
    bool ReadVideoFrom(CFilterPin* pin);
    bool ReadAudioFrom(CFilterPin* pin);

    CSourceFilterWrapper* mSource;
    CSplitterFilter* mSplitter;
    CSplitterFilter* mSecondSplitter;
    CVideoDecoderFilter* mVideoDecoder;
    CAudioDecoderFilter* mAudioDecoder;
    EVideoType mVideoDecoderChoice;
    EAudioType mAudioDecoderChoice;
    bool mVideoOn;
    bool mAudioOn;
    unsigned short mWidth;
    unsigned short mHeight;
    double mFrameRate;
    double mAspectRatio;
    unsigned long mSampleRate;
    unsigned short mChannels;
    unsigned short mBitsPerSample;
};

// A chain that opens a file by its path through the graph's own source.
class ZKENGINE_API CFileReaderInputFilters : public CFileInputFilters {
public:
    explicit CFileReaderInputFilters(CDirectShowGraph* graph);

    // Makes the "File" source for the path unless one exists.
    bool BuildFilters() override;
    // The first of the splitter, the audio decoder, the video decoder and
    // the source that tells one.
    bool GetPosition(double& seconds) override;

    void SetPath(const char* path) { mPath = path ? path : ""; }
    const CString& GetPath() const { return mPath; }

protected:
    // BuildFilters, then the named splitter unless one exists.
    bool BuildWithSplitter(const char* name);

    CString mPath;
};

// Type 1. A splitter without a video or audio pin gets a "DV Splitter"
// behind its stream pin: an AVI file of one interleaved DV stream.
class ZKENGINE_API CAviInputFilters : public CFileReaderInputFilters {
public:
    explicit CAviInputFilters(CDirectShowGraph* graph);
    bool BuildFilters() override;
    CFilterPin* GetSplitterVideoPin() override;
    CFilterPin* GetSplitterAudioPin() override;
    void AddVideoCandidates(CPointerList& list, const GUID& major, const GUID& subtype, const GUID& format) override;
    void AddAudioCandidates(CPointerList& list, const GUID& major, const GUID& subtype, const GUID& format) override;

protected:
    void AddSecondSplitter();
};

// Type 2.
class ZKENGINE_API CMpeg1InputFilters : public CFileReaderInputFilters {
public:
    explicit CMpeg1InputFilters(CDirectShowGraph* graph);
    bool BuildFilters() override;
    void AddVideoCandidates(CPointerList& list, const GUID& major, const GUID& subtype, const GUID& format) override;
    void AddAudioCandidates(CPointerList& list, const GUID& major, const GUID& subtype, const GUID& format) override;
};

// Type 3; the other MPEG-2 splitters share its candidates.
class ZKENGINE_API CMpeg2InputFilters : public CFileReaderInputFilters {
public:
    explicit CMpeg2InputFilters(CDirectShowGraph* graph);
    bool BuildFilters() override;
    void AddVideoCandidates(CPointerList& list, const GUID& major, const GUID& subtype, const GUID& format) override;
    void AddAudioCandidates(CPointerList& list, const GUID& major, const GUID& subtype, const GUID& format) override;

protected:
    CMpeg2InputFilters(CDirectShowGraph* graph, const char* splitterName);
    const char* mSplitterName;
};

// Type 14.
class ZKENGINE_API CMpeg2DemuxInputFilters : public CMpeg2InputFilters {
public:
    explicit CMpeg2DemuxInputFilters(CDirectShowGraph* graph);
};

// Type 1003.
class ZKENGINE_API CPixelaMpeg2InputFilters : public CMpeg2InputFilters {
public:
    explicit CPixelaMpeg2InputFilters(CDirectShowGraph* graph);
};

// Type 1004.
class ZKENGINE_API CLigosMpeg2InputFilters : public CMpeg2InputFilters {
public:
    explicit CLigosMpeg2InputFilters(CDirectShowGraph* graph);
};

// Type 1005.
class ZKENGINE_API CElecardMpeg2InputFilters : public CMpeg2InputFilters {
public:
    explicit CElecardMpeg2InputFilters(CDirectShowGraph* graph);
};

// Type 1006: its own decoders first.
class ZKENGINE_API CMainConceptMpeg2InputFilters : public CMpeg2InputFilters {
public:
    explicit CMainConceptMpeg2InputFilters(CDirectShowGraph* graph);
    void AddVideoCandidates(CPointerList& list, const GUID& major, const GUID& subtype, const GUID& format) override;
    void AddAudioCandidates(CPointerList& list, const GUID& major, const GUID& subtype, const GUID& format) override;
};

class CWmSourceWrapper;

// Type 4: the Windows Media reader delivers the streams itself (pins
// found by "Video" and "Audio"); no splitter.
class ZKENGINE_API CWindowsMediaInputFilters : public CFileReaderInputFilters {
public:
    explicit CWindowsMediaInputFilters(CDirectShowGraph* graph);
    bool BuildFilters() override;
    bool ConnectFilters() override;
    CFilterPin* GetVideoPin() override;
    CFilterPin* GetAudioPin() override;
    bool ReadVideoInfo() override;
    bool ReadAudioInfo() override;
    void AddVideoCandidates(CPointerList& list, const GUID& major, const GUID& subtype, const GUID& format) override;
    void AddAudioCandidates(CPointerList& list, const GUID& major, const GUID& subtype, const GUID& format) override;

    CWmSourceWrapper* GetReader() const { return mReader; }

protected:
    // The source's own stream pins, when they can be found.
    virtual CFilterPin* ReaderVideoPin();
    virtual CFilterPin* ReaderAudioPin();

    CWmSourceWrapper* mReader; // the source, typed
};

class CIcmHandlerWrapper;
class CAcmHandlerWrapper;

// Type 12: the legacy Windows Media source (its first pin "Video Out", its
// second "Audio Out") with the system's stream handlers behind it. The
// pin the "ICM Handler" takes is the video stream, the other goes to the
// "ACM Handler".
class ZKENGINE_API CStreamHandlerInputFilters : public CWindowsMediaInputFilters {
public:
    explicit CStreamHandlerInputFilters(CDirectShowGraph* graph);
    ~CStreamHandlerInputFilters() override;
    bool BuildFilters() override;
    bool CreateFilters() override;
    void Release() override;
    CFilterPin* GetVideoPin() override;
    CFilterPin* GetAudioPin() override;
    bool ConnectFilters() override;
    void DisconnectFilters() override;
    bool ReadVideoInfo() override;
    bool ReadAudioInfo() override;

    CIcmHandlerWrapper* GetIcmHandler() const { return mIcmHandler; }
    CAcmHandlerWrapper* GetAcmHandler() const { return mAcmHandler; }

protected:
    CIcmHandlerWrapper* mIcmHandler;
    CAcmHandlerWrapper* mAcmHandler;
};

// Type 6: the maker's own reader, made anew by every BuildFilters, with
// "Video Out" and "Audio Out"; its facts come from its pins only.
class ZKENGINE_API CQuickTimeInputFilters : public CWindowsMediaInputFilters {
public:
    explicit CQuickTimeInputFilters(CDirectShowGraph* graph);
    bool BuildFilters() override;
    bool ReadVideoInfo() override;
    bool ReadAudioInfo() override;
    void AddVideoCandidates(CPointerList& list, const GUID& major, const GUID& subtype, const GUID& format) override;
    void AddAudioCandidates(CPointerList& list, const GUID& major, const GUID& subtype, const GUID& format) override;
};

// Type 7.
class ZKENGINE_API CRealMediaInputFilters : public CFileReaderInputFilters {
public:
    explicit CRealMediaInputFilters(CDirectShowGraph* graph);
    bool BuildFilters() override;
    void AddVideoCandidates(CPointerList& list, const GUID& major, const GUID& subtype, const GUID& format) override;
    void AddAudioCandidates(CPointerList& list, const GUID& major, const GUID& subtype, const GUID& format) override;
};

// Type 5.
class ZKENGINE_API CWavInputFilters : public CFileReaderInputFilters {
public:
    explicit CWavInputFilters(CDirectShowGraph* graph);
    bool BuildFilters() override;
    void AddAudioCandidates(CPointerList& list, const GUID& major, const GUID& subtype, const GUID& format) override;
};

// Type 17.
class ZKENGINE_API CMp4InputFilters : public CFileReaderInputFilters {
public:
    explicit CMp4InputFilters(CDirectShowGraph* graph);
    bool BuildFilters() override;
    void AddVideoCandidates(CPointerList& list, const GUID& major, const GUID& subtype, const GUID& format) override;
    void AddAudioCandidates(CPointerList& list, const GUID& major, const GUID& subtype, const GUID& format) override;
};

// Type 1000.
class ZKENGINE_API COggInputFilters : public CFileReaderInputFilters {
public:
    explicit COggInputFilters(CDirectShowGraph* graph);
    bool BuildFilters() override;
    void AddVideoCandidates(CPointerList& list, const GUID& major, const GUID& subtype, const GUID& format) override;
    void AddAudioCandidates(CPointerList& list, const GUID& major, const GUID& subtype, const GUID& format) override;
};

// Type 1001.
class ZKENGINE_API CAc3InputFilters : public CFileReaderInputFilters {
public:
    explicit CAc3InputFilters(CDirectShowGraph* graph);
    bool BuildFilters() override;
    void AddAudioCandidates(CPointerList& list, const GUID& major, const GUID& subtype, const GUID& format) override;
};

// Type 2004.
class ZKENGINE_API CAudibleInputFilters : public CFileReaderInputFilters {
public:
    explicit CAudibleInputFilters(CDirectShowGraph* graph);
    bool BuildFilters() override;
};

// Type 2010.
class ZKENGINE_API CMatroskaInputFilters : public COggInputFilters {
public:
    explicit CMatroskaInputFilters(CDirectShowGraph* graph);
    bool BuildFilters() override;
};

class CAudioTrackWrapper;
class CDoubleBufferWrapper;

// Type 13: an audio CD track by adapter, SCSI id and track number (with
// adapter 255, the file at the path) through a "Double Buffer"; audio only.
class ZKENGINE_API CAudioTrackInputFilters : public CFileReaderInputFilters {
public:
    explicit CAudioTrackInputFilters(CDirectShowGraph* graph);
    ~CAudioTrackInputFilters() override;
    // The settings reach the track reader here, also on a rebuild.
    bool BuildFilters() override;
    bool CreateFilters() override;
    void Release() override;
    CFilterPin* GetAudioPin() override;
    bool ConnectFilters() override;
    void DisconnectFilters() override;

    void SetAdapterId(unsigned char id) { mAdapterId = id; }
    void SetScsiId(unsigned char id) { mScsiId = id; }
    void SetTrackNumber(unsigned char track) { mTrackNumber = track; }
    unsigned char GetAdapterId() const { return mAdapterId; }
    unsigned char GetScsiId() const { return mScsiId; }
    unsigned char GetTrackNumber() const { return mTrackNumber; }
    CAudioTrackWrapper* GetTrack() const { return mTrack; }
    CDoubleBufferWrapper* GetDoubleBuffer() const { return mDoubleBuffer; }

protected:
    CAudioTrackWrapper* mTrack; // the source, typed
    CDoubleBufferWrapper* mDoubleBuffer;
    unsigned char mAdapterId;
    unsigned char mScsiId;
    unsigned char mTrackNumber;
};

class CDvdNavigatorWrapper;

// The DVD information chain: the system's DVD navigator, pointed at the
// path, delivers the streams ("Video Out" found by "Video", "Audio Out" by
// "AC3"); the candidates are those of the MPEG-2 splitter. Made directly,
// not by container type.
class ZKENGINE_API CDvdInfoInputFilters : public CWindowsMediaInputFilters {
public:
    explicit CDvdInfoInputFilters(CDirectShowGraph* graph);
    bool BuildFilters() override;
    void AddVideoCandidates(CPointerList& list, const GUID& major, const GUID& subtype, const GUID& format) override;
    void AddAudioCandidates(CPointerList& list, const GUID& major, const GUID& subtype, const GUID& format) override;

    CDvdNavigatorWrapper* GetNavigator() const { return mNavigator; }

protected:
    CFilterPin* ReaderVideoPin() override;
    CFilterPin* ReaderAudioPin() override;

    CDvdNavigatorWrapper* mNavigator; // the source, typed
};

class ZKENGINE_API UFiltersUtils {
public:
    UFiltersUtils() = delete;

    // A new chain for the container type, or null for a type without one.
    // The caller owns it.
    static CFileInputFilters* CreateFileInputFilters(CDirectShowGraph* graph, ESplitterType type);
    // Opens the path with the chain: video (audio) is on unless its type
    // is 1, the types become the decoder choices. On failure the chain is
    // released but stays the caller's to delete: it is never deleted here.
    static bool TestRun(CFileInputFilters* chain, const char* path, EVideoType video, EAudioType audio);
    // The chain of the type that opens the path (the caller owns it), or
    // null; a chain that fails is released and deleted.
    static CFileInputFilters* TestFileInputFilters(CDirectShowGraph* graph, const char* path, ESplitterType type,
                                                   EVideoType video, EAudioType audio);
};
