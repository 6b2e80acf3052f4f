// The shell area of the platform layer. Umbrella header.
#pragma once

#include "plat/kernel.h"
#include "plat/shell/execute.h"
#include "plat/shell/drop.h"
#include "plat/shell/browse.h"
#include "plat/shell/notifyicon.h"
