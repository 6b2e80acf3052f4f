// The platform's class library: the window-less classes.
#pragma once

#include "plat/kernel.h"
#include "plat/afx/defs.h"
#include "plat/afx/Object.h"
#include "plat/afx/String.h"
#include "plat/afx/Array.h"
#include "plat/afx/List.h"
#include "plat/afx/Map.h"
#include "plat/afx/File.h"
#include "plat/afx/Time.h"
#include "plat/afx/OleDateTime.h"
#include "plat/afx/Rect.h"
#include "plat/afx/GdiObject.h"
#include "plat/afx/DC.h"
#include "plat/afx/CmdTarget.h"
#include "plat/afx/Wnd.h"
#include "plat/afx/WinApp.h"
