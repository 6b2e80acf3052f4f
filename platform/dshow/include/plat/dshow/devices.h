// What the platform's own device filters add to DirectShow: the events
// they send beyond the standard ones and the property-bag names of their
// device monikers.
#pragma once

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
