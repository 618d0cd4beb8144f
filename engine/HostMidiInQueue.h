#pragma once

// The host's MIDI events that lie later in the block or in a later block,
// in the order the host sent them: a vector read from a moving front, so
// that queueing and taking events on the audio thread call no allocator
// once the room made at construction is there (a host that sends more
// than that before a block takes them grows it, once).

#include "platform/vst/AEffect.h"

#include <cstddef>
#include <vector>

class CHostMidiInQueue {
public:
    static constexpr std::size_t kRoom = 1024;

    CHostMidiInQueue() { m_events.reserve(kRoom); }

    bool empty() const { return m_front == m_events.size(); }
    VstMidiEvent& front() { return m_events[m_front]; }
    void push_back(const VstMidiEvent& event)
    {
        // The taken front is dropped before the vector would grow.
        if (m_events.size() == m_events.capacity() && m_front > 0) {
            m_events.erase(m_events.begin(), m_events.begin() + static_cast<std::ptrdiff_t>(m_front));
            m_front = 0;
        }
        m_events.push_back(event);
    }
    void pop_front()
    {
        if (++m_front == m_events.size()) {
            m_events.clear();
            m_front = 0;
        }
    }
    // The waiting events, front first.
    VstMidiEvent* begin() { return m_events.data() + m_front; }
    VstMidiEvent* end() { return m_events.data() + m_events.size(); }

private:
    std::vector<VstMidiEvent> m_events;
    std::size_t m_front = 0;
};
