#pragma once

#include "zkbase/PointerList.h"

// Something that can be done and undone. Do(true) records a successful
// action in the current action list, which then owns it; an action whose
// Do failed was not recorded and stays its maker's to delete.
class ZKBASE_API CAction {
public:
    CAction();
    virtual ~CAction();

    // DoSelf; on success records the action when asked and there is a
    // current list, and marks it done. Answers whether it is done.
    bool Do(bool record);
    // UndoSelf; on success the action is no longer done. Answers whether it
    // is now undone.
    bool Undo();

    // The work itself; the base does nothing and fails.
    virtual bool DoSelf();
    // The reverse; the base succeeds.
    virtual bool UndoSelf();

protected:
    bool mDone;
};

// The actions done, in order, with the last one done and not undone as the
// current one. The list constructed last is the process's current list.
class ZKBASE_API CActionList {
public:
    CActionList();
    // Clears the current list whichever list it is, and deletes every action.
    virtual ~CActionList();

    CActionList(const CActionList&) = delete;
    CActionList& operator=(const CActionList&) = delete;

    // Drops the undone actions, then appends `action` as the current one and
    // owns it. An action the list already holds is not added twice.
    void AddAction(CAction* action);
    // Deletes every action after `action`, the last first; with null deletes
    // them all; with an action not in the list does nothing. A current
    // action that was deleted gives way to `action`.
    void ClearAfter(CAction* action);

    // Whether there is an action to redo.
    bool CanDo() const;
    // Whether there is an action to undo.
    bool CanUndo() const;
    // Redoes the action after the current one (the first when none is).
    void Do();
    // Undoes the current action; the one before it becomes current.
    void Undo();

    static CActionList* sActionList;

private:
    CAction* At(int index) const { return static_cast<CAction*>(mActions.GetAt(index)); }

    CPointerList mActions;
    CAction* mCurrent;
};
