/*
 * Defines the destructor out of line, with default member cleanup.
 */
#include "zkwinui/IniProfile.h"

CIniProfile::~CIniProfile() = default;
