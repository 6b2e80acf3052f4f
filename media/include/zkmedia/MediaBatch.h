#pragma once

#include "zkmedia/AudioReader.h"
#include "zkmedia/AudioWriter.h"
#include "zkmedia/PersistItemList.h"

// A conversion batch: one output format and file rule for a list of
// inputs (CAudioReader items, which the batch owns). Copied only by Clone
// or assignment, so each copy owns its own items. Clean leaves the list;
// loading replaces it, and a stored item of another class fails the load.
class ZKMEDIA_API CMediaBatch : public CAudioWriter {
    ZKMEDIA_PERSIST_STUBS(CMediaBatch)
public:
    static constexpr LONG kType = ZkFourCC("mebc");

    CMediaBatch();
    CMediaBatch(const CMediaBatch&) = delete;
    ~CMediaBatch() override;
    CMediaBatch& operator=(const CMediaBatch& other);

    void SaveSelf(CPersistStorage& storage) override;
    void LoadSelf(CPersistStorage& storage) override;

    CPersistList* GetFiles() { return &mFiles; }
    int GetFileCount() const { return mFiles.GetItemCount(); }
    // Null outside the list.
    CAudioReader* GetFile(int index) const;
    int GetFileIndex(CAudioReader* reader) const { return mFiles.GetIndex(reader); }
    // The batch owns the reader from now on.
    void AddFile(CAudioReader* reader) { mFiles.Add(reader); }
    // The reader is not deleted: it belongs to the caller again.
    void RemoveFile(CAudioReader* reader) { mFiles.Remove(reader); }

protected:
    CPersistItemList mFiles;
};

// A batch preset for audio output: PCM in WAV.
class ZKMEDIA_API CAudioBatch : public CMediaBatch {
    ZKMEDIA_PERSIST_STUBS(CAudioBatch)
public:
    static constexpr LONG kType = ZkFourCC("aubc");

    CAudioBatch();
    CAudioBatch(const CAudioBatch&) = delete;
    ~CAudioBatch() override;
    CAudioBatch& operator=(const CAudioBatch& other) = default;
};

// A batch preset for video output: AVI, scaled to fit, PCM sound.
class ZKMEDIA_API CVideoBatch : public CMediaBatch {
    ZKMEDIA_PERSIST_STUBS(CVideoBatch)
public:
    static constexpr LONG kType = ZkFourCC("vibc");

    CVideoBatch();
    CVideoBatch(const CVideoBatch&) = delete;
    ~CVideoBatch() override;
    CVideoBatch& operator=(const CVideoBatch& other) = default;
};
