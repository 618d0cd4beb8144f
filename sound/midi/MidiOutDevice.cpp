/*
 * Sends to one MIDI output: short messages directly, system-exclusive ones through a prepared
 * header that stays queued until the system reports it done. The callback then marks the header
 * and signals, and the worker deletes the record. Open and the destructor both go through Shut,
 * which joins the worker before the handle is closed.
 */
#include "sound/midi/MidiOutDevice.h"

#include "model/MidiMessage.h"
#include "sound/midi/MidiExceptions.h"

#include <memory>
#include <new>

CMIDIOutDevice::~CMIDIOutDevice()
{
    Shut();
    m_headers.RemoveAll();
}

void CMIDIOutDevice::Shut()
{
    if (m_state != kOpen)
        return;
    // The state must change before the signal: a worker woken while it still read kOpen would go
    // back to sleep, and Wait would not return.
    m_state = kClosed;
    m_signal.SetEvent();
    m_worker.Wait();
    m_headers.RemoveAll();
    midiOutClose(m_device);
    m_device = nullptr;
}

void CMIDIOutDevice::Open(int deviceId)
{
    Shut();
    m_deviceId = deviceId;
    const MMRESULT result =
        midiOutOpen(&m_device, static_cast<UINT>(deviceId), reinterpret_cast<DWORD_PTR>(&MidiOutCallbackProc),
                    reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION);
    if (result != MMSYSERR_NOERROR) {
        m_device = nullptr;
        m_signal.SetEvent();
        throw CMIDIOutException(result);
    }
    // Set before the worker starts, since its loop runs only while the state is kOpen.
    m_state = kOpen;
    m_worker.Start(m_signal, m_headers, [this] { return m_state.load() == kOpen; });
}

void CMIDIOutDevice::Send(const CMidiMessage* message)
{
    if (m_state != kOpen || message == nullptr)
        return;
    // The status and the bytes together choose the path: status 0x90 without bytes goes out short,
    // status 0 with bytes goes out long, and 0x90 with bytes is dropped by the next test.
    if (message->m_status != 0 && !message->HasSysEx()) {
        const MMRESULT result = midiOutShortMsg(m_device, message->GetShortMessage());
        if (result != MMSYSERR_NOERROR)
            throw CMIDIOutException(result);
        return;
    }
    if (message->m_status != 0 || !message->HasSysEx())
        return;
    std::unique_ptr<MidiHeaderRecord> record;
    try {
        record = std::make_unique<MidiHeaderRecord>(
            m_device, std::vector<char>(message->m_sysEx.begin(), message->m_sysEx.end()));
    } catch (const std::bad_alloc&) {
        throw CMIDIOutMemFailure();
    }
    if (record->GetPrepareResult() != MMSYSERR_NOERROR)
        throw CMIDIOutException(record->GetPrepareResult());
    // Queued before it is sent: the system may be done with it before
    // midiOutLongMsg returns, and its return must find it.
    MidiHeaderRecord* queued = record.get();
    m_headers.Append(std::move(record));
    const MMRESULT result = midiOutLongMsg(m_device, queued->GetHeader(), MidiHeaderRecord::kHeaderSize);
    if (result != MMSYSERR_NOERROR) {
        // A refused header gets no completion callback, so it is taken out here; left unmarked, it
        // would keep every later record from being retired.
        m_headers.Take(queued);
        throw CMIDIOutException(result);
    }
}

void CMIDIOutDevice::MidiOutCallbackProc(HMIDIOUT /*device*/, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                                         DWORD_PTR /*param2*/)
{
    if (message != MOM_DONE)
        return;
    auto* device = reinterpret_cast<CMIDIOutDevice*>(instance);
    device->m_headers.MarkReturned(reinterpret_cast<const MIDIHDR*>(param1));
    device->m_signal.SetEvent();
}
