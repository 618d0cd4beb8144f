#pragma once

// A VstEvents record with its events, as one side hands it to the other: the
// record's pointer array is as long as the events need, and record and
// events stay valid until the next Clear. Storage is kept between uses, so a
// block reused for every audio block allocates only when it grows.

#include "platform/vst/AEffect.h"

#include <cstddef>
#include <vector>

class VstEventBlock {
public:
    void Clear() { m_events.clear(); }
    void Add(const VstMidiEvent& event) { m_events.push_back(event); }
    std::size_t Size() const { return m_events.size(); }
    bool Empty() const { return m_events.empty(); }

    // The record pointing at the events added since the last Clear, in the
    // order they were added. Adding again invalidates it.
    VstEvents* Events();

    // A MIDI event of up to three bytes at deltaFrames, the other fields 0.
    static VstMidiEvent MakeMidiEvent(VstInt32 deltaFrames, unsigned char status, unsigned char data1 = 0,
                                      unsigned char data2 = 0);

private:
    std::vector<VstMidiEvent> m_events;
    // Room for the record's head and one pointer per event; VstIntPtr keeps
    // it aligned for both.
    std::vector<VstIntPtr> m_record;
};
