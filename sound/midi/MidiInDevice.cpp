/*
 * Receives from one MIDI input through a system callback, which turns short and system-exclusive
 * input into CMidiMessage objects and passes them to the receiver under m_receiverLock.
 * System-exclusive buffers go round: QueueSysExBuffer prepares one and hands it over, the callback
 * collects its bytes, marks it returned, wakes the worker to delete it and queues a fresh one.
 * Both the callback and the worker act on m_state, so the state changes before the signal or
 * system call that depends on it. Open must come before StartReceiving.
 */
#include "sound/midi/MidiInDevice.h"

#include "platform/MessageBox.h"
#include "model/MidiMessage.h"
#include "sound/midi/MidiExceptions.h"
#include "sound/midi/MidiInReceiver.h"

#include <memory>
#include <new>

CMIDIInDevice::CMIDIInDevice() = default;

CMIDIInDevice::~CMIDIInDevice()
{
    try {
        // Close throws when midiInClose fails, and an exception leaving a destructor would end the
        // program.
        Close();
    } catch (const std::exception&) {
        // The device goes anyway.
    }
    m_headers.RemoveAll();
}

void CMIDIInDevice::SetReceiver(IMIDIInReceiver* receiver)
{
    // OnSystemMessage holds this lock during a delivery, and it is not recursive: a receiver must
    // not call SetReceiver or GetReceiver from inside one.
    std::lock_guard<std::mutex> lock(m_receiverLock);
    m_receiver = receiver;
}

IMIDIInReceiver* CMIDIInDevice::GetReceiver()
{
    std::lock_guard<std::mutex> lock(m_receiverLock);
    return m_receiver;
}

void CMIDIInDevice::Open(int deviceId)
{
    if (m_state != kClosed)
        Close();
    m_deviceId = deviceId;
    const MMRESULT result =
        midiInOpen(&m_device, static_cast<UINT>(deviceId), reinterpret_cast<DWORD_PTR>(&MidiInCallbackProc),
                   reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION);
    if (result != MMSYSERR_NOERROR) {
        m_device = nullptr;
        throw CMIDIInException(result);
    }
    // Set before the buffer is queued: if queuing throws, the device still counts as open and a
    // later Close releases the handle.
    m_state = kOpen;
    m_sysExInProgress.clear();
    QueueSysExBuffer(std::vector<char>(kSysExBufferSize));
}

void CMIDIInDevice::QueueSysExBuffer(std::vector<char> buffer)
{
    std::unique_ptr<MidiHeaderRecord> record;
    try {
        record = std::make_unique<MidiHeaderRecord>(m_device, std::move(buffer));
    } catch (const std::bad_alloc&) {
        throw CMIDIInMemFailure();
    }
    // Throwing here destroys the record, which was not queued yet, so the queue holds only headers
    // that were prepared.
    if (record->GetPrepareResult() != MMSYSERR_NOERROR)
        throw CMIDIInException(record->GetPrepareResult());
    // Queued before the system has it, so that its return finds it.
    MidiHeaderRecord* queued = record.get();
    m_headers.Append(std::move(record));
    const MMRESULT result = midiInAddBuffer(m_device, queued->GetHeader(), MidiHeaderRecord::kHeaderSize);
    if (result != MMSYSERR_NOERROR) {
        m_headers.Take(queued); // unprepared and deleted here
        throw CMIDIInException(result);
    }
}

void CMIDIInDevice::StartReceiving()
{
    if (m_state != kOpen)
        return;
    // Set before the worker and the input start: the worker's loop would end at once in any other
    // state, and the callback would ignore system-exclusive buffers.
    m_state = kReceiving;
    m_worker.Start(m_signal, m_headers, [this] { return m_state.load() == kReceiving; });
    const MMRESULT result = midiInStart(m_device);
    if (result != MMSYSERR_NOERROR) {
        // Undoes the start in this order: the worker sleeps without a time limit, so it needs the
        // changed state and then the signal, or Wait would not return.
        m_state = kOpen;
        m_signal.SetEvent();
        m_worker.Wait();
        throw CMIDIInException(result);
    }
}

void CMIDIInDevice::StopReceiving()
{
    if (m_state != kReceiving)
        return;
    m_state = kOpen;
    m_signal.SetEvent();
    if (!m_worker.Wait())
        AfxMessageBox("Thread failed1");
    // The reset gives back the buffers still queued. As the state is already kOpen, the callback
    // neither delivers them nor queues new ones, and RemoveAll can then unprepare them.
    midiInReset(m_device);
    m_headers.RemoveAll();
}

void CMIDIInDevice::Close()
{
    if (m_state == kReceiving)
        StopReceiving();
    if (m_state != kOpen)
        return;
    // Buffers the system still holds come back first, or it refuses to close.
    midiInReset(m_device);
    m_headers.RemoveAll();
    const MMRESULT result = midiInClose(m_device);
    // On failure the handle and the kOpen state stay as they are, so Close can be called again.
    if (result != MMSYSERR_NOERROR)
        throw CMIDIInException(result);
    m_device = nullptr;
    m_state = kClosed;
}

void CMIDIInDevice::MidiInCallbackProc(HMIDIIN /*device*/, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                                       DWORD_PTR /*param2*/)
{
    // The instance value is the this pointer given to midiInOpen, so the object must stay at its
    // address while the device is open.
    reinterpret_cast<CMIDIInDevice*>(instance)->OnSystemMessage(message, param1);
}

void CMIDIInDevice::OnSystemMessage(UINT message, DWORD_PTR param1)
{
    // The system's time stamp is not passed on. Nothing leaves this
    // function: it runs on the system's thread.
    std::lock_guard<std::mutex> lock(m_receiverLock);
    if (m_receiver == nullptr)
        return;
    switch (message) {
    case MIM_DATA: {
        const CMidiMessage received = CMidiMessage::FromShortMessage(static_cast<DWORD>(param1));
        m_receiver->ReceiveMidiFromDevice(m_deviceId, &received);
        break;
    }
    case MIM_ERROR: {
        const CMidiMessage received = CMidiMessage::FromShortMessage(static_cast<DWORD>(param1));
        m_receiver->ReceiveMidiErrorFromDevice(m_deviceId, &received);
        break;
    }
    case MIM_LONGDATA:
    case MIM_LONGERROR: {
        // Buffers that come back because of midiInReset arrive in state kOpen and stop here;
        // RemoveAll deletes their records.
        if (m_state != kReceiving)
            return;
        const auto* header = reinterpret_cast<const MIDIHDR*>(param1);
        std::vector<BYTE> sysEx;
        if (message == MIM_LONGERROR) {
            // A message cut short: it goes to the error side whole, and a
            // fresh buffer follows, so that later messages still arrive.
            const auto* bytes = reinterpret_cast<const BYTE*>(header->lpData);
            // Takes over the pieces collected so far, leaving the next message to start empty, and
            // adds the bytes of this last buffer.
            sysEx.swap(m_sysExInProgress);
            sysEx.insert(sysEx.end(), bytes, bytes + header->dwBytesRecorded);
            const CMidiMessage received(std::move(sysEx));
            m_receiver->ReceiveMidiErrorFromDevice(m_deviceId, &received);
        } else if (CollectSysEx(*header, sysEx)) {
            const CMidiMessage received(std::move(sysEx));
            m_receiver->ReceiveMidiFromDevice(m_deviceId, &received);
        }
        // Marked only after its bytes have been read, because the worker may delete the record as
        // soon as it is marked. The signal follows the mark, so that the woken worker finds it.
        m_headers.MarkReturned(header);
        m_signal.SetEvent();
        QueueNewBufferQuietly();
        break;
    }
    default: break;
    }
}

// Joins buffers until one ends in 0xF7, the end byte of a system-exclusive message. A message of
// 2500 bytes comes in pieces of 1000, 1000 and 500: the first two calls answer false, the third
// hands over all 2500. A total above 1048576 bytes is discarded.
bool CMIDIInDevice::CollectSysEx(const MIDIHDR& header, std::vector<BYTE>& sysEx)
{
    const auto* bytes = reinterpret_cast<const BYTE*>(header.lpData);
    const std::size_t count = header.dwBytesRecorded;
    if (m_sysExInProgress.size() + count > kMaxSysExLength) {
        m_sysExInProgress.clear(); // too long to be a message: dropped
        return false;
    }
    m_sysExInProgress.insert(m_sysExInProgress.end(), bytes, bytes + count);
    // A buffer can come back with no bytes, so emptiness is tested before back() is used.
    if (m_sysExInProgress.empty() || m_sysExInProgress.back() != 0xF7)
        return false; // more to come in the next buffer
    sysEx.swap(m_sysExInProgress);
    m_sysExInProgress.clear();
    return true;
}

void CMIDIInDevice::QueueNewBufferQuietly()
{
    try {
        QueueSysExBuffer(std::vector<char>(kSysExBufferSize));
    } catch (const std::exception&) {
        // No further system-exclusive input until the device is opened again.
    }
}
