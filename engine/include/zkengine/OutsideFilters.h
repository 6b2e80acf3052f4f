#pragma once

// The maker's filters that the engine places by class id but that are not
// part of this system: a CD track reader, a screen capture source, a slide
// show source, a media file reader and a Flash writer. The platform does
// not provide them; their wrappers fail to create with the own-component
// prompt. The interfaces are the slots the engine calls, in slot order;
// a slot it never calls is declared for its place only. Every call's
// answer is ignored.

#include "plat/com.h"

DEFINE_GUID(CLSID_ZelkoraAudioTrack, 0x49AE6E20, 0x7AE8, 0x43E8, 0x9E, 0x69, 0xAF, 0xA0, 0x1B, 0x49, 0x02, 0xCE);
DEFINE_GUID(CLSID_ZelkoraScreenCapture, 0x282C96D3, 0x8849, 0x457E, 0x88, 0x1E, 0x07, 0x49, 0xE5, 0x0E, 0x5F, 0xFF);
DEFINE_GUID(CLSID_ZelkoraSlideShow, 0x817983C2, 0x9CD0, 0x4BAE, 0x88, 0x84, 0x48, 0x99, 0x1F, 0x78, 0xC3, 0xAA);
DEFINE_GUID(CLSID_ZelkoraMediaFileReader, 0x960F8E8B, 0x8861, 0x4C04, 0x90, 0x85, 0x49, 0xBE, 0xCC, 0x63, 0x5C, 0x99);
DEFINE_GUID(CLSID_ZelkoraFlashWriter, 0x212B34CF, 0x4CF8, 0x4A26, 0x81, 0x3C, 0x9D, 0x52, 0xAD, 0xBC, 0x00, 0x56);

// The CD reader: which drive and track to read.
DEFINE_GUID(IID_IAudioTrackReader, 0x2FA24AF9, 0x44B3, 0x43E8, 0x97, 0xAB, 0x5F, 0x83, 0xE5, 0x57, 0xAD, 0x14);

struct IAudioTrackReader : public IUnknown {
    STDMETHOD(SetAdapterId)(BYTE id) PURE;
    STDMETHOD(GetAdapterId)(BYTE* id) PURE;
    STDMETHOD(SetScsiId)(BYTE id) PURE;
    STDMETHOD(GetScsiId)(BYTE* id) PURE;
    STDMETHOD(SetTrackNumber)(BYTE track) PURE;
};

// The screen capture source: what part of the screen, how often.
DEFINE_GUID(IID_IScreenCaptureSource, 0xCB6E1796, 0x698C, 0x4643, 0xB6, 0x77, 0x90, 0xF5, 0x76, 0x5C, 0x95, 0x3C);

struct IScreenCaptureSource : public IUnknown {
    STDMETHOD(SetCapture)(LONG kind) PURE;
    STDMETHOD(SetWindow)(HWND window) PURE;
    STDMETHOD(SetX)(USHORT x) PURE;
    STDMETHOD(SetY)(USHORT y) PURE;
    STDMETHOD(SetWidth)(USHORT width) PURE;
    STDMETHOD(SetHeight)(USHORT height) PURE;
    STDMETHOD(SetCaptureCursor)(bool on) PURE;
    STDMETHOD(GetCapture)(LONG* kind) PURE;
    STDMETHOD(GetWindow)(HWND* window) PURE;
    STDMETHOD(GetX)(USHORT* x) PURE;
    STDMETHOD(GetY)(USHORT* y) PURE;
    STDMETHOD(GetWidth)(USHORT* width) PURE;
    STDMETHOD(GetHeight)(USHORT* height) PURE;
    STDMETHOD(SetBlockSize)(USHORT size) PURE;
    STDMETHOD(GetBlockSize)(USHORT* size) PURE;
    STDMETHOD(SetFrameRate)(double fps) PURE;
};

// The slide show source: the pictures and the frame size.
DEFINE_GUID(IID_ISlideShowSource, 0x6A62FE38, 0x6AAD, 0x4060, 0xB2, 0x49, 0xF4, 0xDA, 0x6D, 0x49, 0x22, 0x2F);

struct ISlideShowSource : public IUnknown {
    STDMETHOD(ResetSlides)() PURE;
    // The picture, its time on screen and its aspect ratio.
    STDMETHOD(AddSlide)(const char* path, double duration, double aspectRatio) PURE;
    STDMETHOD(GetSlideCount)(LONG* count) PURE;
    STDMETHOD(SetWidth)(USHORT width) PURE;
    STDMETHOD(SetHeight)(USHORT height) PURE;
};
