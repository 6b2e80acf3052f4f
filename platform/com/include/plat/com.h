// The COM area of the platform layer. Umbrella header.
#pragma once

#include "plat/kernel.h"
#include "plat/com/hresult.h"
#include "plat/com/guid.h"
#include "plat/com/unknown.h"
#include "plat/com/objidl.h"
#include "plat/com/oleauto.h"
#include "plat/com/combase.h"
#include "plat/com/init.h"
