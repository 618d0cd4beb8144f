#pragma once

// The Gbx modules that take commands: the 7-segment display, the 8x8 LED
// matrix, the buzzer, the digital I/O, the LED strip, the relay and the
// module of the internal port 5 (CInstGbxSegway). Each sends the command of
// an input on that input's trigger while attached; input 0 links to the
// hub (CInstGbxBase).

#include "components/hardware/InstGbxBase.h"

#include <array>

class CInstGbx7SegLED : public CInstGbxBase {
public:
    static constexpr short kTypeId = 1079;
    using CInstGbxBase::CInstGbxBase;
    CString GetName() override { return "Gbx 7 Seg LED"; }
    CString GetDescription() override { return "A 7-segment display module of the Grisbox board"; }
    int GetModuleType() override { return 0; }
    void L2R_TriggerId(int id, short index) override;
};

// Mode 1 shows one character, mode 2 eight bytes given as 16 hexadecimal
// digits, any other mode scrolls the text.
class CInstGbx8x8LED : public CInstGbxBase {
public:
    static constexpr short kTypeId = 1081;
    static constexpr int kMaxContent = 60;
    using CInstGbxBase::CInstGbxBase;
    CString GetName() override { return "Gbx 8 x 8 LED"; }
    CString GetDescription() override { return "An 8 by 8 LED matrix module of the Grisbox board"; }
    int GetModuleType() override { return 3; }
    void OnAttached() override {}
    void L2R_TriggerId(int id, short index) override;
};

// One buzzer per board: it takes the board's exclusive claim, and on
// revision-0 boards only claws 3 and 4 carry it.
class CInstGbxBuzzer : public CInstGbxBase {
public:
    static constexpr short kTypeId = 1080;
    static constexpr int kMinTone = 50, kMaxBeep = 49;
    using CInstGbxBase::CInstGbxBase;
    CString GetName() override { return "Gbx Buzzer"; }
    CString GetDescription() override { return "A buzzer module of the Grisbox board"; }
    int GetModuleType() override { return 1; }
    bool CanAttach(CInstGrisbox& hub, int port) override;
    void L2R_TriggerId(int id, short index) override;
    void OnAttached() override;
    void OnLeftClaw(CInstGrisbox* oldHub, int oldClawIndex) override;
    void OnClawData(int id) override;
    bool R2L_GetBoolean(int id, short index) override;
    void ResetValues() override { m_sounding = false; }
    void ShowRefusedMessage() override;

private:
    void SetSounding(bool sounding, int id);

    bool m_sounding = false;
    bool m_claimFailed = false;
};

class CInstGbxDigitalIO : public CInstGbxBase {
public:
    static constexpr short kTypeId = 1075;
    using CInstGbxBase::CInstGbxBase;
    CString GetName() override { return "Gbx Digital IO"; }
    CString GetDescription() override { return "A digital input and output module of the Grisbox board"; }
    int GetModuleType() override { return 8; }
    void L2R_TriggerId(int id, short index) override;
    void OnClawData(int id) override;
    bool R2L_GetBoolean(int id, short index) override;
    void ResetValues() override { m_inputs = {}; }

private:
    std::array<bool, 3> m_inputs{};
};

class CInstGbxLEDStrip : public CInstGbxBase {
public:
    static constexpr short kTypeId = 1089;
    using CInstGbxBase::CInstGbxBase;
    CString GetName() override { return "Gbx LED Strip"; }
    CString GetDescription() override { return "An LED strip module of the Grisbox board"; }
    int GetModuleType() override { return 13; }
    void OnAttached() override {}
    void L2R_TriggerId(int id, short index) override;
};

class CInstGbxRelay : public CInstGbxBase {
public:
    static constexpr short kTypeId = 1078;
    using CInstGbxBase::CInstGbxBase;
    CString GetName() override { return "Gbx Relay"; }
    CString GetDescription() override { return "A relay module of the Grisbox board"; }
    int GetModuleType() override { return 6; }
    void L2R_TriggerId(int id, short index) override;
};

// The module of the internal port: input 0 links to the hub's status
// output. Inputs 1 to 10 are kept (clamped); a trigger on 11, 12 or 13
// sends values 8 and 10.
class CInstGbxSegway : public CInstGbxBase {
public:
    static constexpr short kTypeId = 1088;
    static constexpr int kValueCount = 10;
    using CInstGbxBase::CInstGbxBase;
    CString GetName() override { return "Gbx Segway"; }
    CString GetDescription() override { return "The internal module of the Grisbox board"; }
    int GetModuleType() override { return 12; }
    void L2R_TriggerId(int id, short index) override;
    void OnAttached() override;
    void OnClawData(int id) override;
    float R2L_GetFloat(int id, short index) override;
    void ResetValues() override;

private:
    std::array<float, kValueCount> m_values{}; // inputs 1 to 10
    float m_output = 0.0f;
};
