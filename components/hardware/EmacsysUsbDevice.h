#pragma once

// CEmacsysUsbDevice: the USB I/O board (16 digital outputs and inputs, 8
// analog inputs and a GSM modem) behind one HID device with hardware id
// vid_04d8&pid_fd37&rev_1000. Requests and answers are 65-byte reports
// (report id 0, then text and bytes); one request is outstanding at a
// time, granted by BeginRequest, and a request that gets no answer is
// given up after a number of steps, which frees the board for the others.
//
// Threads: the reader thread handles the answers; the GUI thread (the
// board component's tick and the GSM component's steps) asks. Both meet
// under m_lock, which is never held while a report is written or read.
//
// EmacsysDeviceList: the open boards of the process, GUI thread only; a
// board's number is its place in the list plus one.

#include "platform/CString.h"
#include "platform/HidLibrary.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The kinds of request that BeginRequest arbitrates.
enum EmacsysRequestKind { erIo = 1, erStatus = 2, erSignal = 3, erSending = 4, erReceiving = 5 };

class CEmacsysUsbDevice {
public:
    static constexpr int kReportSize = 65;
    static constexpr const char* kHardwareId = "vid_04d8&pid_fd37&rev_1000";
    static constexpr int kMaxMessageLength = 160;
    static constexpr int kChunkLength = 50;

    CEmacsysUsbDevice() = default;
    ~CEmacsysUsbDevice() { Close(); }
    CEmacsysUsbDevice(const CEmacsysUsbDevice&) = delete;
    CEmacsysUsbDevice& operator=(const CEmacsysUsbDevice&) = delete;

    bool Open();
    void Close();
    bool BeginRequest(int kind);
    void SendOutputs(std::uint16_t mask);

    // The requests of the GSM component's steps.
    void RequestSignal();
    void RequestStatus();
    void BeginSend();
    void StartSend(const CString& text, const CString& number);
    void SendNextChunk();
    void Commit();
    void ReadPage();
    void ReadSender();
    void Acknowledge();

    // A snapshot of what the answers left, taken under the lock.
    struct State {
        bool open = false;
        bool failed = false;
        int signal = 99;
        bool modemReady = false;
        int modemStatus = 0;
        bool messageWaiting = false;
        int page = 0;
        int chunk = 0;
        CString messageText;
        CString sender;
        bool textPending = false;
        int sendPhase = 0;
        int receivePhase = 0;
        bool statusPending = false;
        bool signalPending = false;
        bool ioPending = false;
        int busyCount = 0;
        int lastKind = 0;
        std::array<BYTE, 16> digital{};
        std::array<std::uint16_t, 8> analog{};
    };
    State GetState();
    bool IsOpen() const { return m_open; }
    void SetSendPhase(int phase);
    void SetReceivePhase(int phase);
    void ClearMessageText();

private:
    void ReaderLoop();
    void HandleAnswer(const std::array<BYTE, kReportSize>& report);
    // Writes the request bytes after the report id; false when it failed.
    bool Write(const std::string& request);

    hid_device* m_device = nullptr;
    std::thread m_reader;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_open{false};

    std::mutex m_lock; // guards m_state and m_pendingText
    State m_state;
    CString m_pendingText;
};

std::vector<CEmacsysUsbDevice*>& EmacsysDeviceList();
