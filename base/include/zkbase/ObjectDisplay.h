#pragma once

#include "zkbase/Broadcaster.h"

class CPersistObject;
class CPersistList;

// A display handle is what a concrete view gives a node (an item index, a
// tree-item handle); it may carry a pointer, so it is pointer-wide. 0 means
// none.
typedef LPARAM DisplayHandle;

// A node of a tree of displays that mirrors a persisted object and the
// items of its list. The node listens to its object and its child list (it
// owns neither) and keeps one child display per item, in the items' order,
// following the list's 'lisu' and 'lisv' notifications. Child displays are
// owned. A node whose object or child list goes away forgets it.
//
// Views derive from it: CreateChildDisplay makes their node class, the
// handle operations tie nodes to the view's items, GetList names the list
// whose items become children. A view calls SetObject(null) in its own
// destructor, so that its overrides still run while the children go.
class ZKBASE_API CObjectDisplay : public CListener, public CBroadcaster {
public:
    // Broadcast by SelectChild: p1 = the child display, p2 = a bool* with
    // the new selection state.
    static constexpr LONG kSelectionChanged = 3499634;

    explicit CObjectDisplay(CObjectDisplay* parent);
    ~CObjectDisplay() override;

    bool ListenToMessage(LONG message, const void* p1, const void* p2) override;
    bool Respond(LONG what, CBroadcaster* sender, LPARAM a, LPARAM b) override;

    virtual DisplayHandle CreateDisplayHandle(CPersistObject* item, int index);
    virtual DisplayHandle CreateChildDisplayHandle(CObjectDisplay* child, CPersistObject* item, int index);
    virtual void DisposeDisplayHandle();
    virtual void DisposeChildDisplayHandle(CObjectDisplay* child);
    virtual void DisplayChanged(CObjectDisplay* display);
    // Shows `object` (null: nothing); false when it is already shown.
    virtual bool SetObject(CPersistObject* object);
    virtual CPersistList* GetList(CPersistObject* object);
    virtual void Refresh();
    virtual void RemoveChildren();
    // Clears and deletes a child; the caller takes it out of the children.
    virtual void RemoveChildDisplay(CObjectDisplay* child);
    virtual void CreateChildren();
    // A child for `item` inserted at `index` (below 0 or past the end:
    // appended); null when none was made.
    virtual CObjectDisplay* CreateChild(CPersistObject* item, int index);
    virtual CObjectDisplay* CreateChildDisplay(CPersistObject* item);
    virtual DisplayHandle GetDisplayHandle();
    virtual DisplayHandle GetChildDisplayHandle(CObjectDisplay* child);
    virtual void SetObjectText(char* text, LONG value);
    virtual void Redraw();
    virtual void Select(bool selected);
    virtual bool IsSelected();
    virtual void SelectChild(CObjectDisplay* child, bool selected);
    virtual void SelectAll(bool selected);
    virtual bool CanCopy();
    virtual bool CanPaste();
    virtual bool CanDelete();
    virtual bool CanSelectAll();
    virtual void Copy();
    virtual void Cut();
    virtual void Paste();
    virtual void Delete();

    CPersistObject* GetObjectA() const { return mObject; }
    CPersistList* GetChildList() const { return mChildList; }
    void SetChildList(CPersistList* list);

    bool IsDisplayHandle(DisplayHandle handle);
    CObjectDisplay* FindDisplayFromHandle(DisplayHandle handle);
    CObjectDisplay* GetParentDisplay() const { return mParentDisplay; }
    CObjectDisplay* GetTopDisplay();
    int GetChildDisplayCount() const { return mChildren.GetItemCount(); }
    CObjectDisplay* GetChildDisplay(int index) const { return static_cast<CObjectDisplay*>(mChildren.GetAt(index)); }
    CObjectDisplay* FindChildDisplay(CPersistObject* item) const;

    void SetSelected(bool selected) { mSelected = selected; }
    int GetSelectionCount() const;
    CObjectDisplay* GetSelection() const;
    void GetSelection(CPointerList& list) const;
    bool IsChanging() const { return mChanging; }

protected:
    CObjectDisplay* mParentDisplay;
    CPersistObject* mObject;
    CPersistList* mChildList;
    CPointerList mChildren;
    bool mChanging;
    bool mSelected;

private:
    CObjectDisplay(const CObjectDisplay&) = delete;
    CObjectDisplay& operator=(const CObjectDisplay&) = delete;

    bool AttachChild(CObjectDisplay* child, CPersistObject* item, int index);
    void ListenTo(CBroadcaster* broadcaster);
    void StopListeningTo(CBroadcaster* broadcaster);
};

// The root of a display tree.
class ZKBASE_API CTopObjectDisplay : public CObjectDisplay {
public:
    CTopObjectDisplay();

    // With single selection, selects `display` and deselects every other
    // child; otherwise selects `display` only.
    virtual void MakeSelected(CObjectDisplay* display);
    void SetSingleSelection(bool single) { mSingleSelection = single; }
    bool IsSingleSelection() const { return mSingleSelection; }

private:
    bool mSingleSelection;
};
