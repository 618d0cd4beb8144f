#pragma once

// CInstEmacsysGSM (type 1005): text messages through the GSM modem of the
// USB I/O board whose number is on input 0 (linked to output 25 of
// CInstEmacsys, whose every tick arrives here as a trigger and runs one
// step of the receive, send and poll machines).
//
// Inputs: 0 board number, 1 message text, 2 phone number, 3 queue the
// message, 4 remove the oldest received message, 5 clear the received
// messages. Outputs: 0 status (0 no board, 1 board open, 2 modem ready),
// 1 signal (-1 until reported), 2 send state (0 idle, 1 sending, 2 failed,
// else the modem's status after a send), 3 messages waiting, 4 received
// texts, 5 their senders.
//
// Threads: the GUI thread only; the board's reader thread fills the
// device's answers, read here through snapshots.

#include "components/hardware/EmacsysUsbDevice.h"
#include "model/Inst.h"

#include <deque>

class CInstEmacsysGSM : public CInst {
public:
    static constexpr short kTypeId = 1005;

    CInstEmacsysGSM(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "Emacsys GSM"; }
    CString GetDescription() override { return "Sends and receives text messages through the USB board's modem"; }
    void Initialise() override;
    void OnInputLinksChanged(short index) override;
    bool IsInputActive(int index) override;
    int R2L_GetInt(int id, short index) override;
    StringArray* R2L_GetStringArray(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;

    void Step();

private:
    void SelectDevice(int id);
    int StatusOf() const;
    void ReceiveStep(const CEmacsysUsbDevice::State& state);
    void SendStep(const CEmacsysUsbDevice::State& state);
    void PollStep();
    void SetSendState(int state);
    void EndSend();

    CEmacsysUsbDevice* m_device = nullptr; // borrowed from EmacsysDeviceList; looked up on every trigger
    int m_lastSignal = 99;
    int m_sendState = 0;
    int m_status = 0;
    StringArray m_receivedTexts;
    StringArray m_receivedSenders;
    std::deque<CString> m_outgoingTexts;
    std::deque<CString> m_outgoingNumbers;
    int m_statusCounter = 0;
    int m_signalCounter = 0;
    int m_sendWait = 0;
    bool m_signalWasPending = false;
};
