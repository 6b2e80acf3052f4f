/*
 * Keeps a file's extension in step with the container type of a watched CMediaInfo. A splitter
 * type notice reaches Respond, which calls Update; Update asks GetExtension and has the file
 * replace its extension. SetMediaInfo moves the watch, and message 0 ends it.
 */
#include "zkmedia/MediaFileNameMonitor.h"

#include "zkwinui/MediaFileExtension.h"

CMediaFileNameMonitor::CMediaFileNameMonitor()
    : mMediaInfo(nullptr), mFile(nullptr), mMediaInfoBroadcaster(nullptr)
{
}

// The copy gets the pointers without calling AddListener; SetMediaInfo with the same object then
// registers it.
CMediaFileNameMonitor::CMediaFileNameMonitor(const CMediaFileNameMonitor& other)
    : CListener(other),
      mMediaInfo(other.mMediaInfo),
      mFile(other.mFile),
      mMediaInfoBroadcaster(other.mMediaInfoBroadcaster)
{
}

CMediaFileNameMonitor::~CMediaFileNameMonitor() = default;

CMediaFileNameMonitor& CMediaFileNameMonitor::operator=(const CMediaFileNameMonitor& other)
{
    CListener::operator=(other);
    mMediaInfo = other.mMediaInfo;
    mFile = other.mFile;
    mMediaInfoBroadcaster = other.mMediaInfoBroadcaster;
    return *this;
}

bool CMediaFileNameMonitor::ListenToMessage(LONG message, const void* p1, const void* p2)
{
    // The watched object is going away, so its pointers are dropped before they can be used again.
    // p1 is compared with the broadcaster pointer, since the address of a base part can differ
    // from that of the whole object.
    if (message == 0 && p1 != nullptr && p1 == mMediaInfoBroadcaster) {
        mMediaInfo = nullptr;
        mMediaInfoBroadcaster = nullptr;
    }
    return CListener::ListenToMessage(message, p1, p2);
}

bool CMediaFileNameMonitor::Respond(LONG what, CBroadcaster* sender, LPARAM a, LPARAM b)
{
    if (what == CMediaInfo::kSplitterTypeChanged) {
        Update();
        return true;
    }
    return CListener::Respond(what, sender, a, b);
}

CString CMediaFileNameMonitor::GetExtension()
{
    return "err";
}

void CMediaFileNameMonitor::SetMediaInfo(CMediaInfo* mediaInfo)
{
    if (mediaInfo == mMediaInfo && (mediaInfo == nullptr || IsListeningTo(mMediaInfoBroadcaster)))
        return;
    if (mMediaInfo != nullptr && mMediaInfo != mediaInfo && IsListeningTo(mMediaInfoBroadcaster))
        mMediaInfo->RemoveListener(this);
    // The file name is not touched here: it changes at the next splitter type notice or Update
    // call.
    mMediaInfo = mediaInfo;
    mMediaInfoBroadcaster = mediaInfo;
    if (mediaInfo != nullptr && !IsListeningTo(mediaInfo))
        mediaInfo->AddListener(this);
}

void CMediaFileNameMonitor::Update()
{
    if (mFile == nullptr || mFile->GetFileNameOnly().IsEmpty())
        return;
    mFile->ReplaceExtension(GetExtension());
}

CString CAudioFileNameMonitor::GetExtension()
{
    // With no watched object there is no container type to look up, so the base's "err" is used.
    if (mMediaInfo == nullptr)
        return CMediaFileNameMonitor::GetExtension();
    return UMediaFileExtension::GetAudioFileExtension(mMediaInfo->GetSplitterType());
}

CString CVideoFileNameMonitor::GetExtension()
{
    if (mMediaInfo == nullptr)
        return CMediaFileNameMonitor::GetExtension();
    return UMediaFileExtension::GetVideoFileExtension(mMediaInfo->GetSplitterType());
}
