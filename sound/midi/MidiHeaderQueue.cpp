/*
 * Keeps each MIDI header and the bytes it points to alive while the system may use them. A record
 * is prepared when made, appended to the queue, marked by the device callback through its header's
 * address, and finally destroyed by the worker thread, which unprepares it. Marking and retiring
 * meet under the queue's critical section, while the device's event wakes the worker.
 */
#include "sound/midi/MidiHeaderQueue.h"

#include <algorithm>
#include <utility>

MidiHeaderRecord::MidiHeaderRecord(HMIDIIN device, std::vector<char> bytes) : m_input(device), m_bytes(std::move(bytes))
{
    Prepare();
}

MidiHeaderRecord::MidiHeaderRecord(HMIDIOUT device, std::vector<char> bytes)
    : m_output(device), m_bytes(std::move(bytes))
{
    Prepare();
}

void MidiHeaderRecord::Prepare()
{
    // The header points into m_bytes, so the vector must not grow or be replaced while the header
    // is in use.
    m_header.lpData = m_bytes.data();
    m_header.dwBufferLength = static_cast<DWORD>(m_bytes.size());
    m_header.dwFlags = 0;
    m_prepareResult = m_input ? midiInPrepareHeader(m_input, &m_header, kHeaderSize)
                              : midiOutPrepareHeader(m_output, &m_header, kHeaderSize);
}

MidiHeaderRecord::~MidiHeaderRecord()
{
    // A successful prepare sets this flag, so a record whose prepare failed has nothing to undo.
    if ((m_header.dwFlags & MHDR_PREPARED) == 0)
        return;
    if (m_input)
        midiInUnprepareHeader(m_input, &m_header, kHeaderSize);
    else
        midiOutUnprepareHeader(m_output, &m_header, kHeaderSize);
}

void MidiHeaderQueue::Append(std::unique_ptr<MidiHeaderRecord> record)
{
    CSingleLock lock(&m_section, TRUE);
    m_records.push_back(std::move(record));
}

std::unique_ptr<MidiHeaderRecord> MidiHeaderQueue::Take(MidiHeaderRecord* record)
{
    CSingleLock lock(&m_section, TRUE);
    const auto found =
        std::find_if(m_records.begin(), m_records.end(), [&](const auto& r) { return r.get() == record; });
    if (found == m_records.end())
        return nullptr;
    std::unique_ptr<MidiHeaderRecord> taken = std::move(*found);
    m_records.erase(found);
    return taken;
}

void MidiHeaderQueue::MarkReturned(const MIDIHDR* header)
{
    CSingleLock lock(&m_section, TRUE);
    for (const auto& record : m_records)
        if (&record->m_header == header)
            record->m_returned = true;
}

void MidiHeaderQueue::RetireReturned()
{
    CSingleLock lock(&m_section, TRUE);
    // Stops at the first record still out. With A, B and C queued and only B and C returned,
    // nothing goes; once A is marked, one pass removes all three.
    while (!m_records.empty() && m_records.front()->m_returned)
        m_records.pop_front();
}

void MidiHeaderQueue::RemoveAll()
{
    CSingleLock lock(&m_section, TRUE);
    m_records.clear();
}

std::size_t MidiHeaderQueue::GetCount() const
{
    CSingleLock lock(&m_section, TRUE);
    return m_records.size();
}

bool MidiHeaderWorker::Start(CEvent& signal, MidiHeaderQueue& queue, std::function<bool()> running)
{
    // The signal and the queue are captured by reference, so both must outlive the thread; the
    // owner calls Wait before they go.
    m_started = m_thread.Start([&signal, &queue, running = std::move(running)] {
        while (running()) {
            signal.Lock(INFINITE);
            // The signal that ends the worker wakes it here too, so the condition is tested again
            // before any retiring.
            if (!running())
                break;
            queue.RetireReturned();
        }
    });
    return m_started;
}

bool MidiHeaderWorker::Wait()
{
    if (!m_started)
        return false;
    m_thread.Wait(INFINITE);
    m_started = false;
    return true;
}
