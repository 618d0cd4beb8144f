// The game controller components against a fake libevdev and its devices:
// the joystick's axes, hats and buttons in DirectInput's terms, the list
// and its instance GUIDs, the pad's XInput buttons, sticks and motors, and
// devices plugged in and pulled out while the components run.

#include "FakeEvdev.h"
#include "HardwareFixture.h"
#include "components/hardware/gamecontrollers/InstDirectInputJoystick.h"
#include "components/hardware/gamecontrollers/InstDirectInputJoystickList.h"
#include "components/hardware/gamecontrollers/InstXBox360.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace qmtest;

// Inputs and outputs are numbered separately, each from 0, so jOpen and jButtons are both 1. The
// order must match the component's pins: a value here goes straight into the trigger and read
// calls.
enum JoystickPin { jDevice, jOpen };
enum JoystickOut { jIsOpen, jButtons, jX, jY, jZ, jRx, jRy, jRz, jSlider1, jSlider2, jPov1, jPov2, jPov3, jPov4 };
enum PadPin { pPad, pConnect, pLeftMotor, pRightMotor };
// Outputs of the pad: 0 tells whether it is connected, 1 to 14 are the buttons, 15 to 18 the
// sticks and 19 and 20 the triggers.
constexpr int pA = 1, pLeftX = 15, pLeftY = 16, pRightX = 17, pRightY = 18, pLeftTrigger = 19, pRightTrigger = 20;

class GameControllersTest : public HardwareFixture {
protected:
    // A stick with a trigger, a thumb button and one button of the
    // miscellaneous range, eight axes over DirectInput's own range and a hat.
    std::string PlugStick(int node, const char* phys = "usb-2/input0")
    {
        const std::string path = fake.Plug(node, "Flight Stick", phys, 0x046D, 0xC215);
        for (unsigned code : {BTN_TRIGGER, BTN_THUMB, BTN_0})
            fake.key(path.c_str(), code, 0);
        // 32767 is the rest position of a 0 to 65535 axis, so a freshly plugged stick reads 0 on
        // its axes.
        for (unsigned code : {ABS_X, ABS_Y, ABS_Z, ABS_RX, ABS_RY, ABS_RZ, ABS_THROTTLE, ABS_RUDDER})
            fake.abs(path.c_str(), code, 0, 65535, 32767);
        fake.abs(path.c_str(), ABS_HAT0X, -1, 1, 0);
        fake.abs(path.c_str(), ABS_HAT0Y, -1, 1, 0);
        return path;
    }
    // Links the GUID and a true open flag, then triggers the open input, as the joystick acts on
    // the trigger and not on the link. Each call adds another joystick and points open at the new
    // one's flag, so a test that closes a joystick later must not have opened another since.
    CInstDirectInputJoystick* OpenJoystick(const char* guid = "")
    {
        auto* joystick = Add<CInstDirectInputJoystick>(CInstDirectInputJoystick::kTypeId);
        Text(joystick, jDevice, guid);
        open = Flag(joystick, jOpen, true);
        joystick->L2R_TriggerId(Id(), jOpen);
        return joystick;
    }
    // Returns the component whether or not a pad was found; callers read output 0 to learn that.
    CInstXBox360* ConnectPad(int number)
    {
        auto* pad = Add<CInstXBox360>(CInstXBox360::kTypeId);
        Number(pad, pPad, number);
        connect = Flag(pad, pConnect, true);
        pad->L2R_TriggerId(Id(), pConnect);
        return pad;
    }
    // Answers how many rumble commands the pad at path has had and fills in the magnitudes of the
    // two motors.
    int Rumble(const std::string& path, int& strong, int& weak) { return fake.rumble(path.c_str(), &strong, &weak); }

    // Built after the fixture base and destroyed before it. Every test gets a new fixture object
    // and so starts with a reset fake.
    FakeEvdev fake{Path("input")};
    CSource* open = nullptr; // the last joystick's open input
    CSource* connect = nullptr;
};

TEST_F(GameControllersTest, PinsFollowTheSymbolsAndTheRecordsRoundTrip)
{
    const int B = ctBoolean, F = ctFloat;
    // The pin types list the inputs first, then the outputs: here two inputs and fourteen outputs.
    ExpectPinsAndRecord(CInstDirectInputJoystick::kTypeId,
                        {ctString, B, B, ctIntArray, F, F, F, F, F, F, F, F, F, F, F, F});
    ExpectPinsAndRecord(CInstDirectInputJoystickList::kTypeId, {ctTrigger, ctStringArray, ctStringArray});
    std::vector<int> pad = {ctInt, B, F, F};
    // Output 0, the connected flag, and the fourteen buttons make 15 Booleans; four stick axes and
    // two triggers make the 6 floats.
    pad.insert(pad.end(), 15, B);
    pad.insert(pad.end(), 6, F);
    ExpectPinsAndRecord(CInstXBox360::kTypeId, pad);
    for (short type : {1091, 1092, 1093})
        EXPECT_EQ(Add(type)->GetRequiredDlls(), DWORD{rdDirectInput}) << type;
}

// The first axis case asks for an exact 0 at 32767. Plain scaling between the two ends would give
// 2 x 32767 / 65535 - 1, about -0.000015, which EXPECT_FLOAT_EQ does not take for 0, so the centre
// has to be met as precisely as the ends.
TEST_F(GameControllersTest, AxesMapOntoMinusOneToOneAndHatsOntoDegrees)
{
    const std::string stick = PlugStick(0);
    CInstDirectInputJoystick* joystick = OpenJoystick();
    ASSERT_TRUE(joystick->R2L_GetBoolean(Id(), jIsOpen));

    // Raw values over the device's range: DirectInput's 0 to 65535 maps
    // onto -1 to 1, a range of -32768 to 32767 likewise.
    const struct {
        int minimum, maximum, value;
        float expected;
    } axes[] = {
        {0, 65535, 32767, 0.0f},        {0, 65535, 0, -1.0f},         {0, 65535, 65535, 1.0f},
        {-32768, 32767, -32768, -1.0f}, {-32768, 32767, 32767, 1.0f}, {0, 1023, 1023, 1.0f},
    };
    for (const auto& axis : axes) {
        // The range changes while the stick is open. The 0 to 1023 case passes only if the new
        // range is used: 1023 within the old limits would be close to the lower end.
        for (unsigned code : {ABS_X, ABS_RZ, ABS_RUDDER})
            fake.abs(stick.c_str(), code, axis.minimum, axis.maximum, axis.value);
        joystick->OnTick();
        for (int out : {jX, jRz, jSlider2})
            EXPECT_FLOAT_EQ(joystick->R2L_GetFloat(Id(), static_cast<short>(out)), axis.expected)
                << out << ": " << axis.value << " of " << axis.minimum << " to " << axis.maximum;
    }

    // Hat x grows to the right and y downwards, degrees run clockwise from up, and a centred hat
    // gives -1. So (0, -1) is 0 degrees, and (1, 1), right and down, is 135.
    const struct {
        int x, y;
        float degrees;
    } hats[] = {{0, 0, -1.0f},  {0, -1, 0.0f},   {1, 0, 90.0f},    {1, 1, 135.0f},
                {0, 1, 180.0f}, {-1, 0, 270.0f}, {-1, -1, 315.0f}, {1, -1, 45.0f}};
    for (const auto& hat : hats) {
        fake.abs(stick.c_str(), ABS_HAT0X, -1, 1, hat.x);
        fake.abs(stick.c_str(), ABS_HAT0Y, -1, 1, hat.y);
        joystick->OnTick();
        EXPECT_FLOAT_EQ(joystick->R2L_GetFloat(Id(), jPov1), hat.degrees) << hat.x << "," << hat.y;
    }
    // The stick has one hat: the others stay centred.
    EXPECT_FLOAT_EQ(joystick->R2L_GetFloat(Id(), jPov2), -1.0f);
    EXPECT_FLOAT_EQ(joystick->R2L_GetFloat(Id(), jPov4), -1.0f);
}

TEST_F(GameControllersTest, AnOutputFiresWhenItsValueChangesAndButtonsFireOnce)
{
    const std::string stick = PlugStick(0);
    CInstDirectInputJoystick* joystick = OpenJoystick();
    // This tick takes in the resting values before the sinks are attached, so the sinks count only
    // the changes made below.
    joystick->OnTick();
    CSink* x = Sink(joystick, jX);
    CSink* y = Sink(joystick, jY);
    CSink* pov = Sink(joystick, jPov1);
    CSink* buttons = Sink(joystick, jButtons);

    fake.abs(stick.c_str(), ABS_X, 0, 65535, 100);
    fake.abs(stick.c_str(), ABS_HAT0X, -1, 1, 1);
    joystick->OnTick();
    // The second tick finds the same values and must not fire again, hence the single triggers
    // below.
    joystick->OnTick();
    EXPECT_EQ(x->triggers.size(), 1u);
    EXPECT_EQ(pov->triggers.size(), 1u);
    EXPECT_EQ(x->triggers, pov->triggers); // one run-time id per update
    EXPECT_TRUE(y->triggers.empty());
    EXPECT_TRUE(buttons->triggers.empty());

    // Joystick buttons come first, then the miscellaneous ones.
    fake.key(stick.c_str(), BTN_0, 1);
    joystick->OnTick();
    joystick->OnTick();
    EXPECT_EQ(buttons->triggers.size(), 1u);
    IntArray expected(32, 0);
    // The stick has BTN_TRIGGER, BTN_THUMB and BTN_0. By key code BTN_0 would come first, but in
    // DirectInput's order it follows the two joystick buttons and lands at index 2.
    expected[2] = 1;
    EXPECT_EQ(*joystick->R2L_GetIntArray(Id(), jButtons), expected);
    fake.key(stick.c_str(), BTN_0, 0);
    fake.key(stick.c_str(), BTN_TRIGGER, 1);
    // One button goes up and another down within the same update; the array output fires once for
    // both, which brings the count from 1 to 2.
    joystick->OnTick();
    EXPECT_EQ(buttons->triggers.size(), 2u);
    expected[2] = 0;
    expected[0] = 1;
    EXPECT_EQ(*joystick->R2L_GetIntArray(Id(), jButtons), expected);

    // Closed: nothing is read, every value is 0.
    open->b = false;
    // Closing works on the trigger itself, without a tick. The hat stood at 90 degrees and now
    // reads 0, not the -1 of a centred hat.
    joystick->L2R_TriggerId(Id(), jOpen);
    EXPECT_FALSE(joystick->R2L_GetBoolean(Id(), jIsOpen));
    EXPECT_EQ(joystick->R2L_GetFloat(Id(), jPov1), 0.0f);
    EXPECT_EQ(FakeEvdev::OpenCount(stick), 0);
}

TEST_F(GameControllersTest, TheListNamesTheControllersAndTheirGuidsOpenThem)
{
    // A keyboard-like device with no axes is no game controller.
    fake.Plug(0, "Keyboard", "usb-3/input0", 1, 2);
    fake.PlugPad(1, "usb-0000:00:14.0-2/input0");
    const std::string stick = PlugStick(2, "usb-0000:00:14.0-3/input0");
    auto* list = Add<CInstDirectInputJoystickList>(CInstDirectInputJoystickList::kTypeId);
    CSink* names = Sink(list, 0);
    CSink* guids = Sink(list, 1);
    // Before the first trigger there is no array at all, as opposed to an empty one.
    EXPECT_EQ(list->R2L_GetStringArray(Id(), 0), nullptr);
    list->L2R_TriggerId(Id(), 0);
    EXPECT_EQ(names->triggers.size(), 1u);
    EXPECT_EQ(names->triggers, guids->triggers);
    ASSERT_NE(list->R2L_GetStringArray(Id(), 0), nullptr);
    // The names come in the order of the event nodes, pad at 1 and stick at 2, and the keyboard at
    // node 0 leaves no gap.
    EXPECT_EQ(*list->R2L_GetStringArray(Id(), 0), (StringArray{"Game Pad", "Flight Stick"}));
    // FNV-1a of the physical path, unique id and name, one line each
    // (Python), then the vendor and product, the bus (USB, 3) and the
    // version (0x110), lowest byte first.
    EXPECT_EQ(*list->R2L_GetStringArray(Id(), 1),
              (StringArray{"{3A05D636-045E-028E-0300-100100000000}", "{5384795E-046D-C215-0300-100100000000}"}));

    // The second one's GUID opens the stick (X at the top of its range),
    // not the pad (X centred).
    fake.abs(stick.c_str(), ABS_X, 0, 65535, 65535);
    // The same GUID as in the list but in lower case: matching must not depend on the case of the
    // digits.
    CInstDirectInputJoystick* joystick = OpenJoystick("{5384795e-046d-c215-0300-100100000000}");
    ASSERT_TRUE(joystick->R2L_GetBoolean(Id(), jIsOpen));
    joystick->OnTick();
    EXPECT_FLOAT_EQ(joystick->R2L_GetFloat(Id(), jX), 1.0f);
    // Exactly one descriptor: neither the listing nor the search by GUID may leave the node open.
    EXPECT_EQ(FakeEvdev::OpenCount(stick), 1);

    // An unknown GUID and a text that is none open nothing.
    for (const char* text : {"{5384795E-046D-C215-0300-100100000001}", "stick"})
        EXPECT_FALSE(OpenJoystick(text)->R2L_GetBoolean(Id(), jIsOpen)) << text;
}

TEST_F(GameControllersTest, AJoystickPulledOutIsLetGoAndFoundAgainWhenPluggedIn)
{
    auto* list = Add<CInstDirectInputJoystickList>(CInstDirectInputJoystickList::kTypeId);
    list->L2R_TriggerId(Id(), 0);
    // With no controllers the array stays null even after a trigger, so readers have to allow for
    // null.
    EXPECT_EQ(list->R2L_GetStringArray(Id(), 0), nullptr);
    EXPECT_FALSE(OpenJoystick()->R2L_GetBoolean(Id(), jIsOpen));

    std::string stick = PlugStick(3);
    list->L2R_TriggerId(Id(), 0);
    ASSERT_NE(list->R2L_GetStringArray(Id(), 1), nullptr);
    // Opened by its GUID, so that the search after replugging has to find this very stick. The
    // GUID is made from the physical path, unique id, name and ids and not from the node number,
    // which is why it still matches at node 5.
    CInstDirectInputJoystick* joystick = OpenJoystick(list->R2L_GetStringArray(Id(), 1)->at(0).GetString());
    ASSERT_TRUE(joystick->R2L_GetBoolean(Id(), jIsOpen));
    joystick->OnTick();
    CSink* x = Sink(joystick, jX);

    fake.Unplug(stick);
    joystick->OnTick();
    // OpenCount also counts a descriptor whose file has been deleted, so 0 means that the joystick
    // really closed the node on the first tick after the loss.
    EXPECT_EQ(FakeEvdev::OpenCount(stick), 0);
    list->L2R_TriggerId(Id(), 0);
    EXPECT_EQ(list->R2L_GetStringArray(Id(), 0), nullptr);
    EXPECT_TRUE(joystick->R2L_GetBoolean(Id(), jIsOpen)); // still asked to be open

    // Back at another node: found again within the retry period, and read.
    stick = PlugStick(5);
    fake.abs(stick.c_str(), ABS_X, 0, 65535, 0);
    // A lost stick is not looked for on every tick, so the test allows a full retry period.
    for (int i = 0; i < CDirectInputJoystick::kRetryPolls; ++i)
        joystick->OnTick();
    EXPECT_EQ(FakeEvdev::OpenCount(stick), 1);
    // Counted since the sink was attached, before the stick was pulled out: loss, search and
    // return together fire X once, for the change from 0 to -1.
    EXPECT_EQ(x->triggers.size(), 1u);
    EXPECT_FLOAT_EQ(joystick->R2L_GetFloat(Id(), jX), -1.0f);

    // Leaving the schematic lets it go for good; the open flag stays.
    joystick->DetachLinks();
    EXPECT_EQ(FakeEvdev::OpenCount(stick), 0);
    EXPECT_TRUE(joystick->R2L_GetBoolean(Id(), jIsOpen));
    // Two retry periods, so that a search still going on would have come due and opened the node.
    for (int i = 0; i < 2 * CDirectInputJoystick::kRetryPolls; ++i)
        joystick->OnTick();
    EXPECT_EQ(FakeEvdev::OpenCount(stick), 0);
}

TEST_F(GameControllersTest, PadNumbersCountOnlyPadsAndAMissingPadStaysUnconnected)
{
    PlugStick(0);
    const std::string pad = fake.PlugPad(1);
    // The flight stick sits at the lower node but is not counted, so the pad at node 1 has number
    // 0.
    CInstXBox360* first = ConnectPad(0);
    EXPECT_TRUE(first->R2L_GetBoolean(Id(), 0));
    EXPECT_EQ(FakeEvdev::OpenCount(pad), 1);
    // 1 and 3 are valid XInput numbers without a pad; 4 and -1 lie outside XInput's range of 0 to
    // 3.
    for (int number : {1, 3, 4, -1}) {
        CInstXBox360* none = ConnectPad(number);
        EXPECT_FALSE(none->R2L_GetBoolean(Id(), 0)) << number;
        EXPECT_EQ(none->R2L_GetFloat(Id(), pLeftX), 0.0f);
    }
}

TEST_F(GameControllersTest, EachPadButtonReachesItsOutputOnceAPress)
{
    const std::string pad = fake.PlugPad(0);
    CInstXBox360* xbox = ConnectPad(0);
    // Takes in the released state before the sinks are attached.
    xbox->OnTick();
    // Output, the key that gives it; the cross also as a hat.
    const struct {
        int output;
        unsigned key;
    } buttons[] = {{1, BTN_SOUTH},     {2, BTN_EAST},      {3, BTN_X},          {4, BTN_Y},      {5, BTN_DPAD_UP},
                   {6, BTN_DPAD_DOWN}, {7, BTN_DPAD_LEFT}, {8, BTN_DPAD_RIGHT}, {9, BTN_TL},     {10, BTN_TR},
                   {11, BTN_START},    {12, BTN_SELECT},   {13, BTN_THUMBL},    {14, BTN_THUMBR}};
    std::vector<CSink*> sinks;
    for (int out = 1; out <= 14; ++out)
        sinks.push_back(Sink(xbox, out));
    for (const auto& button : buttons) {
        for (CSink* sink : sinks)
            sink->triggers.clear();
        fake.key(pad.c_str(), button.key, 1);
        xbox->OnTick();
        xbox->OnTick(); // held: nothing more
        // Checks all fourteen outputs for each key, so a key that reaches a wrong or a second
        // output is caught too. Sinks are stored from 0 and outputs start at 1, hence out - 1.
        for (int out = 1; out <= 14; ++out) {
            EXPECT_EQ(xbox->R2L_GetBoolean(Id(), static_cast<short>(out)), out == button.output) << button.key;
            EXPECT_EQ(sinks[static_cast<std::size_t>(out - 1)]->triggers.size(), out == button.output ? 1u : 0u)
                << button.key << " at " << out;
        }
        fake.key(pad.c_str(), button.key, 0);
        xbox->OnTick();
        // Counted since the clear at the top of the loop: one trigger for the press and one for
        // the release.
        EXPECT_EQ(sinks[static_cast<std::size_t>(button.output - 1)]->triggers.size(), 2u) << button.key;
    }

    // PlugPad gives the pad no hat, so these calls add one while it is open. Left (-1) and down
    // (1) are held together and must show as outputs 7 and 6.
    fake.abs(pad.c_str(), ABS_HAT0X, -1, 1, -1);
    fake.abs(pad.c_str(), ABS_HAT0Y, -1, 1, 1);
    xbox->OnTick();
    for (int out = 1; out <= 14; ++out)
        EXPECT_EQ(xbox->R2L_GetBoolean(Id(), static_cast<short>(out)), out == 6 || out == 7) << out;
}

TEST_F(GameControllersTest, SticksAndTriggersAreScaledAndFireEveryTick)
{
    const std::string pad = fake.PlugPad(0);
    CInstXBox360* xbox = ConnectPad(0);
    CSink* leftX = Sink(xbox, pLeftX);
    CSink* trigger = Sink(xbox, pRightTrigger);
    // evdev's y grows downwards, XInput's upwards.
    const struct {
        unsigned code;
        int value;
        int output;
        float expected;
    } cases[] = {
        {ABS_X, -32768, pLeftX, -1.0f},
        {ABS_X, 32767, pLeftX, 1.0f},
        {ABS_X, 0, pLeftX, 0.0f},
        {ABS_Y, -32768, pLeftY, 1.0f},
        {ABS_Y, 32767, pLeftY, -1.0f},
        {ABS_RX, 16384, pRightX, 16384.0f / 32767.0f},
        {ABS_RY, 0, pRightY, -1.0f / 32767.0f},
        {ABS_Z, 255, pLeftTrigger, 1.0f},
        {ABS_RZ, 51, pRightTrigger, 0.2f},
    };
    for (const auto& c : cases) {
        fake.abs(pad.c_str(), c.code, c.code == ABS_Z || c.code == ABS_RZ ? 0 : -32768,
                 c.code == ABS_Z || c.code == ABS_RZ ? 255 : 32767, c.value);
        xbox->OnTick();
        EXPECT_FLOAT_EQ(xbox->R2L_GetFloat(Id(), static_cast<short>(c.output)), c.expected) << c.code << " " << c.value;
    }
    // One tick per case. Left X fires on all of them, also where another axis moved, and the equal
    // id lists show that both outputs fire within the same update.
    const std::size_t ticks = std::size(cases);
    EXPECT_EQ(leftX->triggers.size(), ticks);
    EXPECT_EQ(leftX->triggers, trigger->triggers);
}

TEST_F(GameControllersTest, MotorSpeedsBecomeRumbleMagnitudes)
{
    const std::string pad = fake.PlugPad(0);
    // Set up by hand and not with ConnectPad, since the motor speeds have to be linked before the
    // pad is connected.
    auto* xbox = Add<CInstXBox360>(CInstXBox360::kTypeId);
    Number(xbox, pPad, 0);
    Flag(xbox, pConnect, true);
    CSource* left = Into(xbox, pLeftMotor, ctFloat);
    CSource* right = Into(xbox, pRightMotor, ctFloat);
    left->f = 0.5f;
    right->f = 0.25f;
    int strong = -1, weak = -1;
    // Not connected: nothing reaches the pad.
    xbox->L2R_TriggerId(Id(), pLeftMotor);
    EXPECT_EQ(Rumble(pad, strong, weak), 0);
    // Connecting applies the linked speeds: (int)(0.5 x 65535), (int)(0.25 x 65535).
    xbox->L2R_TriggerId(Id(), pConnect);
    // Both motors go out in one command, left as strong and right as weak. The products 32767.5
    // and 16383.75 are cut off, not rounded.
    EXPECT_EQ(Rumble(pad, strong, weak), 1);
    EXPECT_EQ(strong, 32767);
    EXPECT_EQ(weak, 16383);
    // Speeds are limited to 0 to 1.
    left->f = 1.7f;
    right->f = -3.0f;
    // Only the right motor's input is triggered, yet the left speed is read again as well: 1.7 is
    // limited to 1 and gives 65535, -3 is limited to 0.
    xbox->L2R_TriggerId(Id(), pRightMotor);
    EXPECT_EQ(Rumble(pad, strong, weak), 2);
    EXPECT_EQ(strong, 65535);
    EXPECT_EQ(weak, 0);
}

TEST_F(GameControllersTest, APadPulledOutDisconnectsAndClearsEveryOutput)
{
    const std::string pad = fake.PlugPad(0);
    CInstXBox360* xbox = ConnectPad(0);
    fake.key(pad.c_str(), BTN_SOUTH, 1);
    fake.abs(pad.c_str(), ABS_X, -32768, 32767, 32767);
    xbox->OnTick();
    ASSERT_TRUE(xbox->R2L_GetBoolean(Id(), pA));
    std::vector<CSink*> sinks;
    // Attached after the tick with A and left X set, so the sinks see only what the loss of the
    // pad fires.
    for (int out = 0; out <= 20; ++out)
        sinks.push_back(Sink(xbox, out));

    fake.Unplug(pad);
    xbox->OnTick();
    EXPECT_EQ(FakeEvdev::OpenCount(pad), 0);
    EXPECT_FALSE(xbox->R2L_GetBoolean(Id(), 0));
    EXPECT_FALSE(xbox->R2L_GetBoolean(Id(), pA));
    EXPECT_EQ(xbox->R2L_GetFloat(Id(), pLeftX), 0.0f);
    for (int out = 0; out <= 20; ++out) {
        // Every output fires once, even those that were already 0 or false, and all with the
        // run-time id of output 0.
        ASSERT_EQ(sinks[static_cast<std::size_t>(out)]->triggers.size(), 1u) << out;
        EXPECT_EQ(sinks[static_cast<std::size_t>(out)]->triggers, sinks[0]->triggers) << out;
    }

    // Plugged in again, it connects on the next connect.
    fake.PlugPad(0);
    // The connect flag is still true from ConnectPad, so another trigger is enough.
    xbox->L2R_TriggerId(Id(), pConnect);
    EXPECT_TRUE(xbox->R2L_GetBoolean(Id(), 0));
}

} // namespace
