// The Wii remote components over the libxwiimote back end, against a fake
// library (tests/fixtures/fake_xwiimote.cpp) loaded under the library's
// name: connecting to the first listed remote, the LEDs and rumble, keys,
// acceleration and its tilt, IR dots, the nunchuk's interface following
// the extension, and a remote that goes away. Events reach the back end's
// reader thread through the fake's descriptor; the test waits until the
// fake has handed them all out, then ticks.

#include "../FakeEvdev.h"
#include "../FakeLibraryExports.h"
#include "../HardwareFixture.h"
#include "components/hardware/wiimote/InstWiiNunchuck.h"
#include "components/hardware/wiimote/InstWiimote.h"
#include "components/hardware/wiimote/InstWiimoteIR.h"
#include "components/hardware/wiimote/XwiimoteDevice.h"
#include "platform/XwiimoteLibrary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace qmtest;

struct FakeXwiimote {
    FakeXwiimote()
    {
        static void* library =
            dlopen((std::string(QM_BINARY_DIR) + "/fixtures/libfake_xwiimote.so").c_str(), RTLD_NOW | RTLD_GLOBAL);
        EXPECT_NE(library, nullptr) << dlerror();
        ResolveExport(library, "fakexw_reset", reset);
        ResolveExport(library, "fakexw_add_remote", addRemote);
        ResolveExport(library, "fakexw_set_available", setAvailable);
        ResolveExport(library, "fakexw_key", key);
        ResolveExport(library, "fakexw_accel", accel);
        ResolveExport(library, "fakexw_ir", ir);
        ResolveExport(library, "fakexw_unplug", unplug);
        ResolveExport(library, "fakexw_drained", drained);
        ResolveExport(library, "fakexw_clear_log", clearLog);
        ResolveExport(library, "fakexw_line", line);
        reset();
    }
    std::vector<std::string> Log() { return ReadFakeLog(line); }
    // Waits until the reader has taken every queued event (at most 20 s).
    bool WaitDrained()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!drained()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool WaitForLine(const std::string& text)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            for (const std::string& l : Log())
                if (l == text)
                    return true;
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    void (*reset)() = nullptr;
    void (*addRemote)(const char*) = nullptr;
    void (*setAvailable)(unsigned) = nullptr;
    void (*key)(unsigned, unsigned) = nullptr;
    void (*accel)(int, int, int) = nullptr;
    void (*ir)(const int*) = nullptr;
    void (*unplug)() = nullptr;
    int (*drained)() = nullptr;
    void (*clearLog)() = nullptr;
    int (*line)(int, char*, int) = nullptr;
};

constexpr const char* kRemotePath = "/sys/bus/hid/devices/0005:057E:0306.0001";
constexpr unsigned kRemote = xwii::kCore | xwii::kAccel | xwii::kIr;
constexpr int wConnect = 0, wFirstLed = 1, wRumble = 5;
constexpr int wConnected = 0, wPitch = 12, wRoll = 13, wAccelX = 14, wNumber = 17;

class XwiimoteDeviceTest : public HardwareFixture {
protected:
    void SetUp() override { UseWiimoteDevices(MakeXwiimoteDevice); }

    CInstWiimote* Connected()
    {
        fake.addRemote(kRemotePath);
        auto* remote = Add<CInstWiimote>(CInstWiimote::kTypeId);
        remote->L2R_TriggerId(Id(), wConnect);
        EXPECT_TRUE(remote->R2L_GetBoolean(Id(), wConnected));
        return remote;
    }
    // Lets the reader take what the fake queued, then ticks.
    void Tick(CInstWiimote* remote)
    {
        ASSERT_TRUE(fake.WaitDrained());
        remote->OnTick();
    }

    FakeXwiimote fake;
    // The nunchuk's input devices: the fake libevdev, loaded before any
    // test's remote looks for one (the first load decides for the process).
    ScopedXdgFolders folders;
    FakeEvdev evdev{folders.Path("input")};
};

TEST_F(XwiimoteDeviceTest, ConnectingOpensTheFirstListedRemoteWithAllLedsLit)
{
    // No remote listed: nothing connects.
    auto* none = Add<CInstWiimote>(CInstWiimote::kTypeId);
    none->L2R_TriggerId(Id(), wConnect);
    EXPECT_FALSE(none->R2L_GetBoolean(Id(), wConnected));
    EXPECT_EQ(none->R2L_GetInt(Id(), wNumber), 0);
    EXPECT_EQ(fake.Log(), std::vector<std::string>{"xwii_monitor_new 0 0"});

    fake.clearLog();
    fake.addRemote(kRemotePath);
    fake.addRemote("/sys/bus/hid/devices/0005:057E:0306.0002");
    none->L2R_TriggerId(Id(), wConnect);
    EXPECT_TRUE(none->R2L_GetBoolean(Id(), wConnected));
    EXPECT_EQ(none->R2L_GetInt(Id(), wNumber), 1);
    EXPECT_EQ(fake.Log(),
              (std::vector<std::string>{"xwii_monitor_new 0 0", std::string("xwii_iface_new ") + kRemotePath,
                                        "xwii_iface_open 0x10007", "xwii_iface_watch 1", "xwii_iface_set_led 1 1",
                                        "xwii_iface_set_led 2 1", "xwii_iface_set_led 3 1", "xwii_iface_set_led 4 1"}));
}

TEST_F(XwiimoteDeviceTest, LedAndRumbleInputsReachTheRemote)
{
    CInstWiimote* remote = Connected();
    for (int led = 0; led < 4; ++led)
        Flag(remote, wFirstLed + led, led == 1);
    Flag(remote, wRumble, true);
    fake.clearLog();
    remote->L2R_TriggerId(Id(), wFirstLed);
    remote->L2R_TriggerId(Id(), wRumble);
    EXPECT_EQ(fake.Log(),
              (std::vector<std::string>{"xwii_iface_set_led 1 0", "xwii_iface_set_led 2 1", "xwii_iface_set_led 3 0",
                                        "xwii_iface_set_led 4 0", "xwii_iface_rumble 1"}));
}

TEST_F(XwiimoteDeviceTest, KeysBecomeTheButtonWord)
{
    CInstWiimote* remote = Connected();
    // Key code, and the button output it reaches.
    const struct {
        unsigned code;
        int output;
    } keys[] = {{xwii::kA, 1},    {xwii::kB, 2},     {xwii::kUp, 3},    {xwii::kDown, 4},
                {xwii::kLeft, 5}, {xwii::kRight, 6}, {xwii::kMinus, 7}, {xwii::kPlus, 8},
                {xwii::kHome, 9}, {xwii::kOne, 10},  {xwii::kTwo, 11}};
    for (const auto& k : keys) {
        CSink* sink = Sink(remote, k.output);
        fake.key(k.code, 1);
        Tick(remote);
        EXPECT_TRUE(remote->R2L_GetBoolean(Id(), static_cast<short>(k.output))) << k.code;
        fake.key(k.code, 2); // held: repeats change nothing
        Tick(remote);
        fake.key(k.code, 0);
        Tick(remote);
        EXPECT_FALSE(remote->R2L_GetBoolean(Id(), static_cast<short>(k.output))) << k.code;
        EXPECT_EQ(sink->triggers.size(), 2u) << k.code;
    }
}

TEST_F(XwiimoteDeviceTest, AccelerationGivesGAndTheTiltOfGravity)
{
    CInstWiimote* remote = Connected();
    // Counts (100 a g), and pitch and roll in degrees: the length's
    // elevation atan(y / hypot(x, z)) and the width's turn atan2(x, z).
    const struct {
        int x, y, z;
        float pitch, roll;
    } cases[] = {
        {0, 0, 100, 0.0f, 0.0f},      {0, 100, 0, 90.0f, 0.0f},     {100, 0, 0, 0.0f, 90.0f},
        {0, -100, 100, -45.0f, 0.0f}, {100, 0, -100, 0.0f, 135.0f}, {-50, 0, 50, 0.0f, -45.0f},
    };
    for (const auto& c : cases) {
        fake.accel(c.x, c.y, c.z);
        Tick(remote);
        EXPECT_NEAR(remote->R2L_GetFloat(Id(), wPitch), c.pitch, 1e-4) << c.x << "," << c.y << "," << c.z;
        EXPECT_NEAR(remote->R2L_GetFloat(Id(), wRoll), c.roll, 1e-4) << c.x << "," << c.y << "," << c.z;
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_FLOAT_EQ(remote->R2L_GetFloat(Id(), static_cast<short>(wAccelX + axis)), (axis == 0   ? c.x
                                                                                             : axis == 1 ? c.y
                                                                                                         : c.z)
                                                                                                / 100.0f);
    }
}

TEST_F(XwiimoteDeviceTest, IrSlotsBecomeDotsAsFractionsOfTheCamera)
{
    CInstWiimote* remote = Connected();
    auto* ir = Add<CInstWiimoteIR>(CInstWiimoteIR::kTypeId);
    Link(remote, wNumber, ir, 0);
    // Slot 2 tracks nothing (1023, 1023); the others are sources.
    const int slots[] = {512, 384, 1023, 1023, 0, 0, 1023, 767};
    fake.ir(slots);
    Tick(remote);
    const struct {
        bool visible;
        float x, y;
    } dots[] = {{true, 0.5f, 0.5f}, {false, 0.0f, 0.0f}, {true, 0.0f, 0.0f}, {true, 1023 / 1024.0f, 767 / 768.0f}};
    for (int d = 0; d < 4; ++d) {
        EXPECT_EQ(ir->R2L_GetBoolean(Id(), static_cast<short>(1 + 3 * d)), dots[d].visible) << d;
        EXPECT_FLOAT_EQ(ir->R2L_GetFloat(Id(), static_cast<short>(2 + 3 * d)), dots[d].x) << d;
        EXPECT_FLOAT_EQ(ir->R2L_GetFloat(Id(), static_cast<short>(3 + 3 * d)), dots[d].y) << d;
    }
}

TEST_F(XwiimoteDeviceTest, ThePluggedNunchukIsOpenedAndAPulledOneForgotten)
{
    CInstWiimote* remote = Connected();
    fake.clearLog();
    fake.setAvailable(kRemote | xwii::kNunchuk);
    EXPECT_TRUE(fake.WaitForLine("xwii_iface_open 0x200"));
    Tick(remote);
    fake.setAvailable(kRemote);
    Tick(remote);
    // The extension's report type is asked for again only with an extension.
    EXPECT_EQ(fake.Log(), std::vector<std::string>{"xwii_iface_open 0x200"});
}

TEST_F(XwiimoteDeviceTest, ThePluggedNunchuksStickButtonsAndMotionComeFromItsInputDevice)
{
    // The kernel's driver shows the nunchuk as an input device of its own;
    // here the fake libevdev's, with the driver's ranges.
    const std::string node = evdev.Plug(3, "Nintendo Wii Remote Nunchuk", "", 0x057E, 0x0306);
    evdev.key(node.c_str(), BTN_C, 0);
    evdev.key(node.c_str(), BTN_Z, 1);
    evdev.abs(node.c_str(), ABS_HAT0X, -120, 120, 60);
    evdev.abs(node.c_str(), ABS_HAT0Y, -120, 120, -120);
    evdev.abs(node.c_str(), ABS_RX, -500, 500, 0);
    evdev.abs(node.c_str(), ABS_RY, -500, 500, 200);
    evdev.abs(node.c_str(), ABS_RZ, -500, 500, 200);
    evdev.Plug(4, "Game Pad", "usb-1/input0", 0x045E, 0x028E); // not a nunchuk

    CInstWiimote* remote = Connected();
    auto* nunchuk = Add<CInstWiiNunchuck>(CInstWiiNunchuck::kTypeId);
    Link(remote, wNumber, nunchuk, 0);
    fake.setAvailable(kRemote | xwii::kNunchuk);
    EXPECT_TRUE(fake.WaitForLine("xwii_iface_open 0x200"));
    Tick(remote);
    constexpr int nC = 1, nZ = 2, nStickX = 3, nStickY = 4, nPitch = 5, nRoll = 6, nAccelX = 7, nAccelZ = 9;
    EXPECT_FALSE(nunchuk->R2L_GetBoolean(Id(), nC));
    EXPECT_TRUE(nunchuk->R2L_GetBoolean(Id(), nZ));
    EXPECT_FLOAT_EQ(nunchuk->R2L_GetFloat(Id(), nStickX), 0.5f);
    EXPECT_FLOAT_EQ(nunchuk->R2L_GetFloat(Id(), nStickY), -1.0f);
    // 200 counts a g: 1 g along y and z, tilted 45 degrees up, level across.
    EXPECT_FLOAT_EQ(nunchuk->R2L_GetFloat(Id(), nAccelX), 0.0f);
    EXPECT_FLOAT_EQ(nunchuk->R2L_GetFloat(Id(), nAccelZ), 1.0f);
    EXPECT_NEAR(nunchuk->R2L_GetFloat(Id(), nPitch), 45.0f, 1e-4);
    EXPECT_NEAR(nunchuk->R2L_GetFloat(Id(), nRoll), 0.0f, 1e-4);

    evdev.key(node.c_str(), BTN_C, 1);
    evdev.abs(node.c_str(), ABS_HAT0X, -120, 120, 0);
    Tick(remote);
    EXPECT_TRUE(nunchuk->R2L_GetBoolean(Id(), nC));
    EXPECT_FLOAT_EQ(nunchuk->R2L_GetFloat(Id(), nStickX), 0.0f);

    // Pulled out: its device is let go and its readings are 0.
    fake.setAvailable(kRemote);
    Tick(remote);
    EXPECT_FALSE(nunchuk->R2L_GetBoolean(Id(), nC));
    EXPECT_FLOAT_EQ(nunchuk->R2L_GetFloat(Id(), nAccelZ), 0.0f);
    EXPECT_EQ(FakeEvdev::OpenCount(node), 0);
}

TEST_F(XwiimoteDeviceTest, ARemoteThatGoesAwayIsLostUntilConnectedAgain)
{
    CInstWiimote* remote = Connected();
    CSink* connected = Sink(remote, wConnected);
    fake.unplug();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (remote->R2L_GetBoolean(Id(), wConnected) && std::chrono::steady_clock::now() < end) {
        remote->OnTick();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(remote->R2L_GetBoolean(Id(), wConnected));
    EXPECT_EQ(connected->triggers.size(), 1u);
    EXPECT_EQ(remote->R2L_GetInt(Id(), wNumber), 1);

    fake.clearLog();
    remote->L2R_TriggerId(Id(), wConnect);
    EXPECT_TRUE(remote->R2L_GetBoolean(Id(), wConnected));
    EXPECT_EQ(fake.Log().at(0), "xwii_iface_close 0x7"); // the lost device is let go first
    // Connected again, it keeps its place in the list and its number.
    EXPECT_EQ(remote->R2L_GetInt(Id(), wNumber), 1);
    EXPECT_EQ(WiimoteList().size(), 1u);
}

} // namespace
