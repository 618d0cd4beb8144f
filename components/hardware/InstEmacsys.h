#pragma once

// CInstEmacsys (type 604): opens the USB I/O board, sets its 16 digital
// outputs from inputs 1 to 16 and shows its 16 digital and 8 analog inputs,
// exchanged on every 10 ms tick, and publishes the board's number for the
// GSM component (CInstEmacsysGSM), which its every tick steps.
//
// Inputs: 0 open, 1 to 16 digital outputs (bits 0 to 15 of the mask).
// Outputs: 0 connected, 1 to 16 digital inputs, 17 to 24 analog inputs,
// 25 board number (fired every tick while connected, once when lost).
//
// Threads: the GUI thread; the device's reader thread fills its answers.
// The board number is the board's place in EmacsysDeviceList plus one,
// taken afresh every tick, so that the boards after a removed one keep
// numbers that lead to them.

#include "components/hardware/EmacsysUsbDevice.h"
#include "components/hardware/InstIOComponentBases.h"

class CInstEmacsys : public CInstIOComponentTickerBase {
public:
    static constexpr short kTypeId = 604;

    CInstEmacsys(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstEmacsys() override;

    CString GetName() override { return "Emacsys"; }
    CString GetDescription() override { return "Digital and analog I/O and GSM text messages over a USB board"; }
    void OnRemoved() override;
    void Initialise() override;
    bool IsInputActive(int index) override;
    bool R2L_GetBoolean(int id, short index) override;
    int R2L_GetInt(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;
    void OnTick() override;

    void Open();
    CEmacsysUsbDevice& GetDevice() { return m_device; }

private:
    void LeaveList();
    int ListedNumber() const;

    CEmacsysUsbDevice m_device;
    bool m_connected = false;
    int m_boardNumber = 0;
    std::array<BYTE, 16> m_digital{};
    std::array<int, 8> m_analog{};
    std::uint16_t m_mask = 0;
};
