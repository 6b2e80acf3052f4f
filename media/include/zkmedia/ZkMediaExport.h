#pragma once

#include "zkbase/ZkBaseExport.h"

// Classes of zkmedia that other modules use are exported whole.
#define ZKMEDIA_API __attribute__((visibility("default")))
