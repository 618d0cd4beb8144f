#pragma once

// A timed event carrying one MIDI message (kind 6). MIDI input components
// queue it on the engine heap; a component that delivers its MIDI with
// timing queues it on the GUI heap. The receiving component hands the
// message on (CInst::T_Event).

#include "model/MidiMessage.h"
#include "model/TimedEventBase.h"

class CTimedEventMIDI : public CTimedEventBase {
public:
    explicit CTimedEventMIDI(ITimedEventTarget* target, double time = 0.0) : CTimedEventBase(target, time) {}

    int GetKind() const override { return TimedEventKind::Midi; }
    const char* GetName() const override { return "MIDI"; }
    // Every receiver over several links sees the message as it was sent,
    // whatever an earlier receiver did to it.
    void StashValue() override { m_backup = m_message; }
    void UnstashValue() override { m_message = m_backup; }

    // No message until one is set: status 0 on channel 16.
    CMidiMessage m_message{0, 16, 0, 0};

private:
    CMidiMessage m_backup;
};
