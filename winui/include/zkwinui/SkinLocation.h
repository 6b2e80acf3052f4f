// Places kept in skin.ini: one section per location, named by the
// location, with the keys Left, Top, Width and Height. A location made
// while a skin folder is registered binds its values to that folder's
// skin.ini and loads or saves when the folder asks; one made without a
// folder keeps its values in the registry under the program's key. When
// the folder it is bound to goes away, the location drops the binding and
// falls back to the registry.
#pragma once

#include "zkwinui/Registry.h"
#include "zkwinui/ZkWinuiExport.h"

#include "zkbase/Broadcaster.h"

#include "plat/afx.h"

class CSkinFolder;

class ZKWINUI_API CSkinLocation : public CListener {
public:
    explicit CSkinLocation(const char* name);
    CSkinLocation(const CSkinLocation&) = delete;
    CSkinLocation& operator=(const CSkinLocation&) = delete;
    ~CSkinLocation() override;

    // The folder's load and save requests; message 0 of the bound folder
    // drops the binding.
    bool ListenToMessage(LONG message, const void* p1, const void* p2) override;

    // False when no skin folder is registered. A missing key keeps the
    // current number.
    virtual bool Load();
    // Writes the numbers as they stand; false when no skin folder is
    // registered.
    virtual bool Save();

    ULONG GetLeft() const { return mLeft; }
    ULONG GetTop() const { return mTop; }
    ULONG GetWidth() const { return mWidth; }
    ULONG GetHeight() const { return mHeight; }
    void SetLeft(ULONG left) { mLeft = left; }
    void SetTop(ULONG top) { mTop = top; }
    void SetWidth(ULONG width) { mWidth = width; }
    void SetHeight(ULONG height) { mHeight = height; }

protected:
    CRegistry mLeftValue;
    CRegistry mTopValue;
    CRegistry mWidthValue;
    CRegistry mHeightValue;
    ULONG mLeft = 0;
    ULONG mTop = 0;
    ULONG mWidth = 0;
    ULONG mHeight = 0;

private:
    CSkinFolder* mFolder;
};

// A location that places a window: Load moves the window, and
// GetWindowInfo (also run by SetWindow) takes its rectangle in its
// parent's client coordinates into the numbers.
class ZKWINUI_API CSkinWindowLocation : public CSkinLocation {
public:
    CSkinWindowLocation(const char* name, CWnd* window);
    ~CSkinWindowLocation() override;

    void SetWindow(CWnd* window);
    CWnd* GetWindow() const { return mWindow; }
    void GetWindowInfo();
    // False without a window (or its handle) or when the numbers cannot be
    // read; otherwise moves the window to them, repainting it.
    bool Load() override;

private:
    CWnd* mWindow;
};
