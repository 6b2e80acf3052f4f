// The COM area of the platform layer. Umbrella header.
#pragma once

#include "plat/kernel.h"
#include "plat/com/init.h"
