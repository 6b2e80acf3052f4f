// What the platform's own device filters add to DirectShow: the events
// they send beyond the standard ones and the property-bag names of their
// device monikers.
#pragma once

#include "plat/com/guid.h"
#include "plat/dshow/errors.h"

// The audio capture filter recovered from an overrun of the device: the
// samples around it are lost. Param1: overruns since the stream started;
// param2: the stream time (100 ns units, low 32 bits of milliseconds) of
// the first sample after it. The sample after an overrun is also marked
// as a discontinuity.
#define EC_PLAT_CAPTURE_OVERRUN 0x4001

// The property of an audio device's moniker bag that names its ALSA PCM
// (VT_BSTR), e.g. "plughw:CARD=PCH,DEV=0". The capture filter and the
// audio renderer take their device from it in IPersistPropertyBag::Load.
#define PLAT_ALSA_DEVICE_PROPERTY u"AlsaDevice"

// The property of a video capture device's moniker bag that names its
// V4L2 node (VT_BSTR), e.g. "/dev/video0".
#define PLAT_V4L2_DEVICE_PROPERTY u"V4L2Device"

// The class a video capture moniker binds (the video capture filter on
// V4L2), {17CCA71B-ECD7-11D0-B908-00A0C9223196}.
DEFINE_GUID(CLSID_PlatVideoCapture, 0x17cca71b, 0xecd7, 0x11d0, 0xb9, 0x08, 0x00, 0xa0, 0xc9, 0x22, 0x31, 0x96);
