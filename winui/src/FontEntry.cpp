#include "zkwinui/FontEntry.h"

#include <cstring>

namespace {

// The text of a fixed-size field that may lack its terminating zero.
CString FieldText(const void* field, size_t size)
{
    const char* text = static_cast<const char*>(field);
    return CString(text, static_cast<int>(strnlen(text, size)));
}

} // namespace

CFontEntry::CFontEntry(ENUMLOGFONTEX& font, unsigned long type) : mFont(font), mFontType(type) {}

CFontEntry::~CFontEntry() = default;

CString CFontEntry::GetFontName() const
{
    CString name = FieldText(mFont.elfLogFont.lfFaceName, sizeof(mFont.elfLogFont.lfFaceName));
    name += " (";
    name += FieldText(mFont.elfScript, sizeof(mFont.elfScript));
    name += ")";
    return name;
}
