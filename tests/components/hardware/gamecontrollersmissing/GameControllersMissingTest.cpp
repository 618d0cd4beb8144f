// Without libevdev, and without libxwiimote: the first game controller or
// Wii remote component that needs its library says so once per process,
// and every one then stays closed and keeps doing nothing. A program of its
// own, since each library is looked up once per process.

#include "../HardwareFixture.h"
#include "components/hardware/gamecontrollers/InstDirectInputJoystick.h"
#include "components/hardware/gamecontrollers/InstDirectInputJoystickList.h"
#include "components/hardware/gamecontrollers/InstXBox360.h"
#include "components/hardware/wiimote/InstWiimote.h"
#include "components/hardware/wiimote/XwiimoteDevice.h"
#include "engine/OptionalDlls.h"
#include "platform/EvdevLibrary.h"
#include "platform/MessageBox.h"
#include "platform/XwiimoteLibrary.h"

#include <string>
#include <vector>

namespace {

using namespace qmtest;

class GameControllersMissingTest : public HardwareFixture {};

TEST_F(GameControllersMissingTest, TheMissingLibraryIsReportedOnceAndNothingOpens)
{
    // The handler holds this vector by reference, so it is declared first and outlives it.
    // Returning IDOK answers each request at once, and what remains to check is the recorded text.
    std::vector<std::string> boxes;
    qm::ScopedMessageBoxHandler answer([&](const qm::MessageBoxRequest& request) {
        boxes.push_back(request.text);
        return IDOK;
    });
    // Clears what has already been reported in this process, so that the count below does not
    // depend on which tests ran before. The reset at the end does the same for the test that
    // follows.
    ResetOptionalDllWarnings();
    // Set before a component first needs the library, because the lookup happens once per process.
    // A path that does not exist makes the load fail even on a machine with libevdev installed.
    UseEvdevLibraryFile("/nonexistent/libevdev.so.2");
    // Two rounds of three component types must still add up to one box: neither a new object nor
    // another type repeats the report.
    for (int round = 0; round < 2; ++round) {
        auto* joystick = Add<CInstDirectInputJoystick>(CInstDirectInputJoystick::kTypeId);
        CSource* open = Flag(joystick, 1, true);
        joystick->L2R_TriggerId(Id(), 1);
        joystick->OnTick();
        EXPECT_FALSE(joystick->R2L_GetBoolean(Id(), 0));
        open->b = false;

        auto* list = Add<CInstDirectInputJoystickList>(CInstDirectInputJoystickList::kTypeId);
        CSink* names = Sink(list, 0);
        list->L2R_TriggerId(Id(), 0);
        // The list triggers its output once even with nothing to list, and the array behind that
        // output is then null, so readers have to accept null.
        EXPECT_EQ(names->triggers.size(), 1u);
        EXPECT_EQ(list->R2L_GetStringArray(Id(), 0), nullptr);

        auto* pad = Add<CInstXBox360>(CInstXBox360::kTypeId);
        Flag(pad, 1, true);
        Into(pad, 2, ctFloat)->f = 1.0f;
        pad->L2R_TriggerId(Id(), 1);
        pad->L2R_TriggerId(Id(), 2);
        pad->OnTick();
        EXPECT_FALSE(pad->R2L_GetBoolean(Id(), 0));
    }
    // Fatal on purpose: boxes[0] on the next line must not be read from an empty vector.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], GetOptionalDllGroupRow(OptionalDllGroup::XInput).message);
    ResetOptionalDllWarnings();
}

TEST_F(GameControllersMissingTest, TheMissingWiiRemoteLibraryIsReportedOnceAndNoRemoteConnects)
{
    std::vector<std::string> boxes;
    qm::ScopedMessageBoxHandler answer([&](const qm::MessageBoxRequest& request) {
        boxes.push_back(request.text);
        return IDOK;
    });
    ResetOptionalDllWarnings();
    UseXwiimoteLibraryFile("/nonexistent/libxwiimote.so.2");
    // Has the component make its device through the libxwiimote-backed factory, so that connecting
    // reaches the library looked up under the path above.
    UseWiimoteDevices(MakeXwiimoteDevice);
    for (int round = 0; round < 2; ++round) {
        auto* remote = Add<CInstWiimote>(CInstWiimote::kTypeId);
        remote->L2R_TriggerId(Id(), 0);
        remote->OnTick();
        EXPECT_FALSE(remote->R2L_GetBoolean(Id(), 0));
        EXPECT_EQ(remote->R2L_GetInt(Id(), 17), 0);
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], GetOptionalDllGroupRow(OptionalDllGroup::Wiimote).message);
    ResetOptionalDllWarnings();
}

} // namespace
