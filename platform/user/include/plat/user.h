// The user area of the platform layer: windows, messages, input. Umbrella header.
#pragma once

#include "plat/kernel.h"
#include "plat/user/keyboard.h"
