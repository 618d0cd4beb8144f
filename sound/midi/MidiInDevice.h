#pragma once

// CMIDIInDevice: one of the system's MIDI inputs, opened by device id. It
// keeps one 1000-byte buffer queued for system-exclusive input, hands every
// message to its receiver on the system's delivery thread, and retires the
// buffers the system gives back on a worker thread of its own.
//
// States: closed -> Open -> open -> StartReceiving -> receiving ->
// StopReceiving -> open -> Close -> closed. The failing system calls throw
// CMIDIInException with the system's text.
//
// Threads: the thread that opens, starts, stops and closes the device (the
// GUI thread) writes the state; the callback and the worker read it. The
// receiver is changed and used under a lock of its own, so that once
// SetReceiver returns no callback delivers to the old one any more.

#include "platform/MidiSystem.h"
#include "platform/Sync.h"
#include "sound/midi/MidiHeaderQueue.h"

#include <atomic>
#include <mutex>
#include <vector>

class IMIDIInReceiver;

class CMIDIInDevice {
public:
    enum State : int { kClosed = 0, kOpen = 1, kReceiving = 2 };
    static constexpr int kSysExBufferSize = 1000;
    // A system-exclusive message that grows past this over several buffers
    // is dropped.
    static constexpr std::size_t kMaxSysExLength = 1 << 20;

    CMIDIInDevice();
    // Closes the device; errors are ignored.
    ~CMIDIInDevice();
    CMIDIInDevice(const CMIDIInDevice&) = delete;
    CMIDIInDevice& operator=(const CMIDIInDevice&) = delete;

    // Waits for a delivery to the old receiver in progress.
    void SetReceiver(IMIDIInReceiver* receiver);
    IMIDIInReceiver* GetReceiver();

    // Closes first when open; then opens the device and queues a buffer.
    void Open(int deviceId);
    // Hands the system a buffer for system-exclusive input.
    void QueueSysExBuffer(std::vector<char> buffer);
    void StartReceiving();
    void StopReceiving();
    void Close();

    int GetState() const { return m_state.load(); }
    int GetDeviceId() const { return m_deviceId; }
    std::size_t GetQueuedHeaderCount() const { return m_headers.GetCount(); }

private:
    static void MidiInCallbackProc(HMIDIIN device, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                                   DWORD_PTR param2);
    void OnSystemMessage(UINT message, DWORD_PTR param1);
    // A returned header: its bytes join the message in progress; true, with
    // the whole message in sysEx, once they end it.
    bool CollectSysEx(const MIDIHDR& header, std::vector<BYTE>& sysEx);
    void QueueNewBufferQuietly();

    HMIDIIN m_device = nullptr;
    CEvent m_signal{FALSE, FALSE}; // auto-reset: wakes the worker
    MidiHeaderWorker m_worker;
    std::mutex m_receiverLock;
    IMIDIInReceiver* m_receiver = nullptr; // borrowed; under m_receiverLock
    MidiHeaderQueue m_headers;
    int m_deviceId = -1;
    std::atomic<int> m_state{kClosed};
    std::vector<BYTE> m_sysExInProgress; // on the delivery thread: the pieces of a long message
};
