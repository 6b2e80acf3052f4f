// Icons of the panels library's buttons.
#pragma once

#include "plat/afx.h"

namespace ZkPanels {

// Puts icon `iconId` (of this library, or of the program that overrides
// it) onto the button; nothing when the icon is missing.
void SetButtonIcon(CButton& button, unsigned iconId);

} // namespace ZkPanels
