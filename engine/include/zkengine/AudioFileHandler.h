// Mix-ins of the slide-show administrators and source: the background
// sound file (CAudioFileHandler), the slide list (CSlideShowHandler), and
// CEncodingPass, a progress action meant to group passes.
#pragma once

#include "plat/afx.h"

#include "zkbase/PointerList.h"
#include "zkengine/ZkEngineExport.h"
#include "zkmedia/MediaTypes.h"
#include "zksystem/WindowsProgressAction.h"

class ZKENGINE_API CAudioFileHandler {
public:
    CAudioFileHandler();
    virtual ~CAudioFileHandler();

    void SetAudioFile(const char* path) { mAudioFile = path ? path : ""; }
    void SetAudioFileSplitterType(ESplitterType type) { mAudioFileSplitterType = type; }
    void SetAudioFileAudioType(EAudioType type) { mAudioFileAudioType = type; }
    const CString& GetAudioFile() const { return mAudioFile; }
    ESplitterType GetAudioFileSplitterType() const { return mAudioFileSplitterType; }
    EAudioType GetAudioFileAudioType() const { return mAudioFileAudioType; }

    void CopyAudioInfoTo(CAudioFileHandler* other) const;

protected:
    CString mAudioFile;
    ESplitterType mAudioFileSplitterType;
    EAudioType mAudioFileAudioType;
};

// One slide: the picture's path, its aspect ratio and its time on screen.
struct ZKENGINE_API SSlideRecord {
    CString imagePath;
    double aspectRatio;
    double duration;
};

class ZKENGINE_API CSlideShowHandler {
public:
    CSlideShowHandler();
    CSlideShowHandler(const CSlideShowHandler&) = delete;
    CSlideShowHandler& operator=(const CSlideShowHandler&) = delete;
    virtual ~CSlideShowHandler();

    void SetSlideWidth(unsigned short width) { mSlideWidth = width; }
    void SetSlideHeight(unsigned short height) { mSlideHeight = height; }
    unsigned short GetSlideWidth() const { return mSlideWidth; }
    unsigned short GetSlideHeight() const { return mSlideHeight; }

    void AddSlide(const char* path, double aspectRatio, double duration);
    void ResetSlides();
    int GetSlideCount() const { return mSlides.GetItemCount(); }
    const SSlideRecord* GetSlide(int index) const { return static_cast<const SSlideRecord*>(mSlides.GetAt(index)); }

    // Moves the slides: other (when given) takes this one's size and a copy
    // of every slide; this list ends empty in every case.
    void CopySlideShowInfoTo(CSlideShowHandler* other);

protected:
    CPointerList mSlides;
    unsigned short mSlideWidth;
    unsigned short mSlideHeight;
};

class ZKENGINE_API CEncodingPass : public CWindowsProgressAction {
public:
    CEncodingPass();
    ~CEncodingPass() override;

    // Accepted and ignored: the pass list stays empty.
    void AddPass(CWindowsProgressAction* pass);
    void Reset();

protected:
    CPointerList mPasses;
};
