// Resource ids of the toolkit's buttons.
#pragma once

#define IDB_ZK_BUTTON_FACES 10088
