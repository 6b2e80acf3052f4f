// The kernel area of the platform layer: what the system calls of the
// Windows kernel, written on POSIX. Umbrella header.
#pragma once

#include "plat/kernel/types.h"
#include "plat/kernel/error.h"
#include "plat/kernel/codepage.h"
#include "plat/kernel/file.h"
#include "plat/kernel/sync.h"
#include "plat/kernel/thread.h"
#include "plat/kernel/process.h"
#include "plat/kernel/time.h"
#include "plat/kernel/profile.h"
#include "plat/kernel/registry.h"
#include "plat/kernel/module.h"
#include "plat/kernel/version.h"
#include "plat/kernel/mmsystem.h"
