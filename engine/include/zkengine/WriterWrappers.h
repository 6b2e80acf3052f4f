// The multiplexer, writer and renderer wrappers that do more than fix
// their creation values: the AVI multiplexer (interleaving and stream
// control), the Windows Media writers (profile configuration) and the
// renderers.
#pragma once

#include "zkengine/FilterWrappers.h"
#include "zkengine/OwnFilterWrappers.h"

struct IAMStreamControl;
struct IConfigAsfWriter2;

// Both inputs take any type and are looked up again once disconnected.
class ZKENGINE_API CAviMux : public CMultiplexerFilter {
public:
    CAviMux(CDirectShowGraph* graph, const char* name);
    ~CAviMux() override;
    bool Create() override;
    void Release() override;

    void GetControls();
    void StartRecording();
    void StopRecording();

    // Capture interleaving instead of full interleaving; read at Create.
    static bool sCapturing;

protected:
    IAMStreamControl* mVideoControl;
    IAMStreamControl* mAudioControl;
};

// The Windows Media writer: configured with the catalogue's profile of the
// chosen name, or else the closest one to the bitrate.
class ZKENGINE_API CWmAsfWriterWrapper : public CFileWriterWrapper {
public:
    CWmAsfWriterWrapper(CDirectShowGraph* graph, const char* name);
    ~CWmAsfWriterWrapper() override;
    bool Create() override;
    void Release() override;
    void PromptCreateError() override;

    virtual bool ConfigureProfile();
    virtual bool ConfigureProfileByName(const char* name, bool withVideo, bool withAudio);
    virtual bool ConfigureProfileByBitrate(unsigned long bitrate, bool withVideo, bool withAudio);

    void SetWithVideo(bool on) { mWithVideo = on; }
    void SetWithAudio(bool on) { mWithAudio = on; }
    void SetBitrate(unsigned long bitrate) { mBitrate = bitrate; }
    void SetProfileName(const char* name) { mProfileName = name ? name : ""; }
    CFilterPin* GetVideoPin() { return mVideoPin; }
    CFilterPin* GetAudioPin() { return mAudioPin; }

protected:
    // Configures with the profile and turns indexing on.
    bool ConfigureWith(IWMProfile* profile);

    IConfigAsfWriter2* mConfig;
    CFilterPin* mVideoPin;
    CFilterPin* mAudioPin;
    bool mWithVideo;
    bool mWithAudio;
    unsigned long mBitrate;
    CString mProfileName;
};

// The video chain's writer: a named profile is copied with the chain's
// frame size and rate.
class ZKENGINE_API CWmVideoWriterWrapper : public CWmAsfWriterWrapper {
public:
    CWmVideoWriterWrapper(CDirectShowGraph* graph, const char* name);
    bool ConfigureProfileByName(const char* name, bool withVideo, bool withAudio) override;

    void SetFrameRate(double rate) { mFrameRate = rate; }
    void SetWidth(unsigned short width) { mWidth = width; }
    void SetHeight(unsigned short height) { mHeight = height; }

protected:
    double mFrameRate;
    unsigned short mWidth;
    unsigned short mHeight;
};

// The maker's Flash writer, an outside filter the platform does not
// provide: it fails to create and asks the user to reinstall.
class ZKENGINE_API CFlashWriterWrapper : public CFileWriterWrapper {
public:
    CFlashWriterWrapper(CDirectShowGraph* graph, const char* name);
};

// The same writer as the "File Writer" of the writer-only video chain.
class ZKENGINE_API CFlashFileWriterWrapper : public CFileWriterWrapper {
public:
    CFlashFileWriterWrapper(CDirectShowGraph* graph, const char* name);
};

class ZKENGINE_API CDSoundRendererWrapper : public CSinkFilterWrapper {
public:
    CDSoundRendererWrapper(CDirectShowGraph* graph, const char* name);
};

// The default video renderer, or the classic one when it cannot be made.
class ZKENGINE_API CDefaultVideoRendererWrapper : public CSinkFilterWrapper {
public:
    CDefaultVideoRendererWrapper(CDirectShowGraph* graph, const char* name);
};

class ZKENGINE_API CVideoRendererWrapper : public CSinkFilterWrapper {
public:
    CVideoRendererWrapper(CDirectShowGraph* graph, const char* name);
};
