// The platform's codecs: the audio compression manager, the audio
// compressors and the Ogg multiplexer.
#pragma once

#include "plat/codecs/guids.h"
#include "plat/codecs/msacm.h"
#include "plat/codecs/wmsdk.h"
