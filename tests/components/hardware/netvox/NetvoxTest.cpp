// The ZigBee coordinator and device components against a fake device
// library (tests/fixtures/fake_zbdevice.cpp) loaded under the library's
// name: opening the network, the device search with its retries, checks
// and reconnection, the readings that the library's callback brings, the
// commands and the report configuration record, as the fake logs them.

#include "../FakeLibraryExports.h"
#include "../HardwareFixture.h"
#include "components/hardware/netvox/InstNetvoxDevices.h"
#include "components/hardware/netvox/InstNetvoxUSB.h"
#include "engine/SyncEventQueue.h"
#include "model/TimedEventBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace qmtest;

// The fake, loaded once by its path; the components' load of
// "libZBDevice.so" then finds it by its soname.
struct FakeZigBee {
    FakeZigBee()
    {
        static void* library =
            dlopen((std::string(QM_BINARY_DIR) + "/fixtures/libfake_zbdevice.so").c_str(), RTLD_NOW | RTLD_GLOBAL);
        EXPECT_NE(library, nullptr) << dlerror();
        ResolveExport(library, "fakezb_reset", reset);
        ResolveExport(library, "fakezb_set_init_result", setInitResult);
        ResolveExport(library, "fakezb_set_node", setNode);
        ResolveExport(library, "fakezb_set_alive", setAlive);
        ResolveExport(library, "fakezb_set_power_level", setPowerLevel);
        ResolveExport(library, "fakezb_set_outlet", setOutlet);
        ResolveExport(library, "fakezb_set_climate", setClimate);
        ResolveExport(library, "fakezb_set_brightness", setBrightness);
        ResolveExport(library, "fakezb_set_zone", setZone);
        ResolveExport(library, "fakezb_report", report);
        ResolveExport(library, "fakezb_clear_log", clearLog);
        ResolveExport(library, "fakezb_line", line);
        reset();
    }
    std::vector<std::string> Log() { return ReadFakeLog(line); }
    std::vector<std::string> Calls(const std::string& prefix) { return LinesBeginning(Log(), prefix); }

    void (*reset)() = nullptr;
    void (*setInitResult)(int) = nullptr;
    void (*setNode)(const char*, int, int) = nullptr;
    void (*setAlive)(const char*, int) = nullptr;
    void (*setPowerLevel)(const char*, int) = nullptr;
    void (*setOutlet)(const char*, int, int, int, int, float) = nullptr;
    void (*setClimate)(const char*, float, float, int) = nullptr;
    void (*setBrightness)(const char*, int) = nullptr;
    void (*setZone)(const char*, int, int, const int*) = nullptr;
    int (*report)(const char*, int, int, int, int) = nullptr;
    void (*clearLog)() = nullptr;
    int (*line)(int, char*, int) = nullptr;
};

// The fake keeps addresses in upper case, and logs them so.
constexpr const char* kAddress = "00137a0000012345";
constexpr const char* kLogged = "00137A0000012345";

enum DevicePin { inAddress, inFind, inCheck, inFirstDevice };
enum DeviceOut { outStatus, outPowerLevel, outFirstReading };

class NetvoxTest : public HardwareFixture {
protected:
    void SetUp() override { ZigBeeNetwork() = {}; }
    void TearDown() override { ZigBeeNetwork() = {}; }

    // A coordinator with its settings linked, opened.
    CInstNetvoxUSB* Coordinator(int first = 5, int second = 9)
    {
        auto* usb = Add<CInstNetvoxUSB>(CInstNetvoxUSB::kTypeId);
        Number(usb, 1, first);
        Number(usb, 2, second);
        usb->L2R_TriggerId(Id(), 0);
        return usb;
    }
    // A device component of the type with the address linked.
    template <class T>
    T* Device(short typeId)
    {
        T* device = Add<T>(typeId);
        Text(device, inAddress, kAddress);
        return device;
    }
    // A trigger of the input, and the sync events it posts handled.
    void Trigger(CInstNetvox* device, int input)
    {
        device->L2R_TriggerId(Id(), static_cast<short>(input));
        DrainSyncEvents();
    }
    // A device on the network and a component bound to it.
    template <class T>
    T* Bound(short typeId)
    {
        fake.setNode(kAddress, 1, 1);
        T* device = Device<T>(typeId);
        Trigger(device, inFind);
        EXPECT_EQ(device->GetStatus(), "Connected");
        fake.clearLog();
        return device;
    }
    // Fires the oldest search retry on the GUI heap, at its time.
    void FireRetry()
    {
        ASSERT_FALSE(engine.guiEvents.empty());
        std::unique_ptr<CTimedEventBase> retry = std::move(engine.guiEvents.front());
        engine.guiEvents.erase(engine.guiEvents.begin());
        engine.time = retry->m_time;
        retry->Fire();
    }

    FakeZigBee fake;
};

TEST_F(NetvoxTest, PinsFollowTheSymbolsAndTheRecordsRoundTrip)
{
    const int B = ctBoolean, F = ctFloat, I = ctInt, S = ctString, T = ctTrigger;
    ExpectPinsAndRecord(CInstNetvoxUSB::kTypeId, {T, I, I, B, S});
    ExpectPinsAndRecord(CInstNetvoxPowerOutlet::kTypeId, {S, T, T, B, T, S, I, B, I, I, I, F});
    ExpectPinsAndRecord(CInstNetvoxTempSensor::kTypeId, {S, T, T, I, I, I, S, I, F, F, I});
    ExpectPinsAndRecord(CInstNetvoxAlarmSecurity::kTypeId, {S, T, T, I, S, I, S, I, B, B, B});
    ExpectPinsAndRecord(CInstNetvoxLightSensor::kTypeId, {S, T, T, I, I, I, S, I, I});
    for (short typeId : {1037, 1038, 1039, 1040, 1041})
        EXPECT_EQ(Add(typeId)->GetRequiredDlls(), DWORD{rdNetvox}) << typeId;
}

TEST_F(NetvoxTest, TheCoordinatorOpensTheNetworkWithItsSettings)
{
    // Settings, what the library answers, and the status, the flag and the
    // calls that follow from a status of "Before".
    const struct {
        int first, second, result;
        const char* status;
        bool up;
        std::vector<std::string> calls;
    } cases[] = {
        {5, 9, 0, "Connected", true, {"ZBDevInitialize 0 5 9 0 coordinator", "ZBClearNode"}},
        {0, 1, 0, "Connected", true, {"ZBDevInitialize 0 0 1 0 coordinator", "ZBClearNode"}},
        {5, 9, -1, "Netvox DLLs Missing", false, {"ZBDevInitialize 0 5 9 0 coordinator"}},
        {5, 9, -2, "Device Not Found", false, {"ZBDevInitialize 0 5 9 0 coordinator"}},
        {5, 9, 3, "Before", false, {"ZBDevInitialize 0 5 9 0 coordinator"}},
        {-1, 9, 0, "Before", false, {}},
        {5, 0, 0, "Before", false, {}},
    };
    for (const auto& c : cases) {
        ZigBeeNetwork().up = true;
        ZigBeeNetwork().status = "Before";
        fake.clearLog();
        fake.setInitResult(c.result);
        auto* usb = Add<CInstNetvoxUSB>(CInstNetvoxUSB::kTypeId);
        Number(usb, 1, c.first);
        Number(usb, 2, c.second);
        CSink* up = Sink(usb, 0);
        CSink* status = Sink(usb, 1);
        usb->L2R_TriggerId(Id(), 0);
        EXPECT_EQ(fake.Log(), c.calls) << c.first << "," << c.second << " -> " << c.result;
        EXPECT_EQ(usb->R2L_GetString(Id(), 1), c.status) << c.result;
        EXPECT_EQ(usb->R2L_GetBoolean(Id(), 0), c.up) << c.result;
        EXPECT_EQ(up->triggers.size(), 1u);
        EXPECT_EQ(status->triggers.size(), 1u);
        // Its other inputs do nothing.
        usb->L2R_TriggerId(Id(), 1);
        EXPECT_EQ(fake.Log().size(), c.calls.size());
    }
}

TEST_F(NetvoxTest, RemovingTheCoordinatorClosesTheNetwork)
{
    CInstNetvoxUSB* usb = Coordinator();
    ASSERT_TRUE(ZigBeeNetwork().up);
    fake.clearLog();
    usb->DetachLinks();
    EXPECT_EQ(fake.Log(), std::vector<std::string>{"ZBDevInvalidate"});
    EXPECT_FALSE(usb->R2L_GetBoolean(Id(), 0));
    EXPECT_EQ(usb->R2L_GetString(Id(), 1), "Not Connected");
    // Closed once: a second removal makes no call.
    usb->AttachLinks();
    usb->DetachLinks();
    EXPECT_EQ(fake.Log().size(), 1u);
}

TEST_F(NetvoxTest, ADeviceNotOnTheNetworkIsSearchedForThirtyOneTimes)
{
    Coordinator();
    auto* outlet = Device<CInstNetvoxPowerOutlet>(CInstNetvoxPowerOutlet::kTypeId);
    CSink* status = Sink(outlet, outStatus);
    engine.time = 100.0;
    Trigger(outlet, inFind);
    EXPECT_EQ(outlet->GetStatus(), "Searching");
    EXPECT_EQ(fake.Calls("AddDeviceByIEEE"), std::vector<std::string>{std::string("AddDeviceByIEEE ") + kLogged});
    ASSERT_EQ(engine.guiEvents.size(), 1u);
    EXPECT_EQ(engine.guiEvents[0]->m_time, 101.0);
    EXPECT_EQ(engine.guiEvents[0]->GetKind(), TimedEventKind::String);

    // A second find while searching adds nothing and starts no new retries.
    Trigger(outlet, inFind);
    EXPECT_EQ(fake.Calls("AddDeviceByIEEE").size(), 1u);
    EXPECT_EQ(engine.guiEvents.size(), 1u);

    for (int retry = 1; retry <= 30; ++retry) {
        FireRetry();
        EXPECT_EQ(outlet->GetSearchCount(), retry);
        ASSERT_EQ(engine.guiEvents.size(), 1u) << retry;
        EXPECT_EQ(engine.guiEvents[0]->m_time, 101.0 + retry);
    }
    EXPECT_EQ(outlet->GetStatus(), "Searching");
    FireRetry();
    EXPECT_EQ(outlet->GetStatus(), "Not Found");
    EXPECT_TRUE(engine.guiEvents.empty());
    EXPECT_EQ(fake.Calls("AddDeviceByIEEE").size(), 1u);
    EXPECT_EQ(status->triggers.size(), 2u); // "Searching", "Not Found"
}

TEST_F(NetvoxTest, ADeviceThatJoinsDuringTheSearchIsConnected)
{
    Coordinator();
    auto* light = Device<CInstNetvoxLightSensor>(CInstNetvoxLightSensor::kTypeId);
    Trigger(light, inFind);
    FireRetry();
    FireRetry();
    EXPECT_EQ(light->GetSearchCount(), 2);
    fake.setNode(kAddress, 1, 1);
    FireRetry();
    EXPECT_EQ(light->GetStatus(), "Connected");
    EXPECT_TRUE(light->IsBound());
    EXPECT_EQ(light->GetSearchCount(), 0);
    EXPECT_TRUE(engine.guiEvents.empty());
    EXPECT_EQ(fake.Calls("AddCallBack"), std::vector<std::string>{std::string("AddCallBack ") + kLogged});
}

TEST_F(NetvoxTest, AFindGivesTheStatusOfWhatTheNetworkHas)
{
    // Whether the network is up, the node's place on it and its end
    // points, and the status a find gives.
    const struct {
        bool up;
        bool onNetwork;
        int endPoints;
        const char* status;
        bool bound;
    } cases[] = {
        {true, true, 1, "Connected", true},
        {true, true, 0, "Not Found", false},
        {true, false, 1, "Searching", false},
        {false, true, 1, "No Network Found", false},
    };
    for (const auto& c : cases) {
        fake.reset();
        ZigBeeNetwork().up = c.up;
        fake.setNode(kAddress, c.onNetwork, c.endPoints);
        auto* sensor = Device<CInstNetvoxTempSensor>(CInstNetvoxTempSensor::kTypeId);
        CSink* status = Sink(sensor, outStatus);
        Trigger(sensor, inFind);
        EXPECT_EQ(sensor->GetStatus(), c.status) << c.status;
        EXPECT_EQ(sensor->IsBound(), c.bound) << c.status;
        EXPECT_EQ(status->triggers.size(), 1u) << c.status;
        // Found again, the status stays and only "No Network Found" fires again.
        engine.guiEvents.clear();
        Trigger(sensor, inFind);
        EXPECT_EQ(sensor->GetStatus(), c.status);
        EXPECT_EQ(status->triggers.size(), c.up ? 1u : 2u) << c.status;
        // Gone before the next case resets the library, which frees the
        // nodes a bound component still holds.
        root->GetContents().RemoveComponent(sensor).reset();
    }
}

TEST_F(NetvoxTest, AnAddressTriggerAloneDoesNothing)
{
    Coordinator();
    fake.clearLog();
    auto* alarm = Device<CInstNetvoxAlarmSecurity>(CInstNetvoxAlarmSecurity::kTypeId);
    Trigger(alarm, inAddress);
    EXPECT_TRUE(fake.Log().empty());
    EXPECT_EQ(alarm->GetStatus(), "Not Connected");
}

TEST_F(NetvoxTest, ACheckFindsLostDevicesAndAFindReconnectsThem)
{
    Coordinator();
    // A check while not bound does nothing beyond its find.
    auto* unbound = Device<CInstNetvoxLightSensor>(CInstNetvoxLightSensor::kTypeId);
    fake.setNode(kAddress, 1, 0);
    Trigger(unbound, inCheck);
    EXPECT_TRUE(fake.Calls("ZBCheckDeviceAlive").empty());

    fake.setNode(kAddress, 1, 1);
    auto* outlet = Bound<CInstNetvoxPowerOutlet>(CInstNetvoxPowerOutlet::kTypeId);
    CSink* status = Sink(outlet, outStatus);
    Trigger(outlet, inCheck);
    EXPECT_EQ(outlet->GetStatus(), "Connected");
    EXPECT_EQ(fake.Calls("ZBCheckDeviceAlive"),
              std::vector<std::string>{std::string("ZBCheckDeviceAlive ") + kLogged + " 3"});
    EXPECT_EQ(fake.Calls("Request"), std::vector<std::string>{std::string("Request ") + kLogged + " 0"});

    fake.setAlive(kAddress, 0);
    fake.clearLog();
    Trigger(outlet, inCheck);
    EXPECT_EQ(outlet->GetStatus(), "Lost Connection");
    EXPECT_TRUE(fake.Calls("Request").empty());
    EXPECT_TRUE(outlet->IsBound());
    EXPECT_EQ(status->triggers.size(), 1u);

    // Still not answering: the find goes through "Reconnecting" back to
    // "Lost Connection" and lets the device go.
    Trigger(outlet, inFind);
    EXPECT_EQ(outlet->GetStatus(), "Lost Connection");
    EXPECT_FALSE(outlet->IsBound());
    EXPECT_EQ(status->triggers.size(), 3u);
    EXPECT_EQ(fake.report(kAddress, 0, 0, 0, 0), 0);

    // Answering again: "Reconnecting", then "Connected".
    fake.setAlive(kAddress, 1);
    Trigger(outlet, inFind);
    EXPECT_EQ(outlet->GetStatus(), "Connected");
    EXPECT_TRUE(outlet->IsBound());
    EXPECT_EQ(status->triggers.size(), 5u);
    EXPECT_EQ(fake.report(kAddress, 0, 0, 0, 0), 1);
}

TEST_F(NetvoxTest, AReportReadsTheOutlet)
{
    Coordinator();
    auto* outlet = Bound<CInstNetvoxPowerOutlet>(CInstNetvoxPowerOutlet::kTypeId);
    CSink* on = Sink(outlet, 2);
    CSink* energy = Sink(outlet, 6);
    fake.setPowerLevel(kAddress, 7);
    // GetStatus 1 is on; any other value off.
    for (const int status : {1, 2, 0}) {
        fake.setOutlet(kAddress, status, 120, 230, 27, 1.5f);
        EXPECT_EQ(fake.report(kAddress, 1, 2, 3, 4), 1);
        DrainSyncEvents();
        EXPECT_EQ(outlet->R2L_GetBoolean(Id(), 2), status == 1) << status;
        EXPECT_EQ(outlet->R2L_GetInt(Id(), outPowerLevel), 7);
        EXPECT_EQ(outlet->R2L_GetInt(Id(), 3), 120);
        EXPECT_EQ(outlet->R2L_GetInt(Id(), 4), 230);
        EXPECT_EQ(outlet->R2L_GetInt(Id(), 5), 27);
        EXPECT_EQ(outlet->R2L_GetFloat(Id(), 6), 1.5f);
    }
    EXPECT_EQ(on->triggers.size(), 3u);
    EXPECT_EQ(energy->triggers, on->triggers);
}

TEST_F(NetvoxTest, AReportReadsTheSensors)
{
    Coordinator();
    auto* climate = Bound<CInstNetvoxTempSensor>(CInstNetvoxTempSensor::kTypeId);
    fake.setClimate(kAddress, 21.5f, 40.25f, 3);
    fake.setPowerLevel(kAddress, 2);
    fake.report(kAddress, 0, 0, 0, 0);
    DrainSyncEvents();
    EXPECT_EQ(climate->R2L_GetFloat(Id(), 2), 21.5f);
    EXPECT_EQ(climate->R2L_GetFloat(Id(), 3), 40.25f);
    EXPECT_EQ(climate->R2L_GetInt(Id(), 4), 3);
    EXPECT_EQ(climate->R2L_GetInt(Id(), outPowerLevel), 2);

    // The light sensor on the same device: its brightness.
    auto* light = Add<CInstNetvoxLightSensor>(CInstNetvoxLightSensor::kTypeId);
    Text(light, inAddress, kAddress);
    Trigger(light, inFind);
    CSink* brightness = Sink(light, 2);
    fake.setBrightness(kAddress, 812);
    EXPECT_EQ(fake.report(kAddress, 0, 0, 0, 0), 2);
    DrainSyncEvents();
    EXPECT_EQ(light->R2L_GetInt(Id(), 2), 812);
    EXPECT_EQ(brightness->triggers.size(), 1u);

    // Once the network is gone, a find lets go: the callback is taken off
    // and the readings are cleared.
    ZigBeeNetwork().up = false;
    Trigger(light, inFind);
    EXPECT_EQ(light->GetStatus(), "No Network Found");
    EXPECT_EQ(light->R2L_GetInt(Id(), 2), 0);
    EXPECT_EQ(fake.report(kAddress, 0, 0, 0, 0), 1);
}

TEST_F(NetvoxTest, AReportReadsTheAlarmZone)
{
    Coordinator();
    auto* alarm = Bound<CInstNetvoxAlarmSecurity>(CInstNetvoxAlarmSecurity::kTypeId);
    std::vector<CSink*> sinks;
    for (int out = 0; out <= 6; ++out)
        sinks.push_back(Sink(alarm, out));
    // Zone type, the status members 0 to 8, and the flags and power level read.
    const struct {
        int type;
        int members[9];
        const char* zone;
        bool alarms[3];
        int power;
    } cases[] = {
        {0, {1, 0, 0, 0, 0, 0, 0, 0, 0x1234}, "Standard CIE", {true, false, false}, 0x34},
        {3, {0, 1, 1, 0, 0, 0, 1, 0, 0x80}, "Fire Sensor", {false, true, true}, 0x80},
        {6, {2, 0, 1, 0, 0, 0, 0, 1, 0}, "Personal Emergence", {false, true, false}, 0},
        {12, {0, 0, 0, 0, 0, 0, 0, 0, 5}, "Invalid", {false, false, false}, 5},
        {13, {1, 1, 1, 1, 1, 1, 1, 1, 1}, "Invalid", {true, true, true}, 1}, // no such type: the text stays
        {-1, {0, 0, 0, 0, 0, 0, 0, 0, 0}, "Invalid", {false, false, false}, 0},
    };
    for (const auto& c : cases) {
        for (CSink* sink : sinks)
            sink->triggers.clear();
        fake.setZone(kAddress, c.type, 30 + c.type, c.members);
        fake.report(kAddress, 0, 0, 0, 0);
        DrainSyncEvents();
        EXPECT_EQ(alarm->R2L_GetString(Id(), 2), c.zone) << c.type;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(alarm->R2L_GetBoolean(Id(), static_cast<short>(4 + i)), c.alarms[i]) << c.type << " " << i;
        EXPECT_EQ(alarm->R2L_GetInt(Id(), outPowerLevel), c.power) << c.type;
        EXPECT_EQ(alarm->R2L_GetInt(Id(), 3), 30 + c.type) << c.type;
        for (CSink* sink : sinks)
            EXPECT_EQ(sink->triggers.size(), 1u) << c.type;
    }
    // The power level is read from the zone status; the node's power source is never asked.
    EXPECT_TRUE(fake.Calls("GetCurPowerSourcelevel").empty());
}

TEST_F(NetvoxTest, CommandsActOnlyWhileBound)
{
    Coordinator();
    // Not bound: nothing reaches the library.
    auto* idle = Device<CInstNetvoxPowerOutlet>(CInstNetvoxPowerOutlet::kTypeId);
    Flag(idle, 3, true);
    fake.clearLog();
    idle->L2R_TriggerId(Id(), 3);
    idle->L2R_TriggerId(Id(), 4);
    EXPECT_TRUE(fake.Log().empty());

    auto* outlet = Bound<CInstNetvoxPowerOutlet>(CInstNetvoxPowerOutlet::kTypeId);
    CSource* on = Flag(outlet, 3, true);
    fake.clearLog();
    outlet->L2R_TriggerId(Id(), 3);
    on->b = false;
    outlet->L2R_TriggerId(Id(), 3);
    outlet->L2R_TriggerId(Id(), 4);
    const std::string at = std::string(" ") + kLogged;
    EXPECT_EQ(fake.Log(), (std::vector<std::string>{"ZBMainsPowerOutlet_TurnOn" + at, "ZBMainsPowerOutlet_TurnOff" + at,
                                                    "ZBMainsPowerOutlet_Toggle" + at}));

    // The heartbeat write goes through the queue.
    auto* alarm = Bound<CInstNetvoxAlarmSecurity>(CInstNetvoxAlarmSecurity::kTypeId);
    Number(alarm, 3, 45);
    DrainSyncEvents(); // the new link's own trigger
    fake.clearLog();
    alarm->L2R_TriggerId(Id(), 3);
    EXPECT_TRUE(fake.Log().empty());
    DrainSyncEvents();
    EXPECT_EQ(fake.Log(), std::vector<std::string>{"ZBIASZone_WriteHeartBeatPeriod" + at + " 45"});
}

TEST_F(NetvoxTest, TheSensorsConfigureTheirReportsWithTheRecord)
{
    Coordinator();
    // Type, settings (shortest, longest interval, change), and the call:
    // the 20-byte record as the library gets it, byte 4 the data type,
    // 6 and 8 the intervals in 16 bits, 12 the change in 32 bits.
    const struct {
        short type;
        int min, max, change;
        const char* call;
    } cases[] = {
        {CInstNetvoxLightSensor::kTypeId, 1, 60, 10,
         "0x0400 1 00 00 00 00 21 00 01 00 3C 00 00 00 0A 00 00 00 00 00 00 00"},
        {CInstNetvoxTempSensor::kTypeId, 5, 300, 50,
         "0x0402 1 00 00 00 00 29 00 05 00 2C 01 00 00 32 00 00 00 00 00 00 00"},
        {CInstNetvoxTempSensor::kTypeId, 70000, -1, -2,
         "0x0402 1 00 00 00 00 29 00 70 11 FF FF 00 00 FE FF FF FF 00 00 00 00"},
    };
    for (const auto& c : cases) {
        fake.setNode(kAddress, 1, 1);
        auto* sensor = Device<CInstNetvox>(c.type);
        Number(sensor, 3, c.min);
        Number(sensor, 4, c.max);
        Number(sensor, 5, c.change);
        // Not bound yet: dropped.
        fake.clearLog();
        sensor->L2R_TriggerId(Id(), 5);
        EXPECT_TRUE(fake.Log().empty());
        Trigger(sensor, inFind);
        fake.clearLog();
        for (short input : {3, 4, 5})
            sensor->L2R_TriggerId(Id(), input);
        const std::string expected = std::string("ConfigureReport ") + kLogged + " " + c.call;
        EXPECT_EQ(fake.Log(), std::vector<std::string>(3, expected)) << c.type;
    }
}

TEST_F(NetvoxTest, ALeavingDeviceTakesItsCallbackOff)
{
    Coordinator();
    auto* light = Bound<CInstNetvoxLightSensor>(CInstNetvoxLightSensor::kTypeId);
    light->DetachLinks();
    EXPECT_EQ(fake.Calls("DelCallBack"), std::vector<std::string>{std::string("DelCallBack ") + kLogged});
    EXPECT_EQ(fake.report(kAddress, 0, 0, 0, 0), 0);

    // A component destroyed while bound is no longer called.
    auto* outlet = Bound<CInstNetvoxPowerOutlet>(CInstNetvoxPowerOutlet::kTypeId);
    EXPECT_EQ(fake.report(kAddress, 0, 0, 0, 0), 1);
    DrainSyncEvents();
    root->GetContents().RemoveComponent(outlet).reset();
    EXPECT_EQ(fake.report(kAddress, 0, 0, 0, 0), 0);
}

} // namespace
