/*
 * Tests undo and redo through CAction and CActionList. Logged actions write their work, undo and
 * deletion into one shared log, so a test can compare the exact order of events as well as the
 * state of the list. An action run with Do(true) enters the list that is current at that moment,
 * which from then on owns it. Taking the log also empties it, so each comparison covers only what
 * happened since the last one.
 */
#include "zkbase/Action.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

typedef std::vector<std::string> Log;

// Writes what happens to it into a shared log.
class LoggedAction : public CAction {
public:
    LoggedAction(const char* name, Log& log, bool doWorks = true, bool undoWorks = true)
        : mName(name), mLog(log), mDoWorks(doWorks), mUndoWorks(undoWorks)
    {
    }
    // Logging the deletion shows when the list gives up an action, and in which order.
    ~LoggedAction() override { mLog.push_back("delete " + mName); }

    bool DoSelf() override
    {
        mLog.push_back("do " + mName);
        return mDoWorks;
    }
    bool UndoSelf() override
    {
        mLog.push_back("undo " + mName);
        return mUndoWorks;
    }

    bool IsDone() const { return mDone; }
    void SetDoWorks(bool works) { mDoWorks = works; }
    void SetUndoWorks(bool works) { mUndoWorks = works; }

private:
    std::string mName;
    Log& mLog;
    bool mDoWorks;
    bool mUndoWorks;
};

class ActionTest : public ::testing::Test {
protected:
    // The raw pointer is not freed by the tests, because a successful Do(true) passes the action
    // to the current list.
    LoggedAction* Record(const char* name)
    {
        auto* action = new LoggedAction(name, log);
        EXPECT_TRUE(action->Do(true));
        return action;
    }
    // The log since the last call.
    Log Take()
    {
        Log taken;
        taken.swap(log);
        return taken;
    }

    // Must stay declared before list: members are destroyed in reverse order, and the actions
    // deleted with the list still write to the log.
    Log log;
    std::unique_ptr<CActionList> list = std::make_unique<CActionList>();
};

} // namespace

TEST_F(ActionTest, RecordingAfterUndoDropsTheUndoneActions)
{
    Record("A");
    Record("B");
    Record("C");
    list->Undo();
    list->Undo();
    EXPECT_EQ(Take(), (Log{"do A", "do B", "do C", "undo C", "undo B"}));
    EXPECT_TRUE(list->CanUndo());
    EXPECT_TRUE(list->CanDo());

    Record("D");
    // The new action does its work first; only then are the undone ones deleted, from the newest
    // back.
    EXPECT_EQ(Take(), (Log{"do D", "delete C", "delete B"}));
    EXPECT_FALSE(list->CanDo());

    // The list is A, D with D current.
    list->Undo();
    list->Undo();
    EXPECT_FALSE(list->CanUndo());
    list->Undo(); // nothing left to undo
    list->Do();
    list->Do();
    list->Do(); // nothing left to redo
    EXPECT_EQ(Take(), (Log{"undo D", "undo A", "do A", "do D"}));

    list.reset();
    EXPECT_EQ(Take(), (Log{"delete D", "delete A"}));
}

TEST_F(ActionTest, RecordingAfterUndoingEverythingKeepsOnlyTheNewAction)
{
    Record("A");
    Record("B");
    list->Undo();
    list->Undo();
    EXPECT_FALSE(list->CanUndo());
    EXPECT_TRUE(list->CanDo());
    Take();

    // With everything undone there is no current action, so the whole old list counts as undone
    // and goes.
    Record("C");
    EXPECT_EQ(Take(), (Log{"do C", "delete B", "delete A"}));
    EXPECT_FALSE(list->CanDo());
    list->Undo();
    EXPECT_FALSE(list->CanUndo());
    list->Do();
    EXPECT_EQ(Take(), (Log{"undo C", "do C"}));
}

TEST_F(ActionTest, EmptyList)
{
    EXPECT_FALSE(list->CanUndo());
    EXPECT_FALSE(list->CanDo());
    list->Do();
    list->Undo();
    EXPECT_TRUE(Take().empty());
}

TEST_F(ActionTest, FailuresLeaveTheListAsItWas)
{
    // An action whose work fails is not recorded.
    auto* failing = new LoggedAction("F", log, false);
    EXPECT_FALSE(failing->Do(true));
    EXPECT_FALSE(failing->IsDone());
    EXPECT_FALSE(list->CanUndo());
    delete failing;

    // An undo that fails keeps the action current and done.
    LoggedAction* a = Record("A");
    LoggedAction* b = Record("B");
    b->SetUndoWorks(false);
    list->Undo();
    EXPECT_TRUE(b->IsDone());
    // B is still the current action and the last one, which leaves nothing to redo.
    EXPECT_FALSE(list->CanDo());
    b->SetUndoWorks(true);
    list->Undo();
    EXPECT_FALSE(b->IsDone());
    EXPECT_TRUE(list->CanDo());

    // A redo that fails keeps the current action where it was.
    b->SetDoWorks(false);
    list->Do();
    EXPECT_TRUE(list->CanDo());
    EXPECT_FALSE(b->IsDone());
    EXPECT_TRUE(a->IsDone());
    Take();
    list->Undo(); // A is still the current one
    EXPECT_EQ(Take(), (Log{"undo A"}));
}

TEST_F(ActionTest, OnlyRecordedActionsEnterTheCurrentList)
{
    // Can live on the stack, because Do(false) does not hand it to a list that would delete it.
    LoggedAction unrecorded("U", log);
    EXPECT_TRUE(unrecorded.Do(false));
    EXPECT_TRUE(unrecorded.IsDone());
    EXPECT_FALSE(list->CanUndo());

    // The list made last is the current one; destroying any list clears it.
    auto second = std::make_unique<CActionList>();
    EXPECT_EQ(CActionList::sActionList, second.get());
    Record("A");
    EXPECT_TRUE(second->CanUndo());
    EXPECT_FALSE(list->CanUndo());
    // The list destroyed here is not the current one, yet the current pointer becomes null while
    // second is still alive.
    list.reset();
    EXPECT_EQ(CActionList::sActionList, nullptr);

    // With no current list, Do(true) succeeds but nobody takes the action, so a stack object works
    // here too.
    LoggedAction orphan("O", log);
    EXPECT_TRUE(orphan.Do(true)); // done, recorded nowhere
    EXPECT_TRUE(orphan.IsDone());
    // Second still owns A, although it is no longer current. The two stack actions outlive the
    // check below, so their deletions are not in the log.
    second.reset();
    EXPECT_EQ(Take(), (Log{"do U", "do A", "do O", "delete A"}));
}

TEST_F(ActionTest, ClearAfter)
{
    LoggedAction* a = Record("A");
    Record("B");
    Record("C");
    Take();

    LoggedAction stranger("S", log);
    // An action that is not in the list changes nothing; it is not treated like null, which clears
    // everything.
    list->ClearAfter(&stranger);
    EXPECT_TRUE(Take().empty());

    // Clearing past the current action moves the current one back.
    list->ClearAfter(a);
    EXPECT_EQ(Take(), (Log{"delete C", "delete B"}));
    EXPECT_FALSE(list->CanDo());
    list->Undo();
    EXPECT_EQ(Take(), (Log{"undo A"}));

    // A has been undone but is still held for redo, so clearing from the start deletes it.
    list->ClearAfter(nullptr);
    EXPECT_EQ(Take(), (Log{"delete A"}));
    EXPECT_FALSE(list->CanUndo());
    EXPECT_FALSE(list->CanDo());
}

TEST_F(ActionTest, AnActionIsHeldOnce)
{
    LoggedAction* a = Record("A");
    // The work runs a second time, but the list keeps one entry: a single undo uses it up, and A
    // is deleted once.
    EXPECT_TRUE(a->Do(true)); // again, while current
    list->Undo();
    EXPECT_FALSE(list->CanUndo());
    list.reset();
    EXPECT_EQ(Take(), (Log{"do A", "do A", "undo A", "delete A"}));
}

TEST(ActionBaseTest, BaseActionDoesNothing)
{
    CActionList list;
    CAction* action = new CAction;
    // The base action reports failure from Do, so it is not recorded and the test has to delete
    // it. Its Undo reports success.
    EXPECT_FALSE(action->Do(true));
    EXPECT_FALSE(list.CanUndo());
    EXPECT_TRUE(action->Undo());
    delete action;
}
