/*
 * Runs undoable operations and keeps the successful ones in a history. An action that succeeds
 * joins the list registered in sActionList, which from then on owns and deletes it. mCurrent marks
 * the last action in effect: entries up to it can be undone, entries after it redone, and null
 * means nothing is left to undo.
 */
#include "zkbase/Action.h"

CActionList* CActionList::sActionList = nullptr;

CAction::CAction() : mDone(false) {}

CAction::~CAction() = default;

bool CAction::Do(bool record)
{
    if (DoSelf()) {
        // Recording hands over ownership, so a recorded action must live on the heap; the list's
        // own redo passes false because the action is already stored.
        if (record && CActionList::sActionList)
            CActionList::sActionList->AddAction(this);
        mDone = true;
    }
    return mDone;
}

bool CAction::Undo()
{
    if (UndoSelf())
        mDone = false;
    return !mDone;
}

bool CAction::DoSelf()
{
    return false;
}

bool CAction::UndoSelf()
{
    return true;
}

CActionList::CActionList() : mCurrent(nullptr)
{
    sActionList = this;
}

CActionList::~CActionList()
{
    sActionList = nullptr;
    mCurrent = nullptr;
    ClearAfter(nullptr);
}

void CActionList::AddAction(CAction* action)
{
    // A new action ends the redo branch: with A, B, C stored and A current, C and B are deleted
    // before the new one follows A.
    ClearAfter(mCurrent);
    if (!action || mActions.GetIndex(action) >= 0)
        return;
    if (mActions.Add(action) >= 0)
        mCurrent = action;
}

void CActionList::ClearAfter(CAction* action)
{
    int keep = 0; // the number of actions that stay
    if (action) {
        int index = mActions.GetIndex(action);
        if (index < 0)
            return;
        keep = index + 1;
    }
    bool currentGone = false;
    // Going backwards keeps the remaining indexes valid while entries are removed.
    for (int i = mActions.GetItemCount() - 1; i >= keep; --i) {
        CAction* victim = At(i);
        mActions.RemoveAt(i);
        if (victim == mCurrent)
            currentGone = true;
        delete victim;
    }
    if (currentGone)
        mCurrent = action;
}

bool CActionList::CanDo() const
{
    if (mCurrent)
        return mActions.GetIndex(mCurrent) + 1 < mActions.GetItemCount();
    return mActions.GetItemCount() > 0;
}

bool CActionList::CanUndo() const
{
    return mCurrent != nullptr;
}

void CActionList::Do()
{
    int next = mCurrent ? mActions.GetIndex(mCurrent) + 1 : 0;
    CAction* action = At(next);
    if (action && action->Do(false))
        mCurrent = action;
}

void CActionList::Undo()
{
    if (mCurrent && mCurrent->Undo())
        mCurrent = At(mActions.GetIndex(mCurrent) - 1);
}
