#pragma once

#include "plat/afx/String.h"

#include "plat/kernel/types.h"
#include "zkbase/PersistObject.h"
#include "zkbase/PersistStorage.h"
#include "zkwinui/ZkWinuiExport.h"

// The uses of the settings storage: an object saved to and loaded from a
// storage, and the default settings file of the program directory (section
// [Settings]).
class ZKWINUI_API UPersistStorage
{
public:
    static bool Save(CPersistObject& object, CPersistStorage& storage);
    // False when the storage proves damaged; the object then keeps the
    // state it had before the load (every load here does so).
    static bool Load(CPersistObject& object, CPersistStorage& storage);

    // A settings file the user picks in a save or open prompt with the one
    // filter description + "(*." + extension + ")". PromptSave answers false
    // when the prompt is cancelled or a value could not be written.
    // PromptLoad answers false, the object untouched and the file not
    // written, when the prompt is cancelled, when the file holds no settings
    // ("Has Data") or when it proves damaged.
    static bool PromptSave(CPersistObject& object, const char* extension, const char* description);
    static bool PromptLoad(CPersistObject& object, const char* extension, const char* description);

    // False when a value could not be written (an unwritable program
    // directory, say).
    static bool DefaultSave(CPersistObject& object, const char* fileName);
    // False, the object untouched, when the file holds no settings ("Has
    // Data"), when the previous guarded load never ended, or when the file
    // proves damaged.
    static bool DefaultLoad(CPersistObject& object, const char* fileName);
};

// The whole-file form of the binary stream, and the reading side of a stored
// string.
class ZKWINUI_API UPersistUtils
{
public:
    // The longest stored string Load(storage, text) makes room for; a longer
    // stored length (a damaged or hand-edited file) is cut to it.
    static constexpr ULONG kMaxTextLength = 65536;
    // The largest file Load(path, object) reads.
    static constexpr ULONG kMaxFileSize = CPersistStorage::kMaxBlockSize;

    // Reads what CPersistStorage::Save(const char*) stored, from a settings
    // storage (a length and a text value) or from a binary stream (a count
    // with the NUL, then the bytes).
    static void Load(CPersistStorage& storage, CString& text);

    // Writes the object's stream to a file beside path and then puts it in
    // place, so a failed save leaves the old file whole; false on failure.
    static bool Save(const char* path, CPersistObject& object);
    // False, the object untouched, when the file cannot be opened or is
    // larger than kMaxFileSize; false too when the stream proves damaged.
    static bool Load(const char* path, CPersistObject& object);
};
