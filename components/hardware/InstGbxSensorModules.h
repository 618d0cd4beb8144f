/*
 * Holds the last reading of each sensor and offers it on the outputs. The base calls OnClawData
 * when data is due, the class decodes it into its members, and the R2L getter for its value type
 * returns them. Five sensors derive from CInstGbxPairSensor, whose constructor flag tells the hub
 * whether the claw pair may be shared; RFID and speak-up derive from CInstGbxBase directly and
 * reserve nothing. ResetValues runs on detaching, before the outputs fire.
 */
#pragma once

// The Gbx sensor modules: acceleration, capacitive touch, rotation,
// proximity, RFID, speak-up and infrared temperature. They send nothing;
// they read their port's board data when the hub fires their claw. The
// sensors that need a claw pair (acceleration and rotation may share one)
// reserve their claw at the hub.

#include "components/hardware/InstGbxBase.h"

#include <array>

// The base of the sensors that reserve their claw.
class CInstGbxPairSensor : public CInstGbxBase {
public:
    // A successful call leaves a reservation at the hub; the base class frees it in AttachToHub
    // and in its destructor.
    bool CanAttach(CInstGrisbox& hub, int port) override;
    void ShowRefusedMessage() override;

protected:
    // Sharing takes two sharable sensors: true on claw 1 lets another true one onto claw 2, but
    // not a false one.
    CInstGbxPairSensor(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y, bool sharable)
        : CInstGbxBase(typeId, engine, parent, x, y), m_sharable(sharable)
    {}

private:
    bool m_sharable;
};

// Three axes, read as -1 to 1 on outputs 1 to 3. It can share its pair.
class CInstGbxAccel : public CInstGbxPairSensor {
public:
    static constexpr short kTypeId = 1083;
    CInstGbxAccel(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
        : CInstGbxPairSensor(typeId, engine, parent, x, y, true)
    {}
    CString GetName() override { return "Gbx Accel"; }
    CString GetDescription() override { return "An acceleration sensor module of the Grisbox board"; }
    // The hub sizes a record by this type: 7 means three bytes, the six digits that OnClawData
    // asks for.
    int GetModuleType() override { return 7; }
    void OnClawData(int id) override;
    float R2L_GetFloat(int id, short index) override;
    void ResetValues() override { m_raw = {}; }

private:
    // Unscaled bytes; R2L_GetFloat turns them into -1 to 1.
    std::array<int, 3> m_raw{};
};

// Two touch states on outputs 1 and 2 and a byte value on output 3. It needs the pair to itself.
class CInstGbxCapSense : public CInstGbxPairSensor {
public:
    static constexpr short kTypeId = 1077;
    CInstGbxCapSense(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
        : CInstGbxPairSensor(typeId, engine, parent, x, y, false)
    {}
    CString GetName() override { return "Gbx Cap Sense"; }
    CString GetDescription() override { return "A capacitive touch sensor module of the Grisbox board"; }
    int GetModuleType() override { return 2; }
    void OnClawData(int id) override;
    bool R2L_GetBoolean(int id, short index) override;
    int R2L_GetInt(int id, short index) override;
    void ResetValues() override;

private:
    // Element 0 is output 1.
    std::array<bool, 2> m_touch{};
    int m_value = 0;
};

// Three signed integers on outputs 1 to 3. Being sharable, it can sit beside an acceleration
// sensor.
class CInstGbxGyro : public CInstGbxPairSensor {
public:
    static constexpr short kTypeId = 1086;
    CInstGbxGyro(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
        : CInstGbxPairSensor(typeId, engine, parent, x, y, true)
    {}
    CString GetName() override { return "Gbx Gyro"; }
    CString GetDescription() override { return "A rotation sensor module of the Grisbox board"; }
    int GetModuleType() override { return 10; }
    void OnClawData(int id) override;
    int R2L_GetInt(int id, short index) override;
    void ResetValues() override { m_axes = {}; }

private:
    // Already decoded, so a reset reads as 0 on each axis.
    std::array<int, 3> m_axes{};
};

// One reading on output 1, on a logarithmic scale that starts at 0. It needs the pair to itself.
class CInstGbxProximity : public CInstGbxPairSensor {
public:
    static constexpr short kTypeId = 1082;
    CInstGbxProximity(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
        : CInstGbxPairSensor(typeId, engine, parent, x, y, false)
    {}
    CString GetName() override { return "Gbx Proximity"; }
    CString GetDescription() override { return "A proximity sensor module of the Grisbox board"; }
    int GetModuleType() override { return 4; }
    void OnClawData(int id) override;
    float R2L_GetFloat(int id, short index) override;
    void ResetValues() override { m_raw = 0; }

private:
    // The raw reading, kept at 0 or above; the logarithm is taken on reading.
    int m_raw = 0;
};

// Object temperature on output 1 and ambient on output 2, in the reverse order of the board data.
// It needs the pair to itself.
class CInstGbxTempIR : public CInstGbxPairSensor {
public:
    static constexpr short kTypeId = 1076;
    CInstGbxTempIR(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y)
        : CInstGbxPairSensor(typeId, engine, parent, x, y, false)
    {}
    CString GetName() override { return "Gbx Temp IR"; }
    CString GetDescription() override { return "An infrared temperature sensor module of the Grisbox board"; }
    int GetModuleType() override { return 5; }
    void OnClawData(int id) override;
    float R2L_GetFloat(int id, short index) override;
    void ResetValues() override { m_degrees = {}; }

private:
    std::array<float, 2> m_degrees{}; // outputs 1 and 2
};

// Offers the last tag as text on output 1, empty until one is read.
class CInstGbxRFID : public CInstGbxBase {
public:
    static constexpr short kTypeId = 1087;
    using CInstGbxBase::CInstGbxBase;
    CString GetName() override { return "Gbx RFID"; }
    CString GetDescription() override { return "An RFID reader module of the Grisbox board"; }
    int GetModuleType() override { return 11; }
    void OnClawData(int id) override;
    CString R2L_GetString(int /*id*/, short index) override { return index == 1 ? m_tag : CString(); }
    void ResetValues() override { m_tag.Empty(); }

private:
    // Eight hexadecimal digits, kept as the board sent them.
    CString m_tag;
};

// Every record counts: the hub reports each as changed.
class CInstGbxSpeakup : public CInstGbxBase {
public:
    static constexpr short kTypeId = 1084;
    using CInstGbxBase::CInstGbxBase;
    CString GetName() override { return "Gbx Speakup"; }
    CString GetDescription() override { return "A speak-up module of the Grisbox board"; }
    int GetModuleType() override { return 9; }
    void OnClawData(int id) override;
    // -1 means that no record has come yet, and also answers for the other outputs.
    int R2L_GetInt(int /*id*/, short index) override { return index == 1 ? m_value : -1; }
    void ResetValues() override { m_value = -1; }

private:
    int m_value = -1;
};
