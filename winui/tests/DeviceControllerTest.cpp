// Device notices injected through the platform reach the controller's
// listeners on the UI thread, one per timer tick.
#include "zkwinui/DeviceController.h"

#include "plat/user.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class CDeviceRecorder : public CListener {
public:
    bool ListenToMessage(LONG message, const void* p1, const void* p2) override
    {
        if (message == CDeviceController::kDeviceChanged) {
            // The event number travels in the pointer value itself, while p2 points to the
            // broadcast structure. Its name is copied into a string, so the record does not depend
            // on that structure afterwards.
            types.push_back(reinterpret_cast<uintptr_t>(p1));
            names.push_back(static_cast<const DEV_BROADCAST_DEVICEINTERFACE*>(p2)->dbcc_name);
        }
        return true;
    }
    std::vector<uintptr_t> types;
    std::vector<std::string> names;
};

class DeviceControllerTest : public ::testing::Test {
protected:
    // With the platform's own monitor off, real devices cannot add notices to the injected ones.
    void SetUp() override { PlatSetDeviceMonitorEnabled(FALSE); }
    void TearDown() override
    {
        PlatPumpMessages();
        PlatSetDeviceMonitorEnabled(TRUE);
    }
    // Runs the message loop until the dispatcher's timer has stopped.
    static void Drain(CDeviceController& controller)
    {
        MSG msg;
        // IsDraining is tested first, so GetMessage is not left waiting for a message once the
        // timer has stopped.
        while (controller.GetDispatcher()->IsDraining() && GetMessageA(&msg, nullptr, 0, 0))
            DispatchMessageA(&msg);
    }
};

TEST_F(DeviceControllerTest, NoticesReachListenersInOrder)
{
    CDeviceController controller;
    ASSERT_NE(controller.GetDispatcher(), nullptr);
    EXPECT_EQ(CDeviceController::sController, &controller);
    EXPECT_TRUE(controller.GetDispatcher()->IsRegistered());
    CDeviceRecorder recorder;
    controller.AddListener(&recorder);

    EXPECT_EQ(PlatInjectDeviceChange(DBT_DEVICEARRIVAL, &KSCATEGORY_CAPTURE, "pcmC1D0c"), 1);
    EXPECT_EQ(PlatInjectDeviceChange(DBT_DEVICEQUERYREMOVE, &KSCATEGORY_CAPTURE, "pcmC1D0c"), 1);
    EXPECT_EQ(PlatInjectDeviceChange(DBT_DEVICEREMOVECOMPLETE, &KSCATEGORY_CAPTURE, "pcmC2D0c"), 1);
    EXPECT_TRUE(recorder.types.empty()); // nothing before the first tick
    EXPECT_TRUE(controller.GetDispatcher()->IsDraining());
    Drain(controller);

    // Three changes went in and two come out: the query to remove is not passed to listeners,
    // although its injection returned 1 like the others.
    std::vector<uintptr_t> types = {DBT_DEVICEARRIVAL, DBT_DEVICEREMOVECOMPLETE};
    EXPECT_EQ(recorder.types, types);
    std::vector<std::string> names = {"pcmC1D0c", "pcmC2D0c"};
    EXPECT_EQ(recorder.names, names);
}

TEST_F(DeviceControllerTest, StoppedControllerHearsNothing)
{
    // Declared outside the block, so it outlives the controller that it listens to.
    CDeviceRecorder recorder;
    {
        CDeviceController controller;
        controller.AddListener(&recorder);
        EXPECT_EQ(PlatInjectDeviceChange(DBT_DEVICEARRIVAL, &KSCATEGORY_CAPTURE, "pcmC1D0c"), 1);
        // The arrival is still waiting for its timer tick here. Stopping drops it, and later
        // injections return 0.
        controller.Stop();
        EXPECT_EQ(controller.GetDispatcher(), nullptr);
        EXPECT_EQ(PlatInjectDeviceChange(DBT_DEVICEARRIVAL, &KSCATEGORY_CAPTURE, "pcmC1D0c"), 0);
        controller.Stop(); // twice is harmless
        // Gives a timer that was still running time to fire, so a late notice would show up in the
        // recorder.
        Sleep(600);
        PlatPumpMessages();
    }
    EXPECT_EQ(CDeviceController::sController, nullptr);
    EXPECT_TRUE(recorder.types.empty());
}

} // namespace
