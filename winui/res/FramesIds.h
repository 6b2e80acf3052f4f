// Resource ids of the toolkit's frames and small windows.
#pragma once

#define IDB_ZK_SPLASH 10059
