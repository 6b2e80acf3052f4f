/*
 * Checks the order in which a broadcaster calls its listeners, what happens when the list changes
 * during a call, and how the two sides let go of each other. Listeners are registered, a message
 * is sent, and a shared log shows who heard it and when. Both sides have an on/off switch and keep
 * track of the link, so either may be destroyed first.
 */
#include "zkbase/Broadcaster.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct Recorder : CListener {
    Recorder(std::string name, std::vector<std::string>* log) : mName(std::move(name)), mLog(log) {}
    bool ListenToMessage(LONG message, const void* p1, const void* p2) override
    {
        // Messages 0 and 1 go to the base class, which handles a departing broadcaster and passes
        // notifications on to Respond. Other numbers are logged here.
        if (message != 0 && message != 1) {
            mLog->push_back(mName);
            // Runs after the name is logged, so a listener that removes itself in the callback
            // still appears in the log.
            if (mOnMessage)
                mOnMessage();
            return true;
        }
        return CListener::ListenToMessage(message, p1, p2);
    }
    bool Respond(LONG what, CBroadcaster* sender, LPARAM a, LPARAM b) override
    {
        mWhat = what;
        mSender = sender;
        mA = a;
        mB = b;
        return true;
    }
    std::string mName;
    std::vector<std::string>* mLog;
    std::function<void()> mOnMessage;
    LONG mWhat = 0;
    CBroadcaster* mSender = nullptr;
    LPARAM mA = 0, mB = 0;
};

} // namespace

TEST(BroadcasterTest, LastRegisteredHearsFirst)
{
    std::vector<std::string> log;
    CBroadcaster b;
    Recorder x("A", &log), y("B", &log), z("C", &log);
    b.AddListener(&x);
    b.AddListener(&y);
    b.AddListener(&z);
    EXPECT_TRUE(b.Broadcast(7, nullptr, nullptr));
    EXPECT_EQ(log, (std::vector<std::string>{"C", "B", "A"}));
}

TEST(BroadcasterTest, ChangesDuringBroadcast)
{
    std::vector<std::string> log;
    CBroadcaster b;
    Recorder x("A", &log), y("B", &log), z("C", &log), late("L", &log);
    b.AddListener(&x);
    b.AddListener(&y);
    b.AddListener(&z);
    // C removes A (not yet called), removes itself and adds a late listener.
    z.mOnMessage = [&] {
        // The list is changed while it is being walked. A is skipped because it is gone by its
        // turn, B is still reached, and L has to wait for the next broadcast, where it comes first
        // as the latest registered.
        b.RemoveListener(&x);
        b.RemoveListener(&z);
        b.AddListener(&late);
    };
    b.Broadcast(7, nullptr, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"C", "B"}));
    log.clear();
    z.mOnMessage = nullptr;
    b.Broadcast(7, nullptr, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"L", "B"}));
}

TEST(BroadcasterTest, NotifyReachesRespondWithSender)
{
    std::vector<std::string> log;
    CBroadcaster b;
    Recorder x("A", &log);
    b.AddListener(&x);
    int item = 0;
    b.Notify(ZkFourCC("lisu"), reinterpret_cast<LPARAM>(&item), -1);
    EXPECT_EQ(x.mWhat, ZkFourCC("lisu"));
    EXPECT_EQ(x.mSender, &b);
    EXPECT_EQ(x.mA, reinterpret_cast<LPARAM>(&item)); // pointer-wide
    EXPECT_EQ(x.mB, -1);

    CBroadcaster lonely;
    // With no listeners there is nobody to refuse, and the answer is true.
    EXPECT_TRUE(lonely.Broadcast(5, nullptr, nullptr));
}

TEST(BroadcasterTest, CopiesTakeNoRegistrations)
{
    std::vector<std::string> log;
    CBroadcaster a, b;
    Recorder x("X", &log), y("Y", &log);
    a.AddListener(&x);
    b.AddListener(&y);
    b.StopBroadcasting();
    // Assignment copies the switch, which is off in b, but not the listeners: a keeps X and does
    // not gain Y.
    a = b;
    EXPECT_FALSE(a.IsBroadcasting());
    a.StartBroadcasting();
    b.StartBroadcasting();
    a.Broadcast(9, nullptr, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"X"}));
    CBroadcaster c(b);
    log.clear();
    c.Broadcast(9, nullptr, nullptr);
    EXPECT_TRUE(log.empty());
    // Y is still linked to b alone, so neither the assignment nor the copy added a link on the
    // listener's side.
    EXPECT_EQ(y.GetBroadcasterCount(), 1);
}

// Message 0 reaches a listener that stopped listening, through its own
// ListenToMessage, with the going broadcaster as p1; notifications do not.
TEST(BroadcasterTest, GoingAwayReachesAListenerThatStoppedListening)
{
    struct Watcher : CListener {
        bool ListenToMessage(LONG message, const void* p1, const void* p2) override
        {
            heard.push_back({message, p1});
            return CListener::ListenToMessage(message, p1, p2);
        }
        std::vector<std::pair<LONG, const void*>> heard;
    } watcher;
    const void* address = nullptr;
    {
        CBroadcaster b;
        // Kept as a plain address because it is only compared, not followed, once b is gone.
        address = &b;
        b.AddListener(&watcher);
        watcher.StopListening();
        b.Notify(ZkFourCC("lisu"), 0, 0);
        b.Broadcast(7, nullptr, nullptr);
        EXPECT_TRUE(watcher.heard.empty());
    }
    ASSERT_EQ(watcher.heard.size(), 1u);
    EXPECT_EQ(watcher.heard[0].first, 0);
    EXPECT_EQ(watcher.heard[0].second, address);
    // Passing message 0 on to the base class is what removes the link here.
    EXPECT_EQ(watcher.GetBroadcasterCount(), 0);
}

TEST(BroadcasterTest, DestructionInEitherOrder)
{
    std::vector<std::string> log;
    Recorder x("X", &log);
    {
        CBroadcaster b;
        b.AddListener(&x);
        b.StopBroadcasting();
        x.StopListening();
    } // message 0 arrives although both switches are off
    EXPECT_EQ(x.GetBroadcasterCount(), 0);

    CBroadcaster b;
    {
        Recorder y("Y", &log);
        // Registering twice makes two entries, so Y hears the message twice and one RemoveListener
        // leaves one entry. The destructor of y has to clear that one, since b lives on.
        b.AddListener(&y);
        b.AddListener(&y);
        b.Broadcast(3, nullptr, nullptr);
        EXPECT_EQ(log, (std::vector<std::string>{"Y", "Y"}));
        b.RemoveListener(&y);
        EXPECT_TRUE(b.HasListener(&y));
    }
    EXPECT_EQ(b.GetListenerCount(), 0);
    // Would reach the freed listener if it were still listed; only a
    // sanitizer build sees that, the count above is what it protects.
    b.Broadcast(3, nullptr, nullptr);
}
