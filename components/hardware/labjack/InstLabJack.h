#pragma once

// The LabJack U3 components: CInstLabJack (type 1013) for the U3 whose
// lines 0 to 3 are analog-only, CInstLabJackLV (1014) for the U3 whose 20
// lines are all flexible. Each owns a CLabJackDevice, opens it on input 0,
// configures its lines and timers from texts when their triggers fire,
// and polls it every 10 ms tick, firing each output whose value changed.
//
// Inputs: 0 open, 1 address, 2 line configuration, 3 apply it, 4 timer pin
// offset, 5 timer configuration, 6 counters, 7 apply them, 8 reset
// selector, 9 and 10 DAC volts, 11 on: the value of each line with pins
// while the line is a digital output.
// Outputs: 0 connected, 1 temperature (degrees Celsius), 2 + n: line n.
// The pin that a line's role leaves idle turns grey (DeviceLinePins.h)
// and is covered in the drawing.
//
// Threads: ticks and Initialise on the GUI thread; triggers and pulls on
// the thread that delivers them. Saves nothing beyond its record.

#include "components/hardware/InstIOComponentBases.h"
#include "components/hardware/labjack/LabJackDevice.h"

class CInstLabJack : public CInstIOComponentTickerBase {
public:
    static constexpr short kTypeId = 1013;

    CInstLabJack(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override;
    CString GetDescription() override;
    void OnRemoved() override;
    void Initialise() override;
    DWORD GetRequiredDlls() override { return rdLabJack; }
    bool IsInputActive(int index) override;
    void DrawAt(Gdiplus::Graphics& g, const PointF& position, float zoom, int value) override;
    bool R2L_GetBoolean(int id, short index) override;
    int R2L_GetInt(int id, short index) override;
    float R2L_GetFloat(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;
    void OnTick() override;

    bool OpenDevice();
    void ApplyLineConfig(const CString& text);
    void ApplyTimerConfig(const CString& text, int counters, int pinOffset);
    CLabJackDevice& GetDevice() { return m_device; }
    // What DrawAt draws over the body (DeviceLineMarks.h): in each line's
    // row a box over the pin its role leaves idle, or for a timer or
    // counter line a box over its input pin and a tab naming it at its
    // output; and the line numbers, lines 0 to 3 of the U3 with analog-only
    // lines in the rows of their outputs.
    void DrawLineMarks(Gdiplus::Graphics& g, const PointF& position, float zoom);

protected:
    // fixedAnalog: lines 0 to 3 have output pins only (AIN0 to AIN3).
    CInstLabJack(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y, bool fixedAnalog);

private:
    int FirstLineWithPins() const { return m_device.IsFixedAnalog() ? 4 : 0; }
    int InputOfLine(int line) const { return kFirstLineInput + line - FirstLineWithPins(); }
    int LastInput() const { return InputOfLine(CLabJackDevice::kLineCount - 1); }
    void RetypeLine(int line);
    void PollDevice();

    static constexpr int kFirstLineInput = 11;
    static constexpr int kFirstLineOutput = 2;

    CLabJackDevice m_device;
    bool m_connected = false;
    std::array<bool, CLabJackDevice::kLineCount> m_lastDigital{};
    std::array<float, CLabJackDevice::kLineCount> m_lastAnalog{};
    std::array<int, 4> m_lastTimerCounter{};
    float m_lastTemperature = 0.0f;
};

class CInstLabJackLV : public CInstLabJack {
public:
    static constexpr short kTypeId = 1014;

    CInstLabJackLV(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override;
    CString GetDescription() override;
};
