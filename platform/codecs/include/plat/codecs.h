// The platform's codecs: the audio compression manager.
#pragma once

#include "plat/codecs/msacm.h"
