/*
 * Describes what a screen recording takes in: the kind of capture, a rectangle, a window, and
 * whether the cursor and sound are included. It starts as a capture of the screen with a 320 by
 * 240 rectangle at 0, 0, with the cursor and without sound. The setters validate, store and notify
 * field by field, while loading fills the fields directly.
 */
#include "zkmedia/ScreenInput.h"

#include "Property.h"

ZKMEDIA_PERSIST_IMPLEMENT(CScreenInput)

CScreenInput::CScreenInput()
    : mCapture(kScreenCaptureScreen),
      mX(0),
      mY(0),
      mWidth(320),
      mHeight(240),
      mCaptureCursor(true),
      mCaptureAudio(false),
      mWindow(nullptr)
{
}

CScreenInput::CScreenInput(const CScreenInput& other)
    : CPersistObject(other),
      mCapture(other.mCapture),
      mX(other.mX),
      mY(other.mY),
      mWidth(other.mWidth),
      mHeight(other.mHeight),
      mCaptureCursor(other.mCaptureCursor),
      mCaptureAudio(other.mCaptureAudio),
      mWindow(other.mWindow)
{
}

CScreenInput::~CScreenInput() = default;

CScreenInput& CScreenInput::operator=(const CScreenInput& other)
{
    CPersistObject::operator=(other);
    mCapture = other.mCapture;
    mX = other.mX;
    mY = other.mY;
    mWidth = other.mWidth;
    mHeight = other.mHeight;
    mCaptureCursor = other.mCaptureCursor;
    mCaptureAudio = other.mCaptureAudio;
    // The handle is copied as a value, so both objects name the same window.
    mWindow = other.mWindow;
    return *this;
}

bool CScreenInput::IsInstanceOf(LONG type)
{
    return type == kType || CPersistObject::IsInstanceOf(type);
}

// The window is left out, since a window handle has meaning only while that window exists and not
// in a later run.
void CScreenInput::SaveSelf(CPersistStorage& storage)
{
    CPersistObject::SaveSelf(storage);
    storage.Save(static_cast<LONG>(mCapture));
    storage.Save(mX);
    storage.Save(mY);
    storage.Save(mWidth);
    storage.Save(mHeight);
    storage.Save(mCaptureCursor);
    storage.Save(mCaptureAudio);
}

void CScreenInput::LoadSelf(CPersistStorage& storage)
{
    CPersistObject::LoadSelf(storage);
    LONG capture = 0;
    // Read as the LONG that SaveSelf wrote, then turned into the enum.
    storage.Load(capture);
    mCapture = static_cast<EScreenCapture>(capture);
    storage.Load(mX);
    storage.Load(mY);
    storage.Load(mWidth);
    storage.Load(mHeight);
    storage.Load(mCaptureCursor);
    storage.Load(mCaptureAudio);
}

// The position and size are USHORT, so a negative argument wraps before validation sees it: -1
// arrives as 65535.
ZKMEDIA_PROPERTY_SETTER(CScreenInput, Capture, EScreenCapture, kCaptureChanged)
ZKMEDIA_PROPERTY_SETTER(CScreenInput, X, USHORT, kXChanged)
ZKMEDIA_PROPERTY_SETTER(CScreenInput, Y, USHORT, kYChanged)
ZKMEDIA_PROPERTY_SETTER(CScreenInput, Width, USHORT, kWidthChanged)
ZKMEDIA_PROPERTY_SETTER(CScreenInput, Height, USHORT, kHeightChanged)
ZKMEDIA_PROPERTY_SETTER(CScreenInput, CaptureCursor, bool, kCaptureCursorChanged)
ZKMEDIA_PROPERTY_SETTER(CScreenInput, CaptureAudio, bool, kCaptureAudioChanged)
ZKMEDIA_PROPERTY_SETTER(CScreenInput, Window, HWND, kWindowChanged)
