/*
 * Derives output file names for the entries of a batch and renews them when the batch's splitter
 * type changes. SetBatch watches the entry list and the media type; an added entry is named alone,
 * and a splitter change renames the whole batch. File batches keep the input's name and take the
 * extension from a virtual GetExtension, while CD batches build names from track numbers. The
 * monitors own none of the objects they watch, and forget the batch as soon as one of the two
 * broadcasters reports message 0.
 */
#include "zkmedia/BatchFileNameMonitor.h"

#include "Property.h"
#include "zksystem/FileUtils.h"
#include "zkwinui/MediaFileExtension.h"

CBatchFileNameMonitor::CBatchFileNameMonitor()
    : mBatch(nullptr), mMediaInfo(nullptr), mFiles(nullptr), mMediaInfoBroadcaster(nullptr), mFilesBroadcaster(nullptr)
{
}

CBatchFileNameMonitor::CBatchFileNameMonitor(const CBatchFileNameMonitor& other)
    : CListener(other),
      mBatch(other.mBatch),
      mMediaInfo(other.mMediaInfo),
      mFiles(other.mFiles),
      mMediaInfoBroadcaster(other.mMediaInfoBroadcaster),
      mFilesBroadcaster(other.mFilesBroadcaster)
{
}

CBatchFileNameMonitor::~CBatchFileNameMonitor() = default;

CBatchFileNameMonitor& CBatchFileNameMonitor::operator=(const CBatchFileNameMonitor& other)
{
    CListener::operator=(other);
    mBatch = other.mBatch;
    mMediaInfo = other.mMediaInfo;
    mFiles = other.mFiles;
    mMediaInfoBroadcaster = other.mMediaInfoBroadcaster;
    mFilesBroadcaster = other.mFilesBroadcaster;
    return *this;
}

bool CBatchFileNameMonitor::ListenToMessage(LONG message, const void* p1, const void* p2)
{
    if (message == 0 && p1 != nullptr && (p1 == mMediaInfoBroadcaster || p1 == mFilesBroadcaster)) {
        // Both are members of the batch: it is going away.
        if (p1 != mMediaInfoBroadcaster && IsListeningTo(mMediaInfoBroadcaster))
            mMediaInfo->RemoveListener(this);
        if (p1 != mFilesBroadcaster && IsListeningTo(mFilesBroadcaster))
            mFiles->RemoveListener(this);
        mBatch = nullptr;
        mMediaInfo = nullptr;
        mFiles = nullptr;
        mMediaInfoBroadcaster = nullptr;
        mFilesBroadcaster = nullptr;
    }
    return CListener::ListenToMessage(message, p1, p2);
}

bool CBatchFileNameMonitor::Respond(LONG what, CBroadcaster* sender, LPARAM a, LPARAM b)
{
    if (what == CPersistList::kItemAdded && sender != nullptr && sender == mFilesBroadcaster) {
        // The message carries the added item as a pointer packed into an LPARAM. Its type is
        // tested before the downcast, because the list deals in CPersistObject.
        CPersistObject* item = reinterpret_cast<CPersistObject*>(a);
        if (item != nullptr && item->IsInstanceOf(CAudioReader::kType))
            UpdateFile(static_cast<CAudioReader*>(item));
        return true;
    }
    // No sender test here: any splitter change refreshes the names of the current batch, and
    // without a batch UpdateAll does nothing.
    if (what == CMediaInfo::kSplitterTypeChanged) {
        UpdateAll();
        return true;
    }
    return CListener::Respond(what, sender, a, b);
}

CString CBatchFileNameMonitor::GetExtension()
{
    // Fallback extension, also used by the derived monitors while no media type is bound.
    return CString("err");
}

void CBatchFileNameMonitor::SetBatch(CMediaBatch* batch)
{
    // Setting the same batch again is ignored only while the list is still being listened to;
    // otherwise the watches are renewed.
    if (batch == mBatch && (batch == nullptr || IsListeningTo(mFilesBroadcaster)))
        return;
    mBatch = batch;
    // A null batch yields null for both targets, so the two watches are always moved together.
    // Entries already in the list are not renamed by this method.
    CPersistList* files = batch != nullptr ? batch->GetFiles() : nullptr;
    CMediaInfo* mediaInfo = batch != nullptr ? &batch->GetVideoType() : nullptr;
    zkmedia::RebindWatch(*this, mFiles, mFilesBroadcaster, files);
    zkmedia::RebindWatch(*this, mMediaInfo, mMediaInfoBroadcaster, mediaInfo);
}

void CBatchFileNameMonitor::UpdateFile(CAudioReader* reader)
{
    if (reader == nullptr)
        return;
    // Only the file-name part is used, so the output path set below carries no folder from the
    // input.
    const CString name = reader->GetInputFile().GetFileNameOnly();
    // The virtual call lets the audio and video monitors pick different extensions for the same
    // splitter type.
    const CString extension = GetExtension();
    const CString outputName = UFileUtils::ReplaceExtension(name, extension);
    reader->GetOutputFile().SetFilePath(outputName);
}

void CBatchFileNameMonitor::UpdateAll()
{
    if (mBatch == nullptr)
        return;
    // The count is read again on each pass, and UpdateFile skips a null entry.
    for (int i = 0; i < mBatch->GetFileCount(); ++i)
        UpdateFile(mBatch->GetFile(i));
}

CString CAudioBatchFileNameMonitor::GetExtension()
{
    // The base version is named explicitly; an unqualified call would run this method again
    // without end.
    if (mMediaInfo == nullptr)
        return CBatchFileNameMonitor::GetExtension();
    return UMediaFileExtension::GetAudioFileExtension(mMediaInfo->GetSplitterType());
}

CString CVideoBatchFileNameMonitor::GetExtension()
{
    if (mMediaInfo == nullptr)
        return CBatchFileNameMonitor::GetExtension();
    // Same splitter type as the audio monitor uses, but looked up in the table for video
    // extensions.
    return UMediaFileExtension::GetVideoFileExtension(mMediaInfo->GetSplitterType());
}

CAudioCdBatchFileNameMonitor::CAudioCdBatchFileNameMonitor()
    : mBatch(nullptr), mMediaInfo(nullptr), mTracks(nullptr), mMediaInfoBroadcaster(nullptr), mTracksBroadcaster(nullptr)
{
}

CAudioCdBatchFileNameMonitor::CAudioCdBatchFileNameMonitor(const CAudioCdBatchFileNameMonitor& other)
    : CListener(other),
      mBatch(other.mBatch),
      mMediaInfo(other.mMediaInfo),
      mTracks(other.mTracks),
      mMediaInfoBroadcaster(other.mMediaInfoBroadcaster),
      mTracksBroadcaster(other.mTracksBroadcaster)
{
}

CAudioCdBatchFileNameMonitor::~CAudioCdBatchFileNameMonitor() = default;

CAudioCdBatchFileNameMonitor& CAudioCdBatchFileNameMonitor::operator=(const CAudioCdBatchFileNameMonitor& other)
{
    CListener::operator=(other);
    mBatch = other.mBatch;
    mMediaInfo = other.mMediaInfo;
    mTracks = other.mTracks;
    mMediaInfoBroadcaster = other.mMediaInfoBroadcaster;
    mTracksBroadcaster = other.mTracksBroadcaster;
    return *this;
}

bool CAudioCdBatchFileNameMonitor::ListenToMessage(LONG message, const void* p1, const void* p2)
{
    // Either broadcaster is enough to give up both watches, since the list and the media type come
    // from one batch.
    if (message == 0 && p1 != nullptr && (p1 == mMediaInfoBroadcaster || p1 == mTracksBroadcaster)) {
        if (p1 != mMediaInfoBroadcaster && IsListeningTo(mMediaInfoBroadcaster))
            mMediaInfo->RemoveListener(this);
        if (p1 != mTracksBroadcaster && IsListeningTo(mTracksBroadcaster))
            mTracks->RemoveListener(this);
        mBatch = nullptr;
        mMediaInfo = nullptr;
        mTracks = nullptr;
        mMediaInfoBroadcaster = nullptr;
        mTracksBroadcaster = nullptr;
    }
    return CListener::ListenToMessage(message, p1, p2);
}

bool CAudioCdBatchFileNameMonitor::Respond(LONG what, CBroadcaster* sender, LPARAM a, LPARAM b)
{
    if (what == CPersistList::kItemAdded && sender != nullptr && sender == mTracksBroadcaster) {
        CPersistObject* item = reinterpret_cast<CPersistObject*>(a);
        // Other kinds of item are accepted without being named, and the message still counts as
        // handled.
        if (item != nullptr && item->IsInstanceOf(CAudioCdReader::kType))
            UpdateFile(static_cast<CAudioCdReader*>(item));
        return true;
    }
    if (what == CMediaInfo::kSplitterTypeChanged) {
        UpdateAll();
        return true;
    }
    return CListener::Respond(what, sender, a, b);
}

void CAudioCdBatchFileNameMonitor::SetBatch(CAudioCdBatch* batch)
{
    // The list's broadcaster stands for the whole binding in this test; the media type's is not
    // checked.
    if (batch == mBatch && (batch == nullptr || IsListeningTo(mTracksBroadcaster)))
        return;
    mBatch = batch;
    CPersistList* tracks = batch != nullptr ? batch->GetTracks() : nullptr;
    CMediaInfo* mediaInfo = batch != nullptr ? &batch->GetVideoType() : nullptr;
    zkmedia::RebindWatch(*this, mTracks, mTracksBroadcaster, tracks);
    zkmedia::RebindWatch(*this, mMediaInfo, mMediaInfoBroadcaster, mediaInfo);
}

void CAudioCdBatchFileNameMonitor::UpdateFile(CAudioCdReader* reader)
{
    if (reader == nullptr)
        return;
    // Stored numbers start at zero and names at one. The sum is an int, so even a UCHAR of 255
    // gives 256 without wrapping.
    const int number = reader->GetAudioCdTrack().GetTrackNumber() + 1;
    const CString extension = mMediaInfo != nullptr
                                  ? UMediaFileExtension::GetAudioFileExtension(mMediaInfo->GetSplitterType())
                                  : CString("err");
    CString name;
    // The zero keeps names in track order when sorted as text: stored 8 gives Track09 and stored 9
    // gives Track10. Numbers from 100 simply get longer.
    if (number >= 10)
        name.Format("Track%d.%s", number, static_cast<const char*>(extension));
    else
        name.Format("Track0%d.%s", number, static_cast<const char*>(extension));
    reader->GetOutputFile().SetFilePath(name);
}

void CAudioCdBatchFileNameMonitor::UpdateAll()
{
    if (mBatch == nullptr)
        return;
    // Rewrites each track's output path, including one that was changed after the track was added.
    for (int i = 0; i < mBatch->GetTrackCount(); ++i)
        UpdateFile(mBatch->GetTrack(i));
}
