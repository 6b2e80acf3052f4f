/*
 * Mirrors an object and its list of items as a tree of displays, one child per item for which
 * CreateChildDisplay supplies one. SetObject attaches the object, picks its list and builds the
 * children, each of which does the same for its own item. From then on, add and remove messages
 * from the list update the children one at a time. Handles are made and disposed by the parent
 * display, while redraw requests climb to the root. A display owns its children but not its object
 * or list.
 */
#include "zkbase/ObjectDisplay.h"

#include "zkbase/PersistList.h"

#include <climits>

CObjectDisplay::CObjectDisplay(CObjectDisplay* parent)
    : mParentDisplay(parent), mObject(nullptr), mChildList(nullptr), mChanging(false), mSelected(false)
{
}

CObjectDisplay::~CObjectDisplay()
{
    // Detaching ends the registrations, so no broadcaster keeps a pointer to a deleted listener.
    SetObject(nullptr);
    SetChildList(nullptr);
}

// Listening ---------------------------------------------------------------

void CObjectDisplay::ListenTo(CBroadcaster* broadcaster)
{
    // The check prevents double registration when the object and the child list are the same
    // broadcaster.
    if (broadcaster && !IsListeningTo(broadcaster))
        broadcaster->AddListener(this);
}

void CObjectDisplay::StopListeningTo(CBroadcaster* broadcaster)
{
    if (broadcaster)
        broadcaster->RemoveListener(this);
}

bool CObjectDisplay::ListenToMessage(LONG message, const void* p1, const void* p2)
{
    if (message == 0) {
        // The object or the list is going away: forget it.
        const CBroadcaster* gone = static_cast<const CBroadcaster*>(p1);
        // Converted to CBroadcaster before comparing, because the base part may lie at a different
        // address from the whole object.
        const CBroadcaster* object = mObject;
        const CBroadcaster* list = mChildList;
        if (object && gone == object)
            mObject = nullptr;
        if (list && gone == list)
            mChildList = nullptr;
    }
    return CListener::ListenToMessage(message, p1, p2);
}

bool CObjectDisplay::Respond(LONG what, CBroadcaster* sender, LPARAM a, LPARAM b)
{
    // The child list takes precedence; without one, the object itself may be the list that
    // CreateChildren used.
    CBroadcaster* source = mChildList ? static_cast<CBroadcaster*>(mChildList) : static_cast<CBroadcaster*>(mObject);
    if (!source || sender != source)
        return CListener::Respond(what, sender, a, b);
    if (what == CPersistList::kItemAdded) {
        // An index that does not fit an int becomes -1, which appends; CPersistList::Add also
        // sends -1.
        int index = (b < INT_MIN || b > INT_MAX) ? -1 : static_cast<int>(b);
        CreateChild(reinterpret_cast<CPersistObject*>(a), index);
        return true;
    }
    if (what == CPersistList::kItemRemoved) {
        CObjectDisplay* child = FindChildDisplay(reinterpret_cast<CPersistObject*>(a));
        if (child) {
            // The handle is disposed while the child is still in mChildren and still has its item;
            // only then is the child unlinked and deleted.
            child->DisposeDisplayHandle();
            mChildren.Remove(child);
            RemoveChildDisplay(child);
        }
        return true;
    }
    return CListener::Respond(what, sender, a, b);
}

// The object and its list ---------------------------------------------------

bool CObjectDisplay::SetObject(CPersistObject* object)
{
    if (object == mObject)
        return false;
    // Children are deselected while the old object is still attached, so listeners hear of it
    // before the children go.
    SelectAll(false);
    mChanging = true;
    CPersistObject* old = mObject;
    mObject = object;
    // The child list may be the object itself: keep that registration.
    if (old && old != mChildList)
        StopListeningTo(old);
    ListenTo(object);
    // If the old object was also the old list, its registration ends in here, where it no longer
    // equals mObject.
    SetChildList(object ? GetList(object) : nullptr);
    // Needed even after SetChildList, which removes children but never creates them, and returns
    // early for an unchanged list.
    Refresh();
    mChanging = false;
    return true;
}

void CObjectDisplay::SetChildList(CPersistList* list)
{
    // Null does not take this exit, so passing it always clears the children, even when no list
    // was set.
    if (list && list == mChildList)
        return;
    RemoveChildren();
    CPersistList* old = mChildList;
    mChildList = list;
    // The mirror of the test in SetObject: a list that is still the shown object must remain
    // registered.
    if (old && old != mObject)
        StopListeningTo(old);
    ListenTo(list);
}

CPersistList* CObjectDisplay::GetList(CPersistObject*)
{
    return nullptr;
}

void CObjectDisplay::Refresh()
{
    RemoveChildren();
    CreateChildren();
}

// Children ------------------------------------------------------------------

void CObjectDisplay::CreateChildren()
{
    CPersistList* list = mChildList;
    // IsList guards the cast, so an object that answers true must really be a CPersistList.
    if (!list && mObject && mObject->IsList())
        list = static_cast<CPersistList*>(mObject);
    if (!list)
        return;
    for (int i = 0; i < list->GetItemCount(); ++i) {
        CPersistObject* item = list->GetAt(i);
        AttachChild(CreateChildDisplay(item), item, -1);
    }
}

CObjectDisplay* CObjectDisplay::CreateChild(CPersistObject* item, int index)
{
    CObjectDisplay* child = CreateChildDisplay(item);
    return AttachChild(child, item, index) ? child : nullptr;
}

// Takes ownership of the child: on success it belongs to mChildren, on failure it is deleted here.
// The order matters, because the final SetObject builds the grandchildren, and by then this child
// has had its handle requested and is in the list.
bool CObjectDisplay::AttachChild(CObjectDisplay* child, CPersistObject* item, int index)
{
    if (!child)
        return false;
    int count = GetChildDisplayCount();
    // Out-of-range positions mean the end: with 3 children, both -1 and 7 become 3.
    if (index < 0 || index > count)
        index = count;
    // The item is passed along because the child's own mObject is not set yet.
    child->CreateDisplayHandle(item, index);
    if (mChildren.Add(child, index) < 0) {
        child->DisposeDisplayHandle();
        delete child;
        return false;
    }
    child->SetObject(item);
    return true;
}

// The base makes no displays, so no children appear without an override. A returned display must
// come from new, since the parent deletes it.
CObjectDisplay* CObjectDisplay::CreateChildDisplay(CPersistObject*)
{
    return nullptr;
}

void CObjectDisplay::RemoveChildren()
{
    int count;
    // Working from the end leaves the remaining indices unchanged, and the count is read again
    // because the calls inside could alter the list.
    while ((count = GetChildDisplayCount()) > 0) {
        CObjectDisplay* child = GetChildDisplay(count - 1);
        if (child)
            child->DisposeDisplayHandle();
        // Out of the list before it goes, so that nothing reaches a freed child.
        mChildren.RemoveAt(count - 1);
        if (child)
            RemoveChildDisplay(child);
    }
    mChildren.RemoveAll();
}

void CObjectDisplay::RemoveChildDisplay(CObjectDisplay* child)
{
    if (!child)
        return;
    // Drops the child's registration and its own subtree first; the destructor's later SetObject
    // call then finds nothing to do.
    child->SetObject(nullptr);
    delete child;
}

CObjectDisplay* CObjectDisplay::FindChildDisplay(CPersistObject* item) const
{
    // Searches direct children only. If an item stands in the list twice, the first display
    // showing it is returned.
    for (int i = 0; i < GetChildDisplayCount(); ++i) {
        CObjectDisplay* child = GetChildDisplay(i);
        if (child && child->mObject == item)
            return child;
    }
    return nullptr;
}

// Display handles -------------------------------------------------------------

DisplayHandle CObjectDisplay::CreateDisplayHandle(CPersistObject* item, int index)
{
    if (!mParentDisplay)
        return 0;
    // -1 stands for the end; AttachChild has already resolved its index before calling.
    if (index == -1)
        index = mParentDisplay->GetChildDisplayCount();
    DisplayHandle handle = mParentDisplay->CreateChildDisplayHandle(this, item, index);
    mParentDisplay->DisplayChanged(mParentDisplay);
    return handle;
}

DisplayHandle CObjectDisplay::CreateChildDisplayHandle(CObjectDisplay*, CPersistObject*, int)
{
    return 0;
}

void CObjectDisplay::DisposeDisplayHandle()
{
    if (!mParentDisplay)
        return;
    mParentDisplay->DisposeChildDisplayHandle(this);
    mParentDisplay->DisplayChanged(mParentDisplay);
}

void CObjectDisplay::DisposeChildDisplayHandle(CObjectDisplay*) {}

void CObjectDisplay::DisplayChanged(CObjectDisplay* display)
{
    // The display argument travels up unchanged, and only the root, which has no parent, calls
    // Redraw.
    if (mParentDisplay)
        mParentDisplay->DisplayChanged(display);
    else
        Redraw();
}

DisplayHandle CObjectDisplay::GetDisplayHandle()
{
    return mParentDisplay ? mParentDisplay->GetChildDisplayHandle(this) : 0;
}

DisplayHandle CObjectDisplay::GetChildDisplayHandle(CObjectDisplay*)
{
    return 0;
}

bool CObjectDisplay::IsDisplayHandle(DisplayHandle handle)
{
    return GetDisplayHandle() == handle;
}

CObjectDisplay* CObjectDisplay::FindDisplayFromHandle(DisplayHandle handle)
{
    // The root is never matched, since it has no parent to give it a handle. The search then goes
    // depth first, each child's subtree before the next child.
    if (mParentDisplay && GetDisplayHandle() == handle)
        return this;
    for (int i = 0; i < GetChildDisplayCount(); ++i) {
        CObjectDisplay* child = GetChildDisplay(i);
        CObjectDisplay* found = child ? child->FindDisplayFromHandle(handle) : nullptr;
        if (found)
            return found;
    }
    return nullptr;
}

CObjectDisplay* CObjectDisplay::GetTopDisplay()
{
    CObjectDisplay* top = this;
    while (top->mParentDisplay)
        top = top->mParentDisplay;
    return top;
}

void CObjectDisplay::SetObjectText(char*, LONG) {}

void CObjectDisplay::Redraw() {}

// Selection -------------------------------------------------------------------

void CObjectDisplay::Select(bool selected)
{
    // The flag is set before the parent is told, so listeners that query the selection see the new
    // state. The parent is told even if nothing changed.
    SetSelected(selected);
    if (mParentDisplay)
        mParentDisplay->SelectChild(this, selected);
}

bool CObjectDisplay::IsSelected()
{
    return mSelected;
}

void CObjectDisplay::SelectChild(CObjectDisplay* child, bool selected)
{
    // The address of a parameter is sent, so receivers must read the value during the broadcast
    // and not keep the pointer.
    Broadcast(kSelectionChanged, child, &selected);
}

void CObjectDisplay::SelectAll(bool selected)
{
    for (int i = 0; i < GetChildDisplayCount(); ++i) {
        CObjectDisplay* child = GetChildDisplay(i);
        if (child)
            child->Select(selected);
    }
}

// Counts direct children only; selected displays deeper in the tree are not included.
int CObjectDisplay::GetSelectionCount() const
{
    int count = 0;
    for (int i = 0; i < GetChildDisplayCount(); ++i) {
        CObjectDisplay* child = GetChildDisplay(i);
        if (child && child->mSelected)
            ++count;
    }
    return count;
}

CObjectDisplay* CObjectDisplay::GetSelection() const
{
    for (int i = 0; i < GetChildDisplayCount(); ++i) {
        CObjectDisplay* child = GetChildDisplay(i);
        if (child && child->mSelected)
            return child;
    }
    return nullptr;
}

void CObjectDisplay::GetSelection(CPointerList& list) const
{
    // The caller's list is emptied first and then receives pointers that stay owned by this
    // display.
    list.RemoveAll();
    for (int i = 0; i < GetChildDisplayCount(); ++i) {
        CObjectDisplay* child = GetChildDisplay(i);
        if (child && child->mSelected)
            list.Add(child, -1);
    }
}

// Editing: nothing in the base ------------------------------------------------

bool CObjectDisplay::CanCopy() { return false; }
bool CObjectDisplay::CanPaste() { return false; }
bool CObjectDisplay::CanDelete() { return false; }
bool CObjectDisplay::CanSelectAll() { return false; }
void CObjectDisplay::Copy() {}
void CObjectDisplay::Cut() {}
void CObjectDisplay::Paste() {}
void CObjectDisplay::Delete() {}

// The root --------------------------------------------------------------------

CTopObjectDisplay::CTopObjectDisplay() : CObjectDisplay(nullptr), mSingleSelection(false) {}

void CTopObjectDisplay::MakeSelected(CObjectDisplay* display)
{
    if (mSingleSelection) {
        // Every child is told its state, so choosing one deselects its siblings, and null
        // deselects them all.
        for (int i = 0; i < GetChildDisplayCount(); ++i) {
            CObjectDisplay* child = GetChildDisplay(i);
            if (child)
                child->Select(child == display);
        }
    } else if (display) {
        // With multiple selection the display joins those already selected; nothing is cleared.
        display->Select(true);
    }
}
