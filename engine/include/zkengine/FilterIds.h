#pragma once

// The class ids of the system's own filters and the ids of their custom
// interfaces: the engine creates the filters by these ids and the filter
// modules register them. One header for both sides.

#include "plat/com.h"

// zkvideofx
DEFINE_GUID(CLSID_ZelkoraVideoScaler, 0xD8B6B3F7, 0x470E, 0x4986, 0x80, 0xB7, 0xCA, 0xDC, 0xE9, 0x42, 0x98, 0x46);
DEFINE_GUID(CLSID_ZelkoraColorConverter, 0x52F3F833, 0x0B06, 0x4436, 0xAD, 0x59, 0x0D, 0x7D, 0xCE, 0x7A, 0xBE, 0x1F);
DEFINE_GUID(CLSID_ZelkoraMotionDetector, 0x1B4DDAE1, 0x9158, 0x41F9, 0xA0, 0xDD, 0xA3, 0xBA, 0xE7, 0xC4, 0xCC, 0x53);
DEFINE_GUID(CLSID_ZelkoraVideoEffect, 0xB2912608, 0xFF3F, 0x42BA, 0x8E, 0x3C, 0xD7, 0x0C, 0x9A, 0xD4, 0xFD, 0x8A);
DEFINE_GUID(CLSID_ZelkoraAudioIndicator, 0x903B5776, 0xED89, 0x4F35, 0x88, 0x75, 0xA7, 0x6B, 0x34, 0xE6, 0x59, 0x7D);
DEFINE_GUID(CLSID_ZelkoraColorTint, 0x3A2EFA3D, 0x7547, 0x40A0, 0xBA, 0x61, 0xE5, 0x00, 0x87, 0xF7, 0xCF, 0xC0);

// zktiming
DEFINE_GUID(CLSID_ZelkoraPulseRegulator, 0xC0760CF4, 0xDF79, 0x4CA2, 0xAE, 0x95, 0x2B, 0xDD, 0x32, 0x2E, 0x89, 0x87);
DEFINE_GUID(CLSID_ZelkoraDoubleBuffer, 0xF42E8507, 0x9F9C, 0x48CB, 0x89, 0xD4, 0xC2, 0x2A, 0xFC, 0x3C, 0x73, 0x1A);
DEFINE_GUID(CLSID_ZelkoraNoiceReducer, 0x436B1D61, 0x06BE, 0x4C43, 0x8C, 0x70, 0xD0, 0xA8, 0xFF, 0x6C, 0xE9, 0x9A);
DEFINE_GUID(CLSID_ZelkoraTimeShifter, 0x3195E7E2, 0xB4CD, 0x4A7F, 0x84, 0xCB, 0x10, 0x55, 0xFD, 0x5A, 0x78, 0x70);
DEFINE_GUID(CLSID_ZelkoraTimeCleaner, 0x9714D835, 0xF219, 0x44AB, 0xAB, 0x63, 0xC2, 0x1E, 0x91, 0x1D, 0xA8, 0x09);
DEFINE_GUID(CLSID_PulseRegulatorPropertyPage, 0x83ABFB44, 0x1EEE, 0x4A52, 0xAA, 0x37, 0x36, 0xEA, 0xC8, 0xE4, 0xAA,
            0x81);

// zkaudiofmt
DEFINE_GUID(CLSID_ZelkoraWavMux, 0x34D08FDA, 0xF970, 0x493B, 0xBF, 0x28, 0xA2, 0xC1, 0xB9, 0x60, 0xC6, 0xA6);
DEFINE_GUID(CLSID_ZelkoraMp3Mux, 0x82EE0F98, 0xEF8B, 0x435C, 0x87, 0x32, 0xF8, 0x3A, 0xF7, 0x59, 0xB1, 0x4D);
DEFINE_GUID(CLSID_ZelkoraLpcmDecoder, 0x82332992, 0x5955, 0x419D, 0xB5, 0x56, 0x73, 0xA8, 0x39, 0x0F, 0xF2, 0xB8);
DEFINE_GUID(CLSID_ZelkoraAudioResampler, 0xA6D1BB62, 0xBBBB, 0x4B1C, 0x8A, 0x7E, 0x5F, 0xAE, 0xCB, 0x73, 0x06, 0xEE);

// zksinks
DEFINE_GUID(CLSID_ZelkoraUntimedRenderer, 0x555BE3EB, 0x03F3, 0x4570, 0xA1, 0x1D, 0xCA, 0x29, 0xD7, 0xA6, 0x0C, 0x9B);
DEFINE_GUID(CLSID_ZelkoraFileWriter, 0x9F4D0519, 0xBAD1, 0x488E, 0x9E, 0xAF, 0xCF, 0xB6, 0x8B, 0xC4, 0x46, 0xD2);
DEFINE_GUID(CLSID_ZelkoraAsyncFileWriter, 0x0282378C, 0x46E8, 0x41F2, 0xA0, 0x03, 0xCE, 0x1C, 0x7B, 0x5C, 0xCB, 0x2F);
DEFINE_GUID(CLSID_ZelkoraWaveOutRenderer, 0x5022317F, 0x0A30, 0x4E9C, 0x9E, 0xB7, 0xE9, 0x2B, 0xB6, 0xED, 0x65, 0xEF);
DEFINE_GUID(CLSID_ZelkoraVideoTestFilter, 0x1B9B842B, 0x20FB, 0x41EF, 0xB6, 0xB1, 0xC4, 0xBD, 0xF2, 0x48, 0x5B, 0x96);
DEFINE_GUID(CLSID_ZelkoraAudioTestFilter, 0x1FA74D73, 0x19ED, 0x4C39, 0x92, 0xEF, 0xF4, 0x7F, 0x13, 0x72, 0xFE, 0x60);

// The pass time: the later of the start and stop stamps of the last
// time-stamped sample that reached the object, in seconds; 0 before any.
DEFINE_GUID(IID_IPassTime, 0x5C814437, 0x90B8, 0x4B9F, 0xBB, 0xD1, 0xFA, 0xB2, 0xBA, 0xD1, 0x1C, 0x38);

struct IPassTime : public IUnknown {
    STDMETHOD(GetPassTime)(double* seconds) PURE;
};

// The sizes the Video Test Filter offers: non-zero, the standard list; 0,
// the square probe list.
DEFINE_GUID(IID_IVideoTestSizes, 0x41CB05AD, 0x4152, 0x4091, 0xBB, 0x7A, 0xCE, 0x86, 0x9B, 0xB6, 0xD4, 0xBE);

struct IVideoTestSizes : public IUnknown {
    STDMETHOD(SetStandardSizes)(int value) PURE;
};

// The output colour format of the video filters of zkvideofx (an
// EColorFormat; 0 for no preference).
DEFINE_GUID(IID_IOutputColor, 0x9E179C22, 0x314E, 0x4C97, 0xB0, 0xB2, 0xEA, 0xDA, 0x54, 0xAE, 0x93, 0xE7);

struct IOutputColor : public IUnknown {
    STDMETHOD(SetOutputColor)(int colorFormat) PURE;
    STDMETHOD(GetOutputColor)(int* colorFormat) PURE;
};

// The Color Converter's output size, aspect ratios and scaling mode
// (0 scale to fit, 1 pan and scan, 2 letterbox).
DEFINE_GUID(IID_IColorConverter, 0x45393B69, 0x0850, 0x42B8, 0xA4, 0xF1, 0x2C, 0xCF, 0x36, 0xA6, 0x7E, 0x78);

struct IColorConverter : public IUnknown {
    STDMETHOD(SetUseInputSize)(bool value) PURE;
    STDMETHOD(SetWidth)(unsigned short value) PURE;
    STDMETHOD(SetHeight)(unsigned short value) PURE;
    STDMETHOD(SetAutoInputAspectRatio)(bool value) PURE;
    STDMETHOD(SetAutoOutputAspectRatio)(bool value) PURE;
    STDMETHOD(SetInputAspectRatio)(double value) PURE;
    STDMETHOD(SetOutputAspectRatio)(double value) PURE;
    STDMETHOD(SetScaling)(int value) PURE;
    STDMETHOD(GetUseInputSize)(bool* value) PURE;
    STDMETHOD(GetWidth)(unsigned short* value) PURE;
    STDMETHOD(GetHeight)(unsigned short* value) PURE;
    STDMETHOD(GetAutoInputAspectRatio)(bool* value) PURE;
    STDMETHOD(GetAutoOutputAspectRatio)(bool* value) PURE;
    STDMETHOD(GetInputAspectRatio)(double* value) PURE;
    STDMETHOD(GetOutputAspectRatio)(double* value) PURE;
    STDMETHOD(GetScaling)(int* value) PURE;
};

// The Video Scaler's rectangles: the part of the input picture, its place
// in the output picture, and the output picture's size.
DEFINE_GUID(IID_IVideoScaler, 0x7DB17E55, 0xCC46, 0x45F3, 0x83, 0x4C, 0x4A, 0xAB, 0x00, 0x6F, 0x9F, 0x3F);

struct IVideoScaler : public IUnknown {
    STDMETHOD(SetInputX)(unsigned short value) PURE;
    STDMETHOD(SetInputY)(unsigned short value) PURE;
    STDMETHOD(SetInputWidth)(unsigned short value) PURE;
    STDMETHOD(SetInputHeight)(unsigned short value) PURE;
    STDMETHOD(SetOutputX)(unsigned short value) PURE;
    STDMETHOD(SetOutputY)(unsigned short value) PURE;
    STDMETHOD(SetOutputWidth)(unsigned short value) PURE;
    STDMETHOD(SetOutputHeight)(unsigned short value) PURE;
    STDMETHOD(SetTargetWidth)(unsigned short value) PURE;
    STDMETHOD(SetTargetHeight)(unsigned short value) PURE;
    STDMETHOD(GetInputX)(unsigned short* value) PURE;
    STDMETHOD(GetInputY)(unsigned short* value) PURE;
    STDMETHOD(GetInputWidth)(unsigned short* value) PURE;
    STDMETHOD(GetInputHeight)(unsigned short* value) PURE;
    STDMETHOD(GetOutputX)(unsigned short* value) PURE;
    STDMETHOD(GetOutputY)(unsigned short* value) PURE;
    STDMETHOD(GetOutputWidth)(unsigned short* value) PURE;
    STDMETHOD(GetOutputHeight)(unsigned short* value) PURE;
    STDMETHOD(GetTargetWidth)(unsigned short* value) PURE;
    STDMETHOD(GetTargetHeight)(unsigned short* value) PURE;
};

// The property pages the video filters name.
DEFINE_GUID(CLSID_VideoOutputColorPage, 0xB0F6F681, 0xDD4B, 0x47AC, 0x85, 0x41, 0xEE, 0x0E, 0xF4, 0xD4, 0xFF, 0xD6);
DEFINE_GUID(CLSID_ColorConverterSizePage, 0x9967C3F6, 0xB8D2, 0x4C60, 0x95, 0x78, 0xDB, 0xA7, 0x25, 0xA7, 0x60, 0xC9);
DEFINE_GUID(CLSID_ColorConverterAspectPage, 0xB889BE60, 0x3E33, 0x4D56, 0xB9, 0x3E, 0x4F, 0xF7, 0x28, 0x9F, 0x5D,
            0x12);
DEFINE_GUID(CLSID_VideoScalerPage, 0x9006069B, 0x6211, 0x4F80, 0x96, 0x3C, 0x01, 0x05, 0x19, 0x81, 0xD5, 0x8B);

// The Pulse Regulator's control; the filter answers IID_IPulseRegulator
// with the same interface. Every method answers S_OK.
DEFINE_GUID(IID_IPulseRegulatorControl, 0x1256E0B1, 0x6CE1, 0x4AA1, 0x92, 0xE2, 0x48, 0x4B, 0xDD, 0x1E, 0xB3, 0x7D);
DEFINE_GUID(IID_IPulseRegulator, 0x321AB6F7, 0x6D43, 0x4ECD, 0xB3, 0xBF, 0xBC, 0x49, 0x87, 0x88, 0x51, 0x0E);

struct IPulseRegulatorControl : public IUnknown {
    STDMETHOD(SetFrameRate)(double fps) PURE;
    STDMETHOD(GetFrameRate)(double* fps) PURE;
    // Non-zero: a constant frame rate; 0: each sample lasts until the next.
    STDMETHOD(SetFixedFrameRate)(int mode) PURE;
};
