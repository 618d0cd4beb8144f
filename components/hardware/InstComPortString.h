#pragma once

// CInstComPortString (type 586): opens serial port COMn (n on input 0; the
// device it stands for: ComPortDevicePath), sets its line from inputs 1 to
// 4, sends the text of input 7 as it is or written in hexadecimal, and
// offers what arrives, gathered up to an end-of-message byte, on output 1,
// with an optional log of everything it does on output 3.
//
// Inputs: 0 port number, 1 baud rate (9600 unlinked), 2 stop bits (0 one,
// 1 one and a half, 2 two), 3 parity (0 none, 1 odd, 2 even, 3 mark, 4
// space), 4 data bits (8 unlinked), 5 open, 6 close, 7 text, 8 end-of-
// message byte (0 unlinked, -1 delivers every byte alone), 9 send, 10 hex
// mode, 11 log on, 12 clear the log, 13 no terminating zero, 14 refresh
// the port list, 15 empty the send queue. Outputs: 0 open, 1 received,
// 2 sent, 3 log, 4 port numbers, 5 connecting, 6 bytes queued.
//
// Threads: the GUI thread runs the triggers, the sync events and Close. A
// short connect thread opens the port and posts the result; while the port
// is open one I/O thread reads a byte and writes at most one queued text
// per loop, and reaches the outputs only through posted events; received
// texts wait in a bounded queue that one posted event empties. The
// attempt record (with the port lock) is shared with connect threads, so a
// thread that outlives its component finds the lock alive and its flag
// clear.

#include "components/hardware/InstIOComponentBases.h"
#include "components/hardware/SerialFraming.h"
#include "engine/BoundedLog.h"
#include "engine/DroppingTextQueue.h"
#include "platform/SerialPort.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Takes the received texts of a serial port component that another
// component owns (the board hub); called on the GUI thread in place of
// output 1 firing.
class ISerialDataReceiver {
public:
    virtual void OnSerialData(const CString& text) = 0;

protected:
    ~ISerialDataReceiver() = default;
};

class CInstComPortString : public CInstComPortBase {
public:
    static constexpr short kTypeId = 586;
    // A received text is handed on once it is this long even without its
    // end-of-message byte, so a line that never ends cannot fill memory.
    static constexpr int kMaxReceivedLength = CSerialFraming::kMaxTextLength;
    // The log keeps its newest lines up to this length.
    static constexpr int kMaxLogLength = 1 << 20;
    // Received texts that wait for the GUI thread, at most this many and
    // this long together: past either, the oldest are dropped and counted
    // (in the log and GetDroppedCount).
    static constexpr std::size_t kMaxWaitingTexts = 4096;
    static constexpr std::size_t kMaxWaitingBytes = 4u << 20;

    CInstComPortString(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstComPortString() override;

    CString GetName() override { return "Com Port String"; }
    CString GetDescription() override { return "Sends and receives text and bytes over a serial port"; }
    void OnRemoved() override;
    void Initialise() override;
    bool IsInputActive(int index) override;
    bool R2L_GetBoolean(int id, short index) override;
    int R2L_GetInt(int id, short index) override;
    CString R2L_GetString(int id, short index) override;
    IntArray* R2L_GetIntArray(int id, short index) override;
    void L2R_TriggerId(int id, short index) override;
    void HandleSyncEvent(SyncEvent* event) override;

    // Called by the I/O thread, one of each per loop.
    virtual bool WriteText(const CString& text);
    virtual void ReadByte();

    void Connect(int number);
    void Close();
    void QueueSend(const CString& text);
    void ClearSendQueue();
    void UpdateTerminator();
    void UpdateLogEnabled();
    bool IsOpen() const { return m_open; }
    bool IsConnecting() const { return m_connecting; }
    void SetDefaultBaudRate(int baud) { m_defaultBaud = baud; }
    void SetHexMode(bool hex) { m_hexMode = hex; }
    // The receiver is borrowed: its owner clears it before it goes.
    void SetDataReceiver(ISerialDataReceiver* receiver) { m_receiver = receiver; }
    int GetLoopCount() const { return m_loopCount; }
    // Received texts dropped since the component was made (those still to
    // be logged too).
    std::size_t GetDroppedCount() const { return m_droppedCount + m_waiting.GetDropped(); }

    // The record that connect threads share with the component.
    struct Attempt {
        std::mutex portLock; // guards the fields below
        bool alive = true;
        int generation = 0;
        HCOMPORT port = nullptr;
        int portNumber = 0; // -1 after a close, 0 before the first open
    };

protected:
    // Each received text, in order, on the GUI thread.
    virtual void OnReceived(const CString& text);

private:
    static void ConnectThread(std::shared_ptr<Attempt> attempt, CSyncTarget* target, int number);
    void Configure();
    void IoThread(HCOMPORT port, int generation);
    void AppendLog(const CString& message, bool fire = true);
    void PostLog(const CString& message);
    void DeliverReceived(const CString& text);
    void TakeReceived();
    bool IsLinked(int input) const;
    struct ClosedPort {
        bool held = false; // a port was open
        bool closed = false;
        int number = 0;
    };
    ClosedPort ClosePort();

    std::shared_ptr<Attempt> m_attempt = std::make_shared<Attempt>();

    std::mutex m_queueLock; // guards m_sendQueue and m_queuedBytes
    std::vector<CString> m_sendQueue;
    int m_queuedBytes = 0;

    std::thread m_ioThread; // runs exactly while the port is open
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_loopCount{0};

    // Set on the GUI thread, read by the I/O thread.
    std::atomic<bool> m_logOn{true};
    std::atomic<bool> m_hexMode{false};
    std::atomic<bool> m_framing{true};
    std::atomic<int> m_terminator{0};
    std::atomic<bool> m_noTerminatingZero{false};

    // The I/O thread's alone: bytes read ahead, and those gathered until
    // the end-of-message byte.
    std::vector<unsigned char> m_readAhead;
    std::size_t m_readAt = 0;
    CSerialFraming m_framingState;
    HCOMPORT m_ioPort = nullptr;

    ISerialDataReceiver* m_receiver = nullptr; // borrowed
    bool m_open = false;
    bool m_connecting = false;
    int m_defaultBaud = 9600;
    CString m_lastReceived;
    CDroppingTextQueue m_waiting{kMaxWaitingTexts, kMaxWaitingBytes};
    std::size_t m_droppedCount = 0;
    CBoundedLog m_log{kMaxLogLength};
    IntArray m_portList;
};
