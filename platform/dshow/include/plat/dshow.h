// The DirectShow area of the platform layer: structures, identifiers,
// interfaces and the runtime (graph manager, device enumerator, mapper).
// Umbrella header; the base classes of filters are in plat/streams.h.
#pragma once

#include "plat/com.h"
#include "plat/dshow/types.h"
#include "plat/dshow/guids.h"
#include "plat/dshow/errors.h"
#include "plat/dshow/interfaces.h"
#include "plat/dshow/control.h"
#include "plat/dshow/extras.h"
#include "plat/dshow/runtime.h"
#include "plat/dshow/proppage.h"
