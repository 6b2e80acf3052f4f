// The subtype of a byte stream from its leading bytes, else from the
// path's extension; GUID_NULL when neither tells (the demultiplexer then
// probes the bytes itself).
#pragma once

#include <string>

#include "plat/dshow.h"

namespace platsources {

GUID SniffStreamSubtype(const BYTE* head, size_t cb, const std::string& path);

} // namespace platsources
