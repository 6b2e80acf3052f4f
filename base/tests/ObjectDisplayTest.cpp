/*
 * Checks that a tree of display nodes mirrors the persisted lists it shows. Setting an object on a
 * display makes it listen to the list and create a child for each item; later additions, removals
 * and loads then arrive as notifications and change the children. The test view at the root hands
 * out handles and logs their creation and disposal, while a recorder collects selection events.
 * The last test drives a controller, which refreshes when the object it listens to is loaded.
 */
#include "zkbase/ObjectController.h"
#include "zkbase/ObjectDisplay.h"
#include "zkbase/PersistHandle.h"
#include "zkbase/PersistList.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

class CTestView;

// A node that makes nodes for the items of lists it shows.
class CTestNode : public CObjectDisplay {
public:
    explicit CTestNode(CObjectDisplay* parent) : CObjectDisplay(parent) {}
    ~CTestNode() override
    {
        SetObject(nullptr);
        SetChildList(nullptr);
    }
    // The new node has this one as its parent, so an item that is itself a list grows a subtree of
    // its own.
    CObjectDisplay* CreateChildDisplay(CPersistObject*) override { return new CTestNode(this); }
};

// A view that gives each top-level child a handle of its own (1, 2, ...)
// and logs what happens to the handles.
class CTestView : public CTopObjectDisplay {
public:
    struct SCreated {
        CObjectDisplay* child;
        int index;
    };
    std::vector<SCreated> created;
    std::vector<CObjectDisplay*> disposed;
    std::map<CObjectDisplay*, DisplayHandle> handles;
    // Counting starts at 1 because GetChildDisplayHandle answers 0 for a child without an entry.
    DisplayHandle next = 1;
    int redraws = 0;
    CPersistList* list = nullptr; // what GetList answers

    ~CTestView() override
    {
        // Dropping the children calls DisposeChildDisplayHandle, which writes to the log and the
        // map. It must happen here, while this class's overrides and members still exist; in the
        // base destructor the calls would no longer reach them.
        SetObject(nullptr);
        SetChildList(nullptr);
    }
    // With null here, an object that is a list supplies the children itself.
    CPersistList* GetList(CPersistObject*) override { return list; }
    CObjectDisplay* CreateChildDisplay(CPersistObject*) override { return new CTestNode(this); }
    DisplayHandle CreateChildDisplayHandle(CObjectDisplay* child, CPersistObject*, int index) override
    {
        created.push_back({child, index});
        return handles[child] = next++;
    }
    void DisposeChildDisplayHandle(CObjectDisplay* child) override
    {
        // The logged pointer serves for comparison only, as the child may be gone by the time a
        // test looks at it.
        disposed.push_back(child);
        handles.erase(child);
    }
    DisplayHandle GetChildDisplayHandle(CObjectDisplay* child) override
    {
        // Searched with find, because operator[] would add an entry for an unknown child.
        auto it = handles.find(child);
        return it == handles.end() ? 0 : it->second;
    }
    void Redraw() override { ++redraws; }

    // The objects behind the direct children, in display order, for comparison with the order of
    // the list.
    std::vector<CPersistObject*> Shown()
    {
        std::vector<CPersistObject*> objects;
        for (int i = 0; i < GetChildDisplayCount(); ++i)
            objects.push_back(GetChildDisplay(i)->GetObjectA());
        return objects;
    }
};

// Records the selection events of a display.
class CSelectionRecorder : public CListener {
public:
    struct SEvent {
        const void* child;
        bool selected;
    };
    std::vector<SEvent> events;
    bool ListenToMessage(LONG message, const void* p1, const void* p2) override
    {
        // For a selection change p1 is the child and p2 points to the new state. The flag is read
        // during the call, so the stored event does not depend on p2 staying valid.
        if (message == CObjectDisplay::kSelectionChanged) {
            events.push_back({p1, *static_cast<const bool*>(p2)});
            return true;
        }
        return CListener::ListenToMessage(message, p1, p2);
    }
};

class ObjectDisplayTest : public ::testing::Test {
protected:
    CPersistHandle a, b, c, d, e;
    // Does not own its items: the handles are members of the fixture and must not be deleted.
    CPersistList list{false};

    void SetUp() override
    {
        list.Add(&a);
        list.Add(&b);
        list.Add(&c);
    }
};

} // namespace

TEST_F(ObjectDisplayTest, ChildrenFollowTheList)
{
    CTestView view;
    ASSERT_TRUE(view.SetObject(&list));
    EXPECT_EQ(view.Shown(), (std::vector<CPersistObject*>{&a, &b, &c}));
    ASSERT_EQ(view.created.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(view.created[i].index, i);
        EXPECT_EQ(view.created[i].child, view.GetChildDisplay(i));
        EXPECT_EQ(view.GetChildDisplay(i)->GetParentDisplay(), &view);
        EXPECT_EQ(view.GetChildDisplay(i)->GetTopDisplay(), &view);
    }
    EXPECT_GT(view.redraws, 0);

    list.Add(&d);
    list.AddAt(&e, 0);
    EXPECT_EQ(view.Shown(), (std::vector<CPersistObject*>{&e, &a, &b, &c, &d}));
    // Creations are logged in the order they happen, not by place: d was appended at 3, then e was
    // put in front at 0.
    EXPECT_EQ(view.created[3].index, 3);
    EXPECT_EQ(view.created[4].index, 0);

    // Fetched before the removal, since afterwards the search for b finds nothing.
    CObjectDisplay* childOfB = view.FindChildDisplay(&b);
    list.Remove(&b);
    EXPECT_EQ(view.Shown(), (std::vector<CPersistObject*>{&e, &a, &c, &d}));
    EXPECT_EQ(view.disposed, (std::vector<CObjectDisplay*>{childOfB}));
    EXPECT_EQ(view.FindChildDisplay(&b), nullptr);

    // A list announces the removal of an absent item too, so the display has to ignore an item it
    // has no child for.
    list.Remove(&b); // no longer in the list: nothing to remove
    // The list announces the 99 as it was passed, though the item lands behind the four others, at
    // 4.
    list.AddAt(&b, 99);
    EXPECT_EQ(view.Shown(), (std::vector<CPersistObject*>{&e, &a, &c, &d, &b}));
    EXPECT_EQ(view.created.back().index, 4); // the place it really took
}

TEST_F(ObjectDisplayTest, ChildrenFollowALoad)
{
    CPersistList stored(true);
    stored.Add(new CPersistHandle());
    stored.Add(new CPersistHandle());
    CPersistStorage storage;
    stored.Save(storage);

    CPersistList shown(true);
    shown.Add(new CPersistHandle());
    CTestView view;
    view.SetObject(&shown);
    ASSERT_EQ(view.GetChildDisplayCount(), 1);
    // Loading replaces the one item by two new ones. The display must drop the child of the old
    // item and build two others, or it would go on pointing to a deleted object.
    shown.Load(storage);
    ASSERT_EQ(view.GetChildDisplayCount(), 2);
    EXPECT_EQ(view.GetChildDisplay(0)->GetObjectA(), shown.GetAt(0));
    EXPECT_EQ(view.GetChildDisplay(1)->GetObjectA(), shown.GetAt(1));
    EXPECT_EQ(view.disposed.size(), 1u);
}

TEST_F(ObjectDisplayTest, SettingTheSameObjectChangesNothing)
{
    CTestView view;
    ASSERT_TRUE(view.SetObject(&list));
    CObjectDisplay* first = view.GetChildDisplay(0);
    // False means that nothing changed: the children stay the same objects and no second listener
    // is registered.
    EXPECT_FALSE(view.SetObject(&list));
    EXPECT_EQ(view.GetChildDisplay(0), first);
    EXPECT_EQ(view.created.size(), 3u);
    EXPECT_EQ(list.GetListenerCount(), 1);

    EXPECT_TRUE(view.SetObject(nullptr));
    EXPECT_EQ(view.GetChildDisplayCount(), 0);
    EXPECT_EQ(view.disposed.size(), 3u);
    EXPECT_EQ(list.GetListenerCount(), 0);
    EXPECT_FALSE(view.SetObject(nullptr));
}

TEST_F(ObjectDisplayTest, ChildListOfTheObject)
{
    // The object's own list supplies the children; notifications of the
    // object itself are not the list's.
    CTestView view;
    // Set before SetObject, so that the children come from this list and not from the document.
    view.list = &list;
    CPersistList document(false);
    ASSERT_TRUE(view.SetObject(&document));
    EXPECT_EQ(view.Shown(), (std::vector<CPersistObject*>{&a, &b, &c}));
    // The document changes, but the children mirror the other list, so their number stays at 3.
    document.Add(&d);
    EXPECT_EQ(view.GetChildDisplayCount(), 3);
    list.Add(&d);
    EXPECT_EQ(view.GetChildDisplayCount(), 4);

    // A list that is also the object is listened to once.
    CTestView self;
    self.list = &list;
    ASSERT_TRUE(self.SetObject(&list));
    // One registration for each of the two displays. A second one for self would make the next Add
    // create two children for the same item.
    EXPECT_EQ(list.GetListenerCount(), 2);
    list.Add(&e);
    EXPECT_EQ(self.GetChildDisplayCount(), 5);
    self.SetObject(nullptr);
    view.SetObject(nullptr);
    EXPECT_EQ(list.GetListenerCount(), 0);
    EXPECT_EQ(document.GetListenerCount(), 0);
}

TEST_F(ObjectDisplayTest, NestedListsBuildNestedDisplays)
{
    CPersistList inner(false);
    inner.Add(&d);
    inner.Add(&e);
    // The order is now a, inner, b, c, so the nested list belongs to child 1.
    list.AddAt(&inner, 1);
    CTestView view;
    view.SetObject(&list);
    ASSERT_EQ(view.GetChildDisplayCount(), 4);
    CObjectDisplay* node = view.GetChildDisplay(1);
    ASSERT_EQ(node->GetChildDisplayCount(), 2);
    EXPECT_EQ(node->GetChildDisplay(1)->GetObjectA(), &e);
    EXPECT_EQ(node->GetChildDisplay(1)->GetTopDisplay(), &view);
    // The node listens to the inner list itself; the view's own four children are not affected.
    inner.Remove(&d);
    EXPECT_EQ(node->GetChildDisplayCount(), 1);

    // Handles: the view's own for its children, 0 below (the base node).
    DisplayHandle handle = view.GetChildDisplay(2)->GetDisplayHandle();
    EXPECT_NE(handle, 0);
    EXPECT_EQ(view.FindDisplayFromHandle(handle), view.GetChildDisplay(2));
    EXPECT_TRUE(view.GetChildDisplay(2)->IsDisplayHandle(handle));
    EXPECT_EQ(view.FindDisplayFromHandle(12345), nullptr);
    // The view's children have handles from 1 up, so the search passes over them and first meets 0
    // one level down, at the remaining child of the nested node.
    EXPECT_EQ(view.FindDisplayFromHandle(0), node->GetChildDisplay(0));
}

TEST_F(ObjectDisplayTest, FindingHandleZeroInABaseTree)
{
    // Every handle of a base tree is 0: the first node below the root wins.
    class CPlainView : public CTopObjectDisplay {
    public:
        ~CPlainView() override { SetObject(nullptr); }
        CObjectDisplay* CreateChildDisplay(CPersistObject*) override { return new CTestNode(this); }
    };
    CPlainView view;
    // The root's own handle is 0 as well, but it does not count as a match.
    EXPECT_EQ(view.FindDisplayFromHandle(0), nullptr);
    view.SetObject(&list);
    EXPECT_EQ(view.GetDisplayHandle(), 0);
    EXPECT_EQ(view.FindDisplayFromHandle(0), view.GetChildDisplay(0));
    // Started at a node below the root, the search does include that node.
    EXPECT_EQ(view.GetChildDisplay(2)->FindDisplayFromHandle(0), view.GetChildDisplay(2));

    // The base display makes no children at all.
    CTopObjectDisplay bare;
    bare.SetObject(&list);
    EXPECT_EQ(bare.GetChildDisplayCount(), 0);
    EXPECT_EQ(bare.FindDisplayFromHandle(0), nullptr);
    bare.SetObject(nullptr);
}

TEST_F(ObjectDisplayTest, SelectionEventsAndSingleSelection)
{
    CTestView view;
    view.SetObject(&list);
    CSelectionRecorder recorder;
    view.AddListener(&recorder);
    CObjectDisplay* first = view.GetChildDisplay(0);
    CObjectDisplay* second = view.GetChildDisplay(1);
    CObjectDisplay* third = view.GetChildDisplay(2);

    // The listener is on the view, yet the event of a child reaches it with the child as its
    // subject.
    second->Select(true);
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].child, second);
    EXPECT_TRUE(recorder.events[0].selected);
    EXPECT_TRUE(second->IsSelected());

    view.MakeSelected(third); // not single: adds to the selection
    EXPECT_EQ(view.GetSelectionCount(), 2);
    EXPECT_EQ(view.GetSelection(), second);

    view.SetSingleSelection(true);
    // In single selection this also deselects second and third.
    view.MakeSelected(first);
    EXPECT_EQ(view.GetSelectionCount(), 1);
    EXPECT_TRUE(first->IsSelected());
    CPointerList selection;
    // Put in beforehand to show that GetSelection replaces the contents of the list: third is not
    // selected and must be gone.
    selection.Add(third, -1);
    view.GetSelection(selection);
    ASSERT_EQ(selection.GetItemCount(), 1);
    EXPECT_EQ(selection.GetAt(0), first);

    // Showing another object first deselects every child.
    recorder.events.clear();
    CPersistList other(false);
    view.SetObject(&other);
    // Only first was selected, but a deselection is reported for each of the three children.
    ASSERT_EQ(recorder.events.size(), 3u);
    for (const auto& event : recorder.events)
        EXPECT_FALSE(event.selected);
    // The recorder is declared after the view and so is destroyed before it; it leaves the
    // listeners first.
    view.RemoveListener(&recorder);
}

TEST_F(ObjectDisplayTest, ShownObjectsMayGoFirst)
{
    CTestView view;
    {
        // The list is destroyed at the end of this block while the view still shows it. The view
        // must let go of the children and the object by then, and be ready for another object.
        CPersistList owned(true);
        owned.Add(new CPersistHandle());
        owned.Add(new CPersistHandle());
        view.SetObject(&owned);
        EXPECT_EQ(view.GetChildDisplayCount(), 2);
    }
    EXPECT_EQ(view.GetChildDisplayCount(), 0);
    EXPECT_EQ(view.GetObjectA(), nullptr);
    EXPECT_TRUE(view.SetObject(&list));
    EXPECT_EQ(view.GetChildDisplayCount(), 3);
}

namespace {

class CTestController : public CObjectController {
public:
    int refreshes = 0;
    int changes = 0;
    void Refresh() override { ++refreshes; }
    void NotifyChange() override
    {
        // At the second load, for example, refreshes is already 2 while changes is still 1.
        EXPECT_EQ(changes + 1, refreshes); // after the refresh
        ++changes;
    }
};

} // namespace

TEST(ObjectControllerTest, RefreshesOncePerLoad)
{
    CPersistHandle object;
    object.SetData("abc", 3);
    CPersistStorage storage;
    object.Save(storage);

    CTestController controller;
    object.AddListener(&controller);
    // Reading starts again at the beginning, so the same record can be loaded repeatedly.
    storage.ResetLoad(true);
    object.Load(storage);
    EXPECT_EQ(controller.refreshes, 1);
    object.Notify(ZkFourCC("pshe"), 0, 0); // a property change: not a load
    EXPECT_EQ(controller.refreshes, 1);
    storage.ResetLoad(true);
    object.Load(storage);
    EXPECT_EQ(controller.refreshes, 2);
    EXPECT_EQ(controller.changes, 2);

    ASSERT_NE(controller.GetText(), nullptr);
    EXPECT_STREQ(controller.GetText(), "");
}
