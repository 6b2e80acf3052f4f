// Opening a path in the desktop's handler: only a file or folder that
// exists is handed on.
#pragma once

namespace ZkPanels {

void OpenExistingPath(const char* path);

} // namespace ZkPanels
