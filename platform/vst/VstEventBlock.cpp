/*
 * Builds a VstEvents record whose pointer array can run past its declared length: the pointers go
 * into word storage right behind the record's head, each aiming at an element of m_events rather
 * than at a copy.
 */
#include "platform/vst/VstEventBlock.h"

#include <new>

VstEvents* VstEventBlock::Events()
{
    constexpr std::size_t kHeadWords = offsetof(VstEvents, events) / sizeof(VstIntPtr);
    static_assert(sizeof(VstEvent*) == sizeof(VstIntPtr));
    // Never shorter than the declared record, also for no events.
    std::size_t words = kHeadWords + (m_events.size() < 2 ? 2 : m_events.size());
    // Growing can move the storage, so a record returned by an earlier call may be stale after
    // this one.
    m_record.assign(words, 0);

    auto* record = new (m_record.data()) VstEvents{};
    record->numEvents = static_cast<VstInt32>(m_events.size());
    auto** list = reinterpret_cast<VstEvent**>(m_record.data() + kHeadWords);
    for (std::size_t i = 0; i < m_events.size(); ++i)
        list[i] = reinterpret_cast<VstEvent*>(&m_events[i]);
    return record;
}

VstMidiEvent VstEventBlock::MakeMidiEvent(VstInt32 deltaFrames, unsigned char status, unsigned char data1,
                                          unsigned char data2)
{
    VstMidiEvent event{};
    event.type = kVstMidiType;
    event.byteSize = kVstMidiEventByteSize;
    event.deltaFrames = deltaFrames;
    event.midiData[0] = static_cast<char>(status);
    event.midiData[1] = static_cast<char>(data1);
    event.midiData[2] = static_cast<char>(data2);
    return event;
}
