#pragma once

// The headers a MIDI device has handed to the system: an input's buffers
// for system-exclusive messages, an output's system-exclusive messages on
// their way out. A record owns its bytes and its header, prepared for the
// device when the record is made; the queue keeps the records in the order
// they were handed over, and the device's worker thread retires those the
// system has returned (MidiHeaderWorker).
//
// Threads: the queue's critical section guards the records. While the
// system holds a header, only the system touches it; the device's callback
// marks its record returned when the system gives it back.

#include "platform/MidiSystem.h"
#include "platform/Sync.h"
#include "platform/Thread.h"

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class MidiHeaderRecord {
public:
    static constexpr UINT kHeaderSize = sizeof(MIDIHDR);

    // Prepares the header over bytes; GetPrepareResult says how that went.
    MidiHeaderRecord(HMIDIIN device, std::vector<char> bytes);
    MidiHeaderRecord(HMIDIOUT device, std::vector<char> bytes);
    // Unprepares the header when it is prepared (a failure is ignored).
    ~MidiHeaderRecord();
    MidiHeaderRecord(const MidiHeaderRecord&) = delete;
    MidiHeaderRecord& operator=(const MidiHeaderRecord&) = delete;

    MMRESULT GetPrepareResult() const { return m_prepareResult; }
    MIDIHDR* GetHeader() { return &m_header; }

private:
    friend class MidiHeaderQueue;
    void Prepare();

    HMIDIIN m_input = nullptr;
    HMIDIOUT m_output = nullptr;
    std::vector<char> m_bytes;
    MIDIHDR m_header{};
    MMRESULT m_prepareResult = MMSYSERR_NOERROR;
    bool m_returned = false; // under the queue's critical section
};

class MidiHeaderQueue {
public:
    void Append(std::unique_ptr<MidiHeaderRecord> record);
    // Takes a record back out (one the system refused).
    std::unique_ptr<MidiHeaderRecord> Take(MidiHeaderRecord* record);
    // The system has given this header back (the device's callback says so).
    void MarkReturned(const MIDIHDR* header);
    // Unprepares and deletes the records from the front that the system has
    // given back: every one, so that signals that came together leave none.
    void RetireReturned();
    // Unprepares and deletes every record.
    void RemoveAll();
    std::size_t GetCount() const;

private:
    mutable CCriticalSection m_section;
    std::deque<std::unique_ptr<MidiHeaderRecord>> m_records;
};

// The worker thread of an open MIDI device: while running() holds, it waits
// for the device's signal and retires the headers the system has returned.
// Whoever ends it makes running() false, then signals.
class MidiHeaderWorker {
public:
    bool Start(CEvent& signal, MidiHeaderQueue& queue, std::function<bool()> running);
    // Waits without limit; false when no thread was started.
    bool Wait();
    bool IsStarted() const { return m_started; }

private:
    qm::Thread m_thread;
    bool m_started = false;
};
