#pragma once

#include "plat/kernel/types.h"

// Classes of zksystem that other modules use are exported whole.
#define ZKSYSTEM_API __attribute__((visibility("default")))
