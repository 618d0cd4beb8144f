#pragma once

// The four ZigBee device components on CInstNetvox (InstNetvox.h): inputs
// 0 to 2 and outputs 0 and 1 are the base's.
//
// - CInstNetvoxPowerOutlet (1038): in 3 on (a trigger switches the outlet
//   on or off), 4 toggle; out 2 on, 3 current, 4 voltage, 5 power, 6 energy.
// - CInstNetvoxTempSensor (1039): in 3 to 5 the report settings (shortest
//   and longest interval, reportable change; a trigger configures the
//   report); out 2 temperature, 3 humidity, 4 ultraviolet.
// - CInstNetvoxAlarmSecurity (1040): in 3 heartbeat period (a trigger
//   writes it); out 2 zone type, 3 heartbeat period, 4 to 6 alarm flags.
// - CInstNetvoxLightSensor (1041): in 3 to 5 the report settings; out 2
//   brightness.
//
// Commands (outlet, report configurations) act at once in the trigger's
// call chain and are dropped while not bound; the heartbeat write goes
// through the sync-event queue like a find.

#include "components/hardware/netvox/InstNetvox.h"

#include <array>

class CInstNetvoxPowerOutlet : public CInstNetvox {
public:
    static constexpr short kTypeId = 1038;
    CInstNetvoxPowerOutlet(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
        : CInstNetvox(typeId, engine, parent, x, y)
    {}

    CString GetName() override { return "Netvox Power Outlet"; }
    CString GetDescription() override { return "Switches a Netvox ZigBee mains outlet and reads its meter"; }
    bool R2L_GetBoolean(int id, short index) override;
    int R2L_GetInt(int id, short index) override;
    float R2L_GetFloat(int id, short index) override;

protected:
    bool HasCommands() const override { return true; }
    void RunCommand(const ZigBeeLibrary& zb, int id, short index) override;
    void ClearReadings() override;
    void ReadDevice() override;

private:
    bool m_on = false;
    int m_current = 0, m_voltage = 0, m_power = 0;
    float m_energy = 0.0f;
};

// The temperature and light sensors: report configuration on inputs 3 to 5.
class CInstNetvoxReportingSensor : public CInstNetvox {
protected:
    CInstNetvoxReportingSensor(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y, int cluster,
                               int dataType)
        : CInstNetvox(typeId, engine, parent, x, y), m_cluster(cluster), m_dataType(dataType)
    {}
    bool HasCommands() const override { return true; }
    // Any of inputs 3 to 5 configures the report with all three.
    void RunCommand(const ZigBeeLibrary& zb, int id, short index) override;

private:
    const int m_cluster;  // the measurement cluster of the ZigBee Cluster Library
    const int m_dataType; // the measured attribute's data type there
};

class CInstNetvoxTempSensor : public CInstNetvoxReportingSensor {
public:
    static constexpr short kTypeId = 1039;
    CInstNetvoxTempSensor(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "Netvox Temp Sensor"; }
    CString GetDescription() override { return "Temperature, humidity and ultraviolet of a Netvox ZigBee sensor"; }
    int R2L_GetInt(int id, short index) override;
    float R2L_GetFloat(int id, short index) override;

protected:
    void ClearReadings() override;
    void ReadDevice() override;

private:
    float m_temperature = 0.0f, m_humidity = 0.0f;
    int m_ultraViolet = 0;
};

class CInstNetvoxLightSensor : public CInstNetvoxReportingSensor {
public:
    static constexpr short kTypeId = 1041;
    CInstNetvoxLightSensor(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "Netvox Light Sensor"; }
    CString GetDescription() override { return "Brightness of a Netvox ZigBee light sensor"; }
    int R2L_GetInt(int id, short index) override;

protected:
    void ClearReadings() override;
    void ReadDevice() override;

private:
    int m_brightness = 0;
};

class CInstNetvoxAlarmSecurity : public CInstNetvox {
public:
    static constexpr short kTypeId = 1040;
    CInstNetvoxAlarmSecurity(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
        : CInstNetvox(typeId, engine, parent, x, y)
    {}

    CString GetName() override { return "Netvox Alarm Security"; }
    CString GetDescription() override { return "Zone type, alarms and heartbeat of a Netvox ZigBee alarm sensor"; }
    bool R2L_GetBoolean(int id, short index) override;
    int R2L_GetInt(int id, short index) override;
    CString R2L_GetString(int id, short index) override;
    // Kind 3 writes the heartbeat period; the others as the base.
    void HandleSyncEvent(SyncEvent* event) override;

protected:
    void ClearReadings() override;
    void ReadDevice() override;

private:
    CString m_zoneType = "Unknown";
    int m_heartBeat = 0;
    std::array<bool, 3> m_alarms{};
};
