#pragma once

#include "plat/afx/String.h"

#include "zkbase/Broadcaster.h"
#include "zkmedia/MediaInfo.h"
#include "zkmedia/PersistFile.h"

// Gives a file the extension of a media info's container whenever the
// container changes ('mdig'). It listens to the media info and holds the
// file without listening to it; it owns neither. The base answers the
// extension "err".
//
// When the media info goes away (message 0) the monitor forgets it. A copy
// holds the same objects but is registered nowhere; setting the same media
// info again registers it.
class ZKMEDIA_API CMediaFileNameMonitor : public CListener {
public:
    CMediaFileNameMonitor();
    CMediaFileNameMonitor(const CMediaFileNameMonitor& other);
    ~CMediaFileNameMonitor() override;
    CMediaFileNameMonitor& operator=(const CMediaFileNameMonitor& other);

    bool ListenToMessage(LONG message, const void* p1, const void* p2) override;
    bool Respond(LONG what, CBroadcaster* sender, LPARAM a, LPARAM b) override;
    virtual CString GetExtension();

    void SetMediaInfo(CMediaInfo* mediaInfo);
    void SetFile(CPersistFile* file) { mFile = file; }
    CMediaInfo* GetMediaInfo() const { return mMediaInfo; }
    CPersistFile* GetFile() const { return mFile; }

    // Replaces the file's extension; nothing without a file or when its
    // name part is empty.
    void Update();

protected:
    CMediaInfo* mMediaInfo;
    CPersistFile* mFile;

private:
    // The media info as the broadcaster it was registered with, to know it
    // in message 0 once its derived parts are gone.
    const CBroadcaster* mMediaInfoBroadcaster;
};

// The audio file extension of the container.
class ZKMEDIA_API CAudioFileNameMonitor : public CMediaFileNameMonitor {
public:
    CString GetExtension() override;
};

// The video file extension of the container.
class ZKMEDIA_API CVideoFileNameMonitor : public CMediaFileNameMonitor {
public:
    CString GetExtension() override;
};
