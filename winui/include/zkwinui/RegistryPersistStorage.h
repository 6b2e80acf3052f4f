#pragma once

#include "plat/afx/String.h"

#include "zkbase/PersistStorage.h"
#include "zkwinui/Registry.h"
#include "zkwinui/ZkWinuiExport.h"

// A persisted-object storage over numbered values of one ini section (or one
// registry section key of the program): every typed value takes the next
// key "0", "1", "2", ... so a settings document becomes a readable file.
// Saves and loads share the one counter; values are read back in the order
// they were written. A text is saved as two values, its length and the text,
// and Load(char*, capacity) reads the text value alone: a stored string is
// read back with UPersistUtils::Load(storage, text). Destroying a storage whose counter moved writes
// "Has Data" = 1.
//
// The file is outside input and may be edited by hand: texts are cut to the
// caller's buffer, a hexadecimal text too short for the bytes asked for
// gives zeros for the rest, and a byte block whose stored size the text
// cannot hold is refused (emptied, the storage marked damaged). Once the
// storage is damaged (here or by a reader that refused a count) every further
// load reads 0 or the empty text, as a refused binary stream does. Numbers are
// written and read in the C locale. A value that could not be written marks
// the storage (WriteFailed()).
class ZKWINUI_API CRegistryPersistStorage : public CPersistStorage
{
public:
    // A null iniPath keeps the values in the registry, under the program's
    // key of the current user.
    CRegistryPersistStorage(const char* section, const char* iniPath);
    CRegistryPersistStorage(const CRegistryPersistStorage&) = delete;
    CRegistryPersistStorage& operator=(const CRegistryPersistStorage&) = delete;
    ~CRegistryPersistStorage() override;

    bool HasData();
    // The current value name: the counter as a decimal text.
    CString GetKey() const;

    void SaveValue(ULONG number);
    void SaveString(const char* text);
    ULONG LoadValue();
    CString LoadStringA();

    // Whether a value (or "Has Data" at destruction, see Finish) could not
    // be written.
    bool WriteFailed() const { return mWriteFailed; }
    // Writes "Has Data" when the counter moved, as the destructor would, and
    // answers whether every write so far succeeded. The destructor then
    // writes nothing more.
    bool Finish();

    using CPersistStorage::Save;
    using CPersistStorage::Load;

    void Save(const char* text) override;
    void Save(float value) override;
    void Save(double value) override;
    void Save(LONG value) override;
    void Save(ULONG value) override;
    void Save(SHORT value) override;
    void Save(USHORT value) override;
    void Save(bool value) override;
    void Save(char value) override;
    void Save(UCHAR value) override;
    void Save(const UCHAR* data, ULONG len) override;

    void ResetLoad(bool restart) override;
    void Load(CHandle& block) override;
    void Load(LONG* value) override;
    void Load(char* text, ULONG capacity) override;
    void Load(float& value) override;
    void Load(double& value) override;
    void Load(LONG& value) override;
    void Load(ULONG& value) override;
    void Load(SHORT& value) override;
    void Load(USHORT& value) override;
    void Load(bool& value) override;
    void Load(char& value) override;
    void Load(UCHAR& value) override;
    void Load(UCHAR* data, ULONG len) override;

    // The storage cannot tell how much is left: it answers the largest block
    // size, and 0 once damaged. Readers stop at missing values.
    ULONG GetLoadRemaining() override;

private:
    CRegistry Current();

    CIniProfile* mProfile = nullptr;
    CString mSection;
    ULONG mCounter = 0;
    bool mWriteFailed = false;
    bool mFinished = false;
};
