// Shared by the file dialog's sources: names and paths, and one run.
#pragma once

#include "plat/user.h"

#include <string>
#include <vector>

namespace platfd {

struct Filter {
    std::string text;
    std::string pattern;
};

// One GetOpenFileName or GetSaveFileName call.
struct Session {
    LPOPENFILENAMEA ofn = nullptr;
    bool save = false;
    std::string initial;  // lpstrFile as it came
};

void SetError(DWORD error);

// '*' and '?' without regard to ASCII case.
bool GlobMatch(const char* pattern, const char* name);
// Any of the ';'-separated patterns; "*.*" matches every name.
bool MatchesPatterns(const std::string& patterns, const std::string& name);
bool HasWildcards(const std::string& s);
std::vector<Filter> ParseFilters(LPCSTR filters);
// "wav" of "*.wav;*.wave"; empty when the first pattern names none.
std::string FilterExtension(const std::string& pattern);
std::string CleanDefaultExtension(LPCSTR defExt);

std::string JoinPath(const std::string& folder, const std::string& name);
// An absolute path without ".", ".." or repeated slashes.
std::string NormalizePath(const std::string& path);
std::string ParentFolder(const std::string& path);
std::string NamePart(const std::string& path);
// The index of the extension's dot in a name, npos when it has none.
size_t ExtensionDot(const std::string& name);
bool IsFolder(const std::string& path);
bool Exists(const std::string& path);
std::string CurrentFolder();

// Sets nFileOffset and nFileExtension from lpstrFile.
void SetOffsets(LPOPENFILENAMEA ofn);
// Writes the answer: one name (relative to folder or absolute) as its full
// path, several as the folder and the names. False, with
// FNERR_BUFFERTOOSMALL, when it does not fit.
bool WriteAnswer(LPOPENFILENAMEA ofn, const std::string& folder, const std::vector<std::string>& names);

// Shows the dialog; the call's answer.
BOOL RunDialog(Session* session);

} // namespace platfd
