// The table of source filters that AddSourceFilter chooses from.
#pragma once

#include "plat/dshow.h"

// The source filter for the file: by extension first, then by the file's
// leading bytes. VFW_E_NOT_FOUND when the file cannot be read,
// VFW_E_UNKNOWN_FILE_TYPE when nothing matches.
HRESULT PlatFindSourceFilter(LPCWSTR path, CLSID* pClsid);
