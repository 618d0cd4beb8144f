#pragma once

// The Netvox ZigBee device library as the ZigBee components call it,
// loaded by name when the coordinator component first opens the network,
// so that a plug-in without ZigBee components never maps it. Null where
// the library, or one of the entry points below, is missing.
//
// The vendor's library is a set of C++ classes (the node, the device and
// its end point, one class per kind of device); a C++ class interface
// cannot be called across compilers, so this seam is a plain C interface
// of our own with one entry point per operation the components use, named
// after the class and the operation ("ZBNode_GetCount" is the node's
// GetCount). A build of the library, or a small adaptor over it, exports
// these names; docs/hardware.md lists them with what the components rely
// on. Nodes and end points are the library's objects, borrowed: the
// library keeps them while the network is up.
//
// Calls come from the GUI thread, but for the device callback, which the
// library may make on any thread of its own.

#include <cstddef>
#include <cstdint>

struct ZBNode;
struct ZBEndPoint;

// The coordinator's settings, passed by value: word 0 is 0, words 1 and 2
// are the coordinator component's inputs 1 and 2, the rest 0.
struct ZigBeeInitRecord {
    std::int32_t words[51];
};
static_assert(sizeof(ZigBeeInitRecord) == 204);

// One attribute report configuration of the ZigBee Cluster Library
// (direction, attribute, data type, the shortest and longest interval,
// the change that is reported), as the library takes it: 20 bytes.
struct ZigBeeReportConfig {
    std::uint8_t direction;
    std::uint8_t reserved1;
    std::uint16_t attribute;
    std::uint8_t dataType;
    std::uint8_t reserved5;
    std::uint16_t minInterval;
    std::uint16_t maxInterval;
    std::uint16_t reserved10;
    std::uint32_t reportableChange;
    std::uint16_t reserved16;
    std::uint16_t timeout;
};
static_assert(sizeof(ZigBeeReportConfig) == 20);
static_assert(offsetof(ZigBeeReportConfig, dataType) == 4 && offsetof(ZigBeeReportConfig, minInterval) == 6
              && offsetof(ZigBeeReportConfig, maxInterval) == 8 && offsetof(ZigBeeReportConfig, reportableChange) == 12
              && offsetof(ZigBeeReportConfig, timeout) == 18);

// An IAS zone's status record; the components read members 0, 2, 6 and 8.
struct ZigBeeIasStatus {
    std::int32_t members[16];
};

// Called by the library when a device reports: the context given to
// ZBDevice_AddCallBack and four values of the library's; returns 0.
using ZigBeeDeviceCallback = int (*)(void* context, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d);

// Columns: member, exported name, result, parameters.
#define QM_ZIGBEE_CALLS(X)                                                                                             \
    X(devInitialize, ZBDevInitialize, int, ZigBeeInitRecord record, void* coordinator)                                 \
    X(clearNode, ZBClearNode, void, void)                                                                              \
    X(devInvalidate, ZBDevInvalidate, void, void)                                                                      \
    X(getNodeByIeee, ZBGetZBNodeByIEEE, int, char* ieee, ZBNode** node)                                                \
    X(addDeviceByIeee, AddDeviceByIEEE, int, char* ieee)                                                               \
    X(checkDeviceAlive, ZBCheckDeviceAlive, int, ZBNode* node, int tries)                                              \
    X(nodeGetCount, ZBNode_GetCount, int, ZBNode* node)                                                                \
    X(nodeGetEndPoint, ZBNode_GetEndPointByIndex, ZBEndPoint*, ZBNode* node, int index)                                \
    X(nodeGetPowerLevel, ZBNode_GetCurPowerSourcelevel, int, ZBNode* node)                                             \
    X(deviceAddCallBack, ZBDevice_AddCallBack, void, ZBEndPoint* device, void* context, ZigBeeDeviceCallback callback) \
    X(deviceDelCallBack, ZBDevice_DelCallBack, void, ZBEndPoint* device, void* context)                                \
    X(endPointGetIeee, ZBEndPoint_GetIEEE, const char*, ZBEndPoint* endPoint)                                          \
    X(endPointConfigureReport, ZBEndPoint_ConfigureReport, int, ZBEndPoint* endPoint, int cluster, int count,          \
      const ZigBeeReportConfig* records)                                                                               \
    X(endPointRequest, ZBEndPoint_Request, int, ZBEndPoint* endPoint, int what)                                        \
    X(iasGetType, ZBIASZone_GetdType, int, ZBEndPoint* zone)                                                           \
    X(iasGetZoneStatus, ZBIASZone_GetZoneStatus, int, ZBEndPoint* zone, ZigBeeIasStatus* status)                       \
    X(iasGetHeartBeat, ZBIASZone_GetHeartBeatPeriod, int, ZBEndPoint* zone)                                            \
    X(iasWriteHeartBeat, ZBIASZone_WriteHeartBeatPeriod, int, ZBEndPoint* zone, int period)                            \
    X(lightGetBrightness, ZBLightSensor_GetBrightness, int, ZBEndPoint* sensor)                                        \
    X(outletTurnOn, ZBMainsPowerOutlet_TurnOn, int, ZBEndPoint* outlet)                                                \
    X(outletTurnOff, ZBMainsPowerOutlet_TurnOff, int, ZBEndPoint* outlet)                                              \
    X(outletToggle, ZBMainsPowerOutlet_Toggle, int, ZBEndPoint* outlet)                                                \
    X(outletGetStatus, ZBMainsPowerOutlet_GetStatus, int, ZBEndPoint* outlet)                                          \
    X(outletGetCurrent, ZBMainsPowerOutlet_GetCurrent, int, ZBEndPoint* outlet)                                        \
    X(outletGetVoltage, ZBMainsPowerOutlet_GetVoltage, int, ZBEndPoint* outlet)                                        \
    X(outletGetPower, ZBMainsPowerOutlet_GetPower, int, ZBEndPoint* outlet)                                            \
    X(outletGetEnergy, ZBMainsPowerOutlet_GetEnergy, float, ZBEndPoint* outlet)                                        \
    X(tempGetTemperature, ZBTemperatureSensor_GetTemperature, float, ZBEndPoint* sensor)                               \
    X(tempGetHumidity, ZBTemperatureSensor_GetHumidity, float, ZBEndPoint* sensor)                                     \
    X(tempGetUltraViolet, ZBTemperatureSensor_GetUltraViolet, int, ZBEndPoint* sensor)

struct ZigBeeLibrary {
#define QM_ZIGBEE_MEMBER(member, name, result, ...) result (*member)(__VA_ARGS__) = nullptr;
    QM_ZIGBEE_CALLS(QM_ZIGBEE_MEMBER)
#undef QM_ZIGBEE_MEMBER
};

// The library's file name, as the dynamic loader finds it.
constexpr const char* kZigBeeLibraryFile = "libZBDevice.so";

// Loaded once; null when it could not be loaded whole.
const ZigBeeLibrary* GetZigBeeLibrary();
