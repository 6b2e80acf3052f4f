#pragma once

#include "plat/afx/String.h"
#include "zkbase/Broadcaster.h"
#include "zkmedia/AudioCdBatch.h"
#include "zkmedia/MediaBatch.h"

// Names the output files of a batch's entries after their input files,
// with the extension of the batch's output container and no folder: an
// entry added to the list is named at once, and a change of container
// renames every entry. It listens to the batch's output type and file
// list, not to the batch; it owns none of them. The base answers the
// extension "err".
//
// When the output type or the list goes away (message 0, as when the batch
// is destroyed) the monitor forgets the batch and both. A copy holds the
// same objects but is registered nowhere; setting the batch again
// registers it.
class ZKMEDIA_API CBatchFileNameMonitor : public CListener {
public:
    CBatchFileNameMonitor();
    CBatchFileNameMonitor(const CBatchFileNameMonitor& other);
    ~CBatchFileNameMonitor() override;
    CBatchFileNameMonitor& operator=(const CBatchFileNameMonitor& other);

    bool ListenToMessage(LONG message, const void* p1, const void* p2) override;
    bool Respond(LONG what, CBroadcaster* sender, LPARAM a, LPARAM b) override;
    virtual CString GetExtension();

    // Renames nothing by itself.
    void SetBatch(CMediaBatch* batch);
    CMediaBatch* GetBatch() const { return mBatch; }
    CMediaInfo* GetMediaInfo() const { return mMediaInfo; }
    CPersistList* GetFiles() const { return mFiles; }

    void UpdateFile(CAudioReader* reader);
    void UpdateAll();

protected:
    CMediaBatch* mBatch;
    CMediaInfo* mMediaInfo;
    CPersistList* mFiles;

private:
    const CBroadcaster* mMediaInfoBroadcaster;
    const CBroadcaster* mFilesBroadcaster;
};

// The audio file extension of the batch's container.
class ZKMEDIA_API CAudioBatchFileNameMonitor : public CBatchFileNameMonitor {
public:
    CString GetExtension() override;
};

// The video file extension of the batch's container.
class ZKMEDIA_API CVideoBatchFileNameMonitor : public CBatchFileNameMonitor {
public:
    CString GetExtension() override;
};

// Names the output file of each CD track of a batch "TrackNN.ext": the
// track number counted from 1, two digits at least, and the audio
// extension of the batch's container. As the batch monitor, it listens to
// the batch's output type and track list.
class ZKMEDIA_API CAudioCdBatchFileNameMonitor : public CListener {
public:
    CAudioCdBatchFileNameMonitor();
    CAudioCdBatchFileNameMonitor(const CAudioCdBatchFileNameMonitor& other);
    ~CAudioCdBatchFileNameMonitor() override;
    CAudioCdBatchFileNameMonitor& operator=(const CAudioCdBatchFileNameMonitor& other);

    bool ListenToMessage(LONG message, const void* p1, const void* p2) override;
    bool Respond(LONG what, CBroadcaster* sender, LPARAM a, LPARAM b) override;

    void SetBatch(CAudioCdBatch* batch);
    CAudioCdBatch* GetBatch() const { return mBatch; }
    CMediaInfo* GetMediaInfo() const { return mMediaInfo; }
    CPersistList* GetTracks() const { return mTracks; }

    void UpdateFile(CAudioCdReader* reader);
    void UpdateAll();

protected:
    CAudioCdBatch* mBatch;
    CMediaInfo* mMediaInfo;
    CPersistList* mTracks;

private:
    const CBroadcaster* mMediaInfoBroadcaster;
    const CBroadcaster* mTracksBroadcaster;
};
