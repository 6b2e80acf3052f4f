// The user area of the platform layer: windows, messages, input, hot keys,
// the clipboard, resources, device notifications and the display backends.
// Umbrella header.
#pragma once

#include "plat/kernel.h"
#include "plat/user/types.h"
#include "plat/user/error.h"
#include "plat/user/keyboard.h"
#include "plat/user/window.h"
#include "plat/user/message.h"
#include "plat/user/input.h"
#include "plat/user/hotkey.h"
#include "plat/user/clipboard.h"
#include "plat/user/display.h"
#include "plat/user/resource.h"
#include "plat/user/devnotify.h"
#include "plat/user/controls.h"
#include "plat/user/dialog.h"
#include "plat/user/edit.h"
#include "plat/user/listbox.h"
#include "plat/user/combobox.h"
#include "plat/user/commctrl.h"
#include "plat/user/commdlg.h"
#include "plat/user/menu.h"
#include "plat/user/scrollbar.h"
#include "plat/user/listview.h"
#include "plat/user/ipaddress.h"
#include "plat/user/commctrl.h"
