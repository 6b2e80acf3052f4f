// The graphics area of the platform layer: bitmaps, device contexts, drawing,
// regions, fonts and text, icons, system colours and metrics. Umbrella header.
#pragma once

#include "plat/kernel.h"
#include "plat/gdi/types.h"
#include "plat/gdi/objects.h"
#include "plat/gdi/dc.h"
#include "plat/gdi/draw.h"
#include "plat/gdi/region.h"
#include "plat/gdi/text.h"
#include "plat/gdi/icon.h"
#include "plat/gdi/system.h"
#include "plat/gdi/picture.h"
#include "plat/gdi/screengrab.h"
