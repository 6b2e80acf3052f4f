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
    CString mPath;
};
