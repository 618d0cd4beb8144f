#pragma once

// The MIDI message builders.
//
// CInstMidiEvent (199): a trigger at input 4 sends the message of the four
// integer inputs (status, channel, data 1, data 2), with the trigger's id.
//
// CInstMidiNoteEvent (263): a trigger at input 4 plays a note: a note on
// at once and its note off the duration (in milliseconds) later, each
// delivered under EngineMutex from a thread of the note's own. The inputs
// are read at Initialise and whenever one of them triggers. The component
// owns the threads of its notes: when it goes, notes still waiting for
// their note off end without it.

#include "model/Inst.h"
#include "platform/Thread.h"

#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>

class CInstMidiEvent : public CInst {
public:
    static constexpr short kTypeId = 199;
    CInstMidiEvent(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);

    CString GetName() override { return "Midi Event"; }
    CString GetDescription() override { return "Sends the MIDI message of its inputs when triggered"; }
    void L2R_TriggerId(int id, short index) override;
};

class CInstMidiNoteEvent : public CInst {
public:
    static constexpr short kTypeId = 263;
    CInstMidiNoteEvent(short typeId, IModelEngine* engine, CInstCustom* parent, int x, int y);
    ~CInstMidiNoteEvent() override;

    CString GetName() override { return "Note Event"; }
    CString GetDescription() override { return "Plays a note of a given length when triggered"; }
    void Initialise() override;
    void L2R_TriggerId(int id, short index) override;

    // The notes whose note off is still to come.
    int GetPlayingCount();

private:
    struct Note {
        int channel, note, velocity, duration;
        int onId, offId;
    };
    void ReadInput(int index, int id);
    void Play(const Note& note);
    // False when the component went before the engine could be had.
    bool Send(int id, const CMidiMessage& message);

    int m_channel = 1;
    int m_note = 64;
    int m_velocity = 127;
    int m_duration = 500;

    std::mutex m_lock;
    std::condition_variable m_wake; // ends the waits when the component goes
    bool m_stopping = false;        // under m_lock
    int m_playing = 0;              // under m_lock
    std::list<std::unique_ptr<qm::Thread>> m_threads;
};
