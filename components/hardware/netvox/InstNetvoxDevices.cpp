/*
 * Gives the bound end point its device-specific side: an outlet, two sensors with configurable
 * reports and an alarm sensor. A read event from the base ends in the ReadDevice override, which
 * copies the library's values into members and then fires the outputs; the R2L getters answer from
 * those members without calling the library. Outlet and sensor triggers run as commands inside the
 * trigger's call chain, while the alarm's heartbeat write is queued. Values must therefore be
 * stored before the outputs fire, or linked components would pull the previous reading.
 */
#include "components/hardware/netvox/InstNetvoxDevices.h"

#include "components/data/memory/MemPins.h"
#include "model/ComponentFactory.h"

namespace {

// The base's ReadDevice has already fired outputs 0 and 1, so the classes that call it go on from
// here.
constexpr int outFirstReading = 2;

// The sensors' report settings.
constexpr int inMinInterval = 3, inMaxInterval = 4, inReportableChange = 5;
// Outlet pins.
constexpr int inOn = 3, inToggle = 4;
constexpr int outOn = 2, outCurrent = 3, outVoltage = 4, outPower = 5, outEnergy = 6;
// Temperature sensor outputs.
constexpr int outTemperature = 2, outHumidity = 3, outUltraViolet = 4;
// Light sensor output.
constexpr int outBrightness = 2;
// Alarm pins and the sync-event kind of a heartbeat write.
constexpr int inHeartBeat = 3;
constexpr int outZoneType = 2, outHeartBeat = 3, outFirstAlarm = 4;
// Equal to inHeartBeat because the base queues a trigger under its input number; the two have to
// change together.
constexpr int kWriteHeartBeat = 3;

// The measurement clusters of the ZigBee Cluster Library and their
// attributes' data types (unsigned and signed 16 bits).
constexpr int kIlluminanceCluster = 0x0400, kTemperatureCluster = 0x0402;
constexpr int kUnsigned16 = 0x21, kSigned16 = 0x29;

// IAS zone types, by the library's number.
constexpr const char* kZoneTypes[] = {
    "Standard CIE", "Motion Sensor",      "Contact Switch",  "Fire Sensor",    "Water Sensor",
    "Gas Sensor",   "Personal Emergence", "Movement Sensor", "Remote Control", "Key Fob",
    "KeyPad",       "Standard Warning",   "Invalid",
};

// The members of the IAS zone status that the alarm reads: the three
// alarm flags (set when 1) and the power level in the low byte.
constexpr int kAlarmMembers[] = {0, 2, 6};
constexpr int kPowerMember = 8;

} // namespace

// ---- Power outlet ------------------------------------------------------------------------

bool CInstNetvoxPowerOutlet::R2L_GetBoolean(int /*id*/, short index)
{
    return index == outOn && m_on;
}

int CInstNetvoxPowerOutlet::R2L_GetInt(int id, short index)
{
    switch (index) {
    case outCurrent: return m_current;
    case outVoltage: return m_voltage;
    case outPower: return m_power;
    // The power level on output 1 belongs to the base, which also answers 0 for indexes nobody
    // handles.
    default: return CInstNetvox::R2L_GetInt(id, index);
    }
}

float CInstNetvoxPowerOutlet::R2L_GetFloat(int /*id*/, short index)
{
    return index == outEnergy ? m_energy : 0.0f;
}

void CInstNetvoxPowerOutlet::RunCommand(const ZigBeeLibrary& zb, int id, short index)
{
    // The pulled value picks which of the two library functions is called. EndPoint() is not null
    // here, since the base runs commands only while bound. m_on is left alone: it changes when the
    // device is next read.
    if (index == inOn)
        (PullBoolean(*this, inOn, id) ? zb.outletTurnOn : zb.outletTurnOff)(EndPoint());
    else if (index == inToggle)
        zb.outletToggle(EndPoint());
}

void CInstNetvoxPowerOutlet::ClearReadings()
{
    // The base's part resets the power level, which this class does not hold itself.
    CInstNetvox::ClearReadings();
    m_on = false;
    m_current = m_voltage = m_power = 0;
    m_energy = 0.0f;
}

void CInstNetvoxPowerOutlet::ReadDevice()
{
    // Reads the power level and fires outputs 0 and 1 before the outlet's own values are fetched;
    // those go out with FireFrom below.
    CInstNetvox::ReadDevice();
    if (const ZigBeeLibrary* zb = BoundLibrary()) {
        // Only an answer of exactly 1 counts as on; any other number reads as off.
        m_on = zb->outletGetStatus(EndPoint()) == 1;
        m_current = zb->outletGetCurrent(EndPoint());
        m_voltage = zb->outletGetVoltage(EndPoint());
        m_power = zb->outletGetPower(EndPoint());
        m_energy = zb->outletGetEnergy(EndPoint());
    } else {
        ClearReadings();
    }
    FireFrom(outFirstReading);
}

// ---- Temperature and light sensors -------------------------------------------------------------

void CInstNetvoxReportingSensor::RunCommand(const ZigBeeLibrary& zb, int id, short /*index*/)
{
    // Zeroed first, so that members not set below go out as 0.
    ZigBeeReportConfig record{};
    record.dataType = static_cast<std::uint8_t>(m_dataType);
    // The intervals keep their low 16 bits, so the inputs should stay within 0 to 65535: 300
    // passes unchanged, while 65537 would arrive as 1.
    record.minInterval = static_cast<std::uint16_t>(PullInt(*this, inMinInterval, id));
    record.maxInterval = static_cast<std::uint16_t>(PullInt(*this, inMaxInterval, id));
    record.reportableChange = static_cast<std::uint32_t>(PullInt(*this, inReportableChange, id));
    zb.endPointConfigureReport(EndPoint(), m_cluster, 1, &record);
}

CInstNetvoxTempSensor::CInstNetvoxTempSensor(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstNetvoxReportingSensor(typeId, engine, parent, x, y, kTemperatureCluster, kSigned16)
{}

int CInstNetvoxTempSensor::R2L_GetInt(int id, short index)
{
    // Ultraviolet is the sensor's one integer reading; temperature and humidity go through
    // R2L_GetFloat.
    return index == outUltraViolet ? m_ultraViolet : CInstNetvox::R2L_GetInt(id, index);
}

float CInstNetvoxTempSensor::R2L_GetFloat(int /*id*/, short index)
{
    if (index == outTemperature)
        return m_temperature;
    return index == outHumidity ? m_humidity : 0.0f;
}

void CInstNetvoxTempSensor::ClearReadings()
{
    CInstNetvox::ClearReadings();
    m_temperature = m_humidity = 0.0f;
    m_ultraViolet = 0;
}

void CInstNetvoxTempSensor::ReadDevice()
{
    // The base call deals with status and power level; the three readings are then stored together
    // before any of their outputs fires.
    CInstNetvox::ReadDevice();
    if (const ZigBeeLibrary* zb = BoundLibrary()) {
        m_temperature = zb->tempGetTemperature(EndPoint());
        m_humidity = zb->tempGetHumidity(EndPoint());
        m_ultraViolet = zb->tempGetUltraViolet(EndPoint());
    } else {
        ClearReadings();
    }
    FireFrom(outFirstReading);
}

CInstNetvoxLightSensor::CInstNetvoxLightSensor(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
    : CInstNetvoxReportingSensor(typeId, engine, parent, x, y, kIlluminanceCluster, kUnsigned16)
{}

int CInstNetvoxLightSensor::R2L_GetInt(int id, short index)
{
    // Brightness sits on output 2, the number that carries temperature on the other sensor, so
    // each class must test its own constant.
    return index == outBrightness ? m_brightness : CInstNetvox::R2L_GetInt(id, index);
}

void CInstNetvoxLightSensor::ClearReadings()
{
    CInstNetvox::ClearReadings();
    m_brightness = 0;
}

void CInstNetvoxLightSensor::ReadDevice()
{
    CInstNetvox::ReadDevice();
    // An unbound sensor shows 0 rather than its last brightness, and the output fires in both
    // cases.
    if (const ZigBeeLibrary* zb = BoundLibrary())
        m_brightness = zb->lightGetBrightness(EndPoint());
    else
        ClearReadings();
    FireFrom(outFirstReading);
}

// ---- Alarm and security ------------------------------------------------------------------

bool CInstNetvoxAlarmSecurity::R2L_GetBoolean(int /*id*/, short index)
{
    // Outputs 4 to 6 map to alarms 0 to 2. Index 6 gives alarm 2, while 3 gives -1 and 7 gives 3,
    // both outside the array and answered with false.
    const int alarm = index - outFirstAlarm;
    return alarm >= 0 && alarm < static_cast<int>(m_alarms.size()) && m_alarms[static_cast<std::size_t>(alarm)];
}

int CInstNetvoxAlarmSecurity::R2L_GetInt(int id, short index)
{
    return index == outHeartBeat ? m_heartBeat : CInstNetvox::R2L_GetInt(id, index);
}

CString CInstNetvoxAlarmSecurity::R2L_GetString(int id, short index)
{
    // Output 0, the status text, still comes from the base.
    return index == outZoneType ? m_zoneType : CInstNetvox::R2L_GetString(id, index);
}

void CInstNetvoxAlarmSecurity::HandleSyncEvent(SyncEvent* event)
{
    // Find, check and read have to reach the base, or the component would never bind or update.
    if (event->GetIndex() != kWriteHeartBeat) {
        CInstNetvox::HandleSyncEvent(event);
        return;
    }
    // The period is pulled when the event is handled, not when the trigger came, and under a new
    // id because the event does not carry the old one. Nothing is written while unbound.
    if (const ZigBeeLibrary* zb = BoundLibrary())
        zb->iasWriteHeartBeat(EndPoint(), PullInt(*this, inHeartBeat, NewTriggerId()));
}

void CInstNetvoxAlarmSecurity::ClearReadings()
{
    CInstNetvox::ClearReadings();
    m_zoneType = "Unknown";
    m_heartBeat = 0;
    // Sets all three flags to false.
    m_alarms = {};
}

// Reads the zone type, the alarms, the power level (a member of the zone
// status) and the heartbeat period, then fires the outputs.
void CInstNetvoxAlarmSecurity::ReadDevice()
{
    // The base's ReadDevice is not called here: the power level comes out of the zone status
    // instead, and all outputs can then fire once under a single id.
    if (const ZigBeeLibrary* zb = BoundLibrary()) {
        const int type = zb->iasGetType(EndPoint());
        // The table covers 0 to 12, so 2 gives "Contact Switch". A number outside it leaves the
        // zone type as it was.
        if (type >= 0 && type < static_cast<int>(std::size(kZoneTypes)))
            m_zoneType = kZoneTypes[type];
        // Zeroed because the call's result is not looked at: members it leaves unwritten read as
        // no alarm and power level 0.
        ZigBeeIasStatus status{};
        zb->iasGetZoneStatus(EndPoint(), &status);
        for (std::size_t i = 0; i < m_alarms.size(); ++i)
            m_alarms[i] = status.members[kAlarmMembers[i]] == 1;
        // Keeps the low byte alone: 0x0164 gives 0x64, which is 100.
        m_powerLevel = status.members[kPowerMember] & 0xFF;
        m_heartBeat = zb->iasGetHeartBeat(EndPoint());
    } else {
        ClearReadings();
    }
    FireFrom(0);
}

REGISTER_COMPONENT_CLASS(CInstNetvoxPowerOutlet, CreateComponentOf<CInstNetvoxPowerOutlet>);
REGISTER_COMPONENT_CLASS(CInstNetvoxTempSensor, CreateComponentOf<CInstNetvoxTempSensor>);
REGISTER_COMPONENT_CLASS(CInstNetvoxAlarmSecurity, CreateComponentOf<CInstNetvoxAlarmSecurity>);
REGISTER_COMPONENT_CLASS(CInstNetvoxLightSensor, CreateComponentOf<CInstNetvoxLightSensor>);
