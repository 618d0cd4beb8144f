#pragma once

// CInstGrisbox (type 1074): the hub of the Grisbox I/O board, reached as a
// HID device or, when input 1 names "COMn", over the board's Bluetooth
// serial link through a serial port component that the hub owns. Hub and
// board exchange messages of a "#" byte, a letter and a binary payload,
// held here as hexadecimal text. The hub shows the board's inputs, sends
// its own inputs as commands, and offers four claws and the internal port
// 5 to the module components (CInstGbxBase), which find it in
// GrisboxHubList by the port ids on its claw outputs.
//
// Inputs: 0 reconnect, 1 board selection (empty: the first board; one
// character: the board's ordinal; "COMn": serial port n; else a board id),
// 2 to 5 digital outputs, 6 to 13 channel values, 14 level.
// Outputs: 0 connected, 1 status text (as an integer: the internal port's
// id), 2 to 5 digital inputs, 6 to 9 analog values, 10 to 13 flags (out 10
// as an integer: the fifth analog value), 14 spacer, 15 to 18 claw ids.
//
// Threads: everything runs on the GUI thread, in the 10 ms tick, triggers,
// pulls and the serial component's received texts (sync events). The HID
// device's reader thread shares only the device's own locked fields.
// GrisboxHubList is touched on the GUI thread only.

#include "components/hardware/InstComPortString.h"
#include "components/hardware/InstHID.h"
#include "model/HitRecord.h"

#include <array>
#include <deque>
#include <memory>
#include <vector>

class CInstGrisbox;

// The hubs that exchange with a board, at the position of their number
// less one; a hub that leaves frees its place (null) so that the numbers
// of the others keep leading to them, and the next to join takes the first
// free place.
std::vector<CInstGrisbox*>& GrisboxHubList();

class CInstGrisbox : public CInstHID, public ISerialDataReceiver {
public:
    static constexpr short kTypeId = 1074;
    static constexpr int kClawCount = 4;
    static constexpr int kPortCount = 5; // the claws and the internal port
    static constexpr int kInternalPort = 5;
    static constexpr int kHidSilentTicks = 50;
    static constexpr int kSerialSilentTicks = 200;
    static constexpr int kResendDelayTicks = 350;
    static constexpr int kSerialFlushDelayTicks = 50;
    static constexpr int kSerialSendEveryTicks = 4;
    static constexpr int kSerialBaudRate = 115200;

    enum class Link { Hid, Serial };

    CInstGrisbox(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstGrisbox() override;

    CString GetName() override { return "Grisbox"; }
    CString GetDescription() override { return "Hub of the Grisbox I/O board and its plug-in modules"; }
    void OnRemoved() override;
    void Initialise() override;
    void OnInputLinksChanged(short index) override;
    void OnOutputLinksChanged(short index) override;
    bool IsInputActive(int index) override;
    void DrawAt(Gdiplus::Graphics& g, const PointF& position, float zoom, int value) override;
    void OnItemClick(CViewMouseEvent& event) override;
    CHitRecord* HitTestItem(const PointF& point) override;
    bool R2L_GetBoolean(int id, short index) override;
    int R2L_GetInt(int id, short index) override;
    CString R2L_GetString(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;
    void OnTick() override;

    void Close() override;
    void OnReceived(const CString& text) override;
    bool Send(const CString& text) override;
    void OnDisconnected() override;
    void Unqueue(const CString& text) override;
    bool IsConnected() override;
    CString GetReceived() override;
    void OnConnectedTick() override;

    void OnSerialData(const CString& text) override;

    // ---- Offered to the modules ----------------------------------------
    // Port index 0 to 4 (claws 1 to 4, the internal port).
    CString GetClawData(int index) const;
    // Claws pair as {1, 2} and {3, 4}: a claw is refused while the other
    // of its pair is held, unless both holds are sharable.
    bool ReserveClaw(int claw, bool sharable);
    void FreeClaw(int claw);
    bool ClaimExclusive(int claw);
    bool ReleaseExclusive(int claw);
    void QueueModuleMessage(const CString& text);
    int GetRevision() const { return m_revision; }
    int GetHubNumber() const { return m_hubNumber; }
    // (port × 2^24) + hub number; the low 16 bits are 0 outside the list.
    int GetPortId(int port) const { return (port << 24) + m_hubNumber; }

    // ---- Inspection -------------------------------------------------------
    Link GetLink() const { return m_link; }
    int GetAttention() const { return m_attention; }
    int GetIdleTicks() const { return m_idleTicks; }
    bool IsClawUsed(int claw) const;
    CInstComPortString& GetSerialPort() { return *m_serialPort; }

private:
    void ConnectBoard();
    void DisconnectBoard();
    void Reconnect();
    void ConnectHid(const CString& selection);
    void StartExchange();
    void LeaveHubList();
    void CheckAlive();
    void FlushModuleMessages();
    void SendChannelBatch(int id);
    int Level(int id);
    void FireClaws(int id);
    CString StatusText();

    void ParseB(int value, int id);
    void ParseD(int value, int id);

    std::unique_ptr<CInstComPortString> m_serialPort;
    int m_hubNumber = 0;
    Link m_link = Link::Hid;
    CString m_moduleMessages;
    int m_digitalOutputs = 0;
    std::array<bool, 4> m_boardInputs{};
    std::array<bool, 5> m_boardFlags{};
    std::array<int, 5> m_analog{};
    std::array<CString, kPortCount> m_clawData;
    std::array<int, kPortCount> m_clawTypes{-1, -1, -1, -1, -1};
    int m_lastBatchId = 0;
    CString m_boardId;
    bool m_outputLinksChanged = false;
    int m_idleTicks = 0;
    int m_attention = 0;
    int m_major = 0, m_minor = 0, m_clawsSupported = 0, m_revision = -1;
    int m_lastReceiveCount = 0;
    std::array<bool, kClawCount> m_clawUsed{};
    std::array<bool, kClawCount> m_clawSharable{};
    int m_exclusiveOwner = -1;
    bool m_resendPending = false;
    int m_resendCountdown = 0;
    int m_serialPortNumber = -1;
    std::deque<CString> m_serialSendQueue;
    bool m_exchangeStarted = false;
    bool m_flushEnabled = false;
    int m_sendTicks = 0;
    int m_flushTicks = 0;
    CString m_serialReceived;
    int m_serialReceiveCount = 0;
    CHitRecord m_hit;
};
