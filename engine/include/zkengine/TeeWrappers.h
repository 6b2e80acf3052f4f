// The system tees (one stream to a preview and a capture branch) and the
// system transforms placed by CLSID: the colour space converter and the
// AVI handler pair.
#pragma once

#include "zkengine/FilterWrappers.h"

class ZKENGINE_API CTeeWrapper : public CDirectShowFilter {
public:
    CTeeWrapper(CDirectShowGraph* graph, const char* name, const GUID& clsid, const char* previewTag,
                const char* captureTag);
    ~CTeeWrapper() override;
    void Release() override;

    CFilterPin* GetInputPin() { return mInputPin; }
    CFilterPin* GetPreviewPin() { return mPreviewPin; }
    CFilterPin* GetCapturePin() { return mCapturePin; }
    IAMStreamControl* GetStreamControl() const { return mStreamControl; }

protected:
    // The capture pin's stream control; false when there is none.
    bool QueryStreamControl();

    CFilterPin* mInputPin;
    CFilterPin* mPreviewPin;
    CFilterPin* mCapturePin;
    IAMStreamControl* mStreamControl;
};

// "Smart Tee": fails without stream control on its capture pin.
class ZKENGINE_API CSmartTeeWrapper : public CTeeWrapper {
public:
    CSmartTeeWrapper(CDirectShowGraph* graph, const char* name);
    bool Create() override;
};

// "Tee": the infinite pin tee; its first two outputs are preview and capture.
class ZKENGINE_API CInfTeeWrapper : public CTeeWrapper {
public:
    CInfTeeWrapper(CDirectShowGraph* graph, const char* name);
    bool Create() override;
};

class ZKENGINE_API CSystemTransformWrapper : public CTransformFilterWrapper {
public:
    CSystemTransformWrapper(CDirectShowGraph* graph, const char* name, const GUID& clsid, const char* inTag,
                            const char* outTag, const GUID& outType);
};

class ZKENGINE_API CRgbConverterWrapper : public CSystemTransformWrapper {
public:
    CRgbConverterWrapper(CDirectShowGraph* graph, const char* name);
};

class ZKENGINE_API CAcmHandlerWrapper : public CSystemTransformWrapper {
public:
    CAcmHandlerWrapper(CDirectShowGraph* graph, const char* name);
};

class ZKENGINE_API CIcmHandlerWrapper : public CSystemTransformWrapper {
public:
    CIcmHandlerWrapper(CDirectShowGraph* graph, const char* name);
};
