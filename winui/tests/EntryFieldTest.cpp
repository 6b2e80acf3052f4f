// Entry fields and entry combos: when they commit and whom they name as
// the sender.
#include "zkwinui/EntryCombo.h"
#include "zkwinui/EntryField.h"

#include "WindowTestSupport.h"

#include <vector>

namespace {

// Records every commit with its sender.
class CCommitRecorder : public CListener {
public:
    // Senders are kept as bare addresses, so a test compares them with the exact pointer it
    // expects.
    std::vector<const void*> senders;
    int gone = 0;

    bool ListenToMessage(LONG message, const void* p1, const void* p2) override
    {
        if (message == CEntryField::kEntryCommitted) {
            senders.push_back(p1);
            return true;
        }
        // Message 0 is how a broadcaster's end shows up here. It is counted and still passed on to
        // CListener, whose broadcaster count the combo test expects to have dropped to 0.
        if (message == 0)
            ++gone;
        return CListener::ListenToMessage(message, p1, p2);
    }
};

class EntryFieldTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // A second window, so that a test can move the focus away from the field.
        mOther = Child(CRect(200, 10, 260, 30));
    }
    // Pumps the queue after the key, so its messages have been handled before the caller checks
    // anything.
    static void Press(UINT key)
    {
        PlatPressKey(key);
        PlatPumpMessages();
    }
    CWnd* mOther = nullptr;
};

TEST_F(EntryFieldTest, FieldCommitsOnEnterReleaseAndOnLeaving)
{
    CEntryField field;
    ASSERT_TRUE(field.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 150, 30), mTop, 50));
    CCommitRecorder recorder;
    field.AddListener(&recorder);
    field.SetFocus();
    PlatTypeText("take 1");
    PlatPumpMessages();
    EXPECT_TRUE(recorder.senders.empty());

    // Key down alone commits nothing; the release does, once.
    field.SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_TRUE(recorder.senders.empty());
    // The caret is put in the middle first, so the selection of 0 to 6 found below, the whole of
    // "take 1", can only come from the commit.
    field.SetSel(2, 2);
    field.SendMessage(WM_KEYUP, VK_RETURN, 0);
    ASSERT_EQ(1u, recorder.senders.size());
    EXPECT_EQ(static_cast<const void*>(&field), recorder.senders[0]);
    int start = -1, end = -1;
    field.GetSel(start, end);
    EXPECT_EQ(0, start);
    EXPECT_EQ(6, end);
    // Committing with Enter leaves the focus in the field.
    EXPECT_EQ(field.m_hWnd, ::GetFocus());

    // A whole key press from the keyboard: one more commit.
    Press(VK_RETURN);
    EXPECT_EQ(2u, recorder.senders.size());
    Press('A');
    EXPECT_EQ(2u, recorder.senders.size());

    // Losing the focus commits too, even though the text has not changed since the last commit.
    mOther->SetFocus();
    ASSERT_EQ(3u, recorder.senders.size());
    EXPECT_EQ(static_cast<const void*>(&field), recorder.senders[2]);
    // The recorder was declared after the field and is destroyed before it, so it is taken off the
    // field's listeners first.
    field.RemoveListener(&recorder);
}

TEST_F(EntryFieldTest, BorderBecomesTheClientEdge)
{
    CEntryField bordered;
    ASSERT_TRUE(bordered.Create(WS_CHILD | WS_BORDER, CRect(10, 40, 150, 60), mTop, 51));
    // The border style asked for in Create is replaced by the extended client-edge style; without
    // it, as in the second field, no edge is added.
    EXPECT_FALSE(bordered.GetStyle() & WS_BORDER);
    EXPECT_TRUE(bordered.GetExStyle() & WS_EX_CLIENTEDGE);
    CEntryField plain;
    ASSERT_TRUE(plain.Create(WS_CHILD, CRect(10, 70, 150, 90), mTop, 52));
    EXPECT_FALSE(plain.GetExStyle() & WS_EX_CLIENTEDGE);
}

TEST_F(EntryFieldTest, ComboLeavingNamesItsBroadcasterPart)
{
    // Allocated on the heap so that it can be destroyed in the middle of the test, while the
    // recorder is still alive.
    auto* combo = new CEntryCombo;
    ASSERT_TRUE(combo->Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(10, 10, 150, 120), mTop, 60));
    CCommitRecorder recorder;
    combo->AddListener(&recorder);
    // In a CBS_DROPDOWN combo the text is typed into a child edit window, so that child gets the
    // focus, not the combo itself.
    HWND edit = ::GetDlgItem(combo->m_hWnd, PLAT_COMBO_EDIT_ID);
    ASSERT_NE(nullptr, edit);
    ::SetFocus(edit);
    PlatTypeText("44100");
    PlatPumpMessages();
    EXPECT_TRUE(recorder.senders.empty());

    mOther->SetFocus();
    ASSERT_EQ(1u, recorder.senders.size());
    const void* sender = recorder.senders[0];
    // The sender is the address of the CBroadcaster base inside the combo. Once it is a void
    // pointer no cast can adjust it, so a listener has to compare it with that same base pointer.
    EXPECT_EQ(static_cast<const void*>(static_cast<CBroadcaster*>(combo)), sender);
    // The combo's own address is not the one sent.
    EXPECT_NE(static_cast<const void*>(combo), sender);

    // Destroying the combo tells the listener it is gone.
    delete combo;
    EXPECT_EQ(1, recorder.gone);
    EXPECT_EQ(0, recorder.GetBroadcasterCount());
}

TEST_F(EntryFieldTest, DropDownListCommitsOnEnterAndLeavingWithOneSender)
{
    CEntryCombo combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 150, 120), mTop, 61));
    combo.AddString("mono");
    combo.AddString("stereo");
    CCommitRecorder recorder;
    combo.AddListener(&recorder);
    // A CBS_DROPDOWNLIST combo has no edit child, so the combo window takes the focus and the
    // Enter key itself. Both ways of committing must name the same sender as the editable kind.
    combo.SetFocus();
    Press(VK_RETURN);
    ASSERT_EQ(1u, recorder.senders.size());
    EXPECT_EQ(static_cast<const void*>(static_cast<CBroadcaster*>(&combo)), recorder.senders[0]);
    EXPECT_EQ(combo.m_hWnd, ::GetFocus());
    mOther->SetFocus();
    ASSERT_EQ(2u, recorder.senders.size());
    EXPECT_EQ(static_cast<const void*>(static_cast<CBroadcaster*>(&combo)), recorder.senders[1]);
    combo.RemoveListener(&recorder);
}

} // namespace
