#pragma once

// CMIDIOutDevice: one of the system's MIDI outputs, opened by device id.
// Short messages go out at once; a system-exclusive message goes out from a
// copy of its bytes that a queued header owns until the system is done with
// it and the device's worker thread retires it.
//
// States: closed -> Open -> open -> (destructor or a new Open) -> closed.
// The failing system calls throw CMIDIOutException with the system's text.

#include "platform/MidiSystem.h"
#include "platform/Sync.h"
#include "sound/midi/MidiHeaderQueue.h"

#include <atomic>

class CMidiMessage;

class CMIDIOutDevice {
public:
    enum State : int { kClosed = 0, kOpen = 1 };

    CMIDIOutDevice() = default;
    ~CMIDIOutDevice();
    CMIDIOutDevice(const CMIDIOutDevice&) = delete;
    CMIDIOutDevice& operator=(const CMIDIOutDevice&) = delete;

    // Closes first when open.
    void Open(int deviceId);
    // A short message (a status and no system-exclusive bytes) or a
    // system-exclusive one (status 0 with bytes); anything else is not
    // sent. Nothing happens unless the device is open.
    void Send(const CMidiMessage* message);

    int GetState() const { return m_state.load(); }
    int GetDeviceId() const { return m_deviceId; }
    std::size_t GetQueuedHeaderCount() const { return m_headers.GetCount(); }

private:
    static void MidiOutCallbackProc(HMIDIOUT device, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                                    DWORD_PTR param2);
    void Shut();

    HMIDIOUT m_device = nullptr;
    CEvent m_signal{FALSE, FALSE}; // auto-reset: wakes the worker
    MidiHeaderWorker m_worker;
    MidiHeaderQueue m_headers;
    int m_deviceId = -1;
    std::atomic<int> m_state{kClosed};
};
